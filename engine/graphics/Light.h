#pragma once
// The scene light (registered as "Light"): one directional light plus the
// ambient term. The first active, enabled Light in tree order is used; with
// none, the render defaults apply.
//
// Fields: "color", "intensity", "ambient" ([r,g,b]), and "direction" (the way
// the light travels, world). Without "direction" the light travels along the
// owner's forward axis (local -Z, as for cameras).

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class Light : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    glm::vec3 ambient{0.35f};
    bool useDirection = false;  // true: `direction` wins over the transform
    glm::vec3 direction{-0.3f, -1.0f, -0.4f};

    DirectionalLight Describe() const;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

}  // namespace tumbla
