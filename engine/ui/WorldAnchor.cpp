/*
 * Makes a UI object track a scene object. Follow resolves the target, projects its position to a
 * canvas point and shifts the owner's anchored position by the remaining distance, or hides the
 * owner when there is no point. It runs on Awake and every LateUpdate, using the layout last
 * stored in UiScreen.
 */
#include "engine/ui/WorldAnchor.h"

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

namespace tumbla {

std::optional<glm::vec2> WorldToCanvasPoint(glm::vec3 world) {
    const SceneCamera* camera = SceneCamera::Main();
    if (!camera) return std::nullopt;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    // z is the distance along the camera's forward axis: at or behind the
    // camera the projection mirrors the point, so it has no place on screen.
    if (!(screen.z > 0.0f)) return std::nullopt;
    return ScreenToCanvas(glm::vec2(screen), UiScreen::Layout());
}

void WorldAnchor::SetTarget(const GameObject& object) { targetHandle = object.Handle(); }

// The handle is tried first, so changing `target` has no effect while the old object still
// resolves. A stale handle is cleared before the search by name.
GameObject* WorldAnchor::ResolveTarget() {
    World* world = World::Current();
    if (!world) return nullptr;
    if (GameObject* o = world->Resolve(targetHandle)) return o;
    targetHandle = {};
    if (target.empty()) return nullptr;
    GameObject* found = world->Find(target);
    if (found) targetHandle = found->Handle();
    return found;
}

// Overwrites the group's values on every Follow, so a fade run on the same group would not last.
void WorldAnchor::SetShown(bool value) {
    shown = value;
    CanvasGroup* group = Owner().GetComponent<CanvasGroup>();
    if (!group) return;
    group->alpha = value ? 1.0f : 0.0f;
    group->interactable = value;
    group->blocksRaycasts = value;
}

void WorldAnchor::Awake() {
    if (!Owner().GetComponent<CanvasGroup>()) Owner().AddComponent<CanvasGroup>();
    // Places or hides the owner straight away instead of waiting for the first LateUpdate.
    Follow();
}

void WorldAnchor::LateUpdate() { Follow(); }

void WorldAnchor::Follow() {
    GameObject* followed = ResolveTarget();
    RectTransform* rt = Owner().Rect();
    std::optional<glm::vec2> point;
    if (followed && followed->ActiveInHierarchy()) point = WorldToCanvasPoint(followed->transform.Position());
    if (!point || !rt) {
        SetShown(false);
        return;
    }
    const CanvasLayout& layout = UiScreen::Layout();
    const Transform* parent = OwnerTransform().Parent();
    const UiFrame parentFrame = parent ? FrameOf(parent->Owner(), layout) : RootCanvasFrame(layout.size);
    // Where the pivot is now and where it should be, in the parent's local
    // space; the difference moves the anchored position.
    const UiFrame own = ChildFrame(parentFrame, Owner());
    const glm::vec2 wanted = *point + offset;
    // A zero parent scale is replaced by 1, as dividing by it would put infinities or NaN into
    // anchoredPosition for good.
    const glm::vec2 scale(parentFrame.scale.x != 0.0f ? parentFrame.scale.x : 1.0f,
                          parentFrame.scale.y != 0.0f ? parentFrame.scale.y : 1.0f);
    // Canvas distance becomes parent units: with parent scale 2, a pivot at 100 and a wanted 140,
    // the anchored position grows by 20.
    rt->anchoredPosition += (wanted - own.origin) / scale;
    SetShown(true);
}

// A field that is absent or of the wrong type keeps its current value; the latter also logs a
// warning.
void WorldAnchor::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    if (f.contains("target")) {
        if (f["target"].is_string())
            target = f["target"].get<std::string>();
        else
            EngineLog::Write(LogSeverity::Warning, "[ui] WorldAnchor: \"target\" must be a string");
    }
    if (f.contains("offset")) {
        const nlohmann::json& o = f["offset"];
        if (o.is_array() && o.size() == 2 && o[0].is_number() && o[1].is_number())
            offset = {o[0].get<float>(), o[1].get<float>()};
        else
            EngineLog::Write(LogSeverity::Warning, "[ui] WorldAnchor: \"offset\" must be [x, y]");
    }
}

}  // namespace tumbla
