#pragma once
// The scene's camera component (registered as "Camera"). Its pose is the
// owner's world transform; the lens settings are fields. Conversions use the
// current screen size (Screen::Size()) and the render module's camera math.
//
// Screen points are pixels, origin bottom-left, y up; z is the distance in
// world units along the camera's forward axis (as in engine/render/Camera.h).
//
// Fields: "projection": "perspective" | "orthographic", "fieldOfView"
// (vertical degrees), "orthographicSize", "near", "far", "clearColor",
// "depth" (the highest depth among main candidates wins).

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace tumbla {

class World;

class SceneCamera : public Component {
public:
    Camera lens;  // position/rotation are overwritten from the transform by Describe()
    float depth = 0.0f;

    // The main camera: among active, enabled cameras of the current world the
    // ones tagged "MainCamera" first, then the highest depth, then tree order.
    // nullptr when there is none.
    static SceneCamera* Main();
    static SceneCamera* MainIn(const World& world);

    // The lens with the owner's current world pose.
    Camera Describe() const;

    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    Ray ScreenPointToRay(glm::vec3 screen) const;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

}  // namespace tumbla
