/*
 * Reads the light's settings from template fields and turns them into the DirectionalLight used
 * for rendering. ReadFields decides whether an explicit direction or the owner's rotation applies,
 * and Describe follows that choice.
 */
#include "engine/graphics/Light.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/graphics/FieldReaders.h"

namespace tumbla {

DirectionalLight Light::Describe() const {
    DirectionalLight d;
    glm::vec3 dir = useDirection ? direction : OwnerTransform().Rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
    // Normalizing a near-zero vector would divide by almost nothing, so straight down is used
    // instead; (0, -2, 0) becomes (0, -1, 0).
    d.direction = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0.0f, -1.0f, 0.0f);
    d.color = color;
    d.intensity = intensity;
    return d;
}

void Light::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    constexpr std::string_view what = "Light";
    // ReadColor needs four components; the alpha is dropped afterwards.
    glm::vec4 c(color, 1.0f);
    fields::ReadColor(f, "color", c, what);
    color = glm::vec3(c);
    fields::ReadFloat(f, "intensity", intensity, what);
    glm::vec4 a(ambient, 1.0f);
    fields::ReadColor(f, "ambient", a, what);
    ambient = glm::vec3(a);
    if (f.contains("direction")) {
        glm::vec3 before = direction;
        fields::ReadVec3(f, "direction", direction, what);
        useDirection = true;
        // A value that is not a list, such as null or a string, leaves the owner's axis in charge.
        if (direction == before && !f["direction"].is_array()) useDirection = false;
    }
}

}  // namespace tumbla
