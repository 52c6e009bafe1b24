#pragma once
// Keeps a UI object over a scene object: each frame (LateUpdate) the owner's
// RectTransform is moved so that its pivot sits on the target's screen
// position seen through the main camera, plus `offset` canvas units. The
// owner's size, anchors and children stay as laid out, so hit-testing and the
// automation driver's click-by-path work on it as on any widget.
//
// While the target is gone, behind the camera, or there is no main camera,
// the object is hidden through a CanvasGroup on the owner (added on Awake if
// missing): alpha 0, neither interactable nor blocking raycasts, so taps fall
// through to whatever lies below. That group belongs to the anchor.
//
// Fields: "target" — a scene object path ("Root/Child") or name, looked up
// with World::Find and looked up again when it goes stale; "offset" —
// [x, y] in canvas units.

#include <glm/vec2.hpp>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

class GameObject;
class CanvasGroup;

class WorldAnchor : public Component {
public:
    std::string target;
    glm::vec2 offset{0.0f};

    // Follows `object` directly (its path is not kept: when it dies the
    // anchor falls back to `target`).
    void SetTarget(const GameObject& object);
    // Moves the owner now (the anchor also does it every LateUpdate).
    void Follow();
    // True while the target is on the camera's side and the owner is shown.
    bool IsShown() const { return shown; }

    void Awake() override;
    void LateUpdate() override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    GameObject* ResolveTarget();
    void SetShown(bool value);

    ObjectHandle targetHandle;
    bool shown = true;
};

// The canvas point over `world` through the main camera (pixels from
// SceneCamera::WorldToScreenPoint turned into canvas units with the current
// UI layout); nothing when there is no main camera or the point is behind it.
std::optional<glm::vec2> WorldToCanvasPoint(glm::vec3 world);

}  // namespace tumbla
