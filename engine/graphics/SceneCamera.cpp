/*
 * Picks the camera the scene is seen through and converts between screen and world points. Main
 * looks up the current world and leaves the choice to MainIn. The three conversions go through
 * Describe, so they follow the owner's pose at the moment of the call, with the screen size of
 * that moment. ReadFields fills the lens, then checks the clip planes as a pair.
 */
#include "engine/graphics/SceneCamera.h"

#include <vector>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/Screen.h"

namespace tumbla {

SceneCamera* SceneCamera::Main() {
    World* world = World::Current();
    return world ? MainIn(*world) : nullptr;
}

SceneCamera* SceneCamera::MainIn(const World& world) {
    std::vector<SceneCamera*> cameras;
    world.FindComponents(cameras);
    SceneCamera* best = nullptr;
    auto rank = [](const SceneCamera* c) { return c->Owner().tag == "MainCamera" ? 1 : 0; };
    for (SceneCamera* c : cameras) {
        if (!c->IsActiveAndEnabled()) continue;
        // Tag outranks depth: a "MainCamera" at depth 0 beats an untagged camera at depth 10. Both
        // comparisons are strict, so on a full tie the earlier camera stays.
        if (!best || rank(c) > rank(best) || (rank(c) == rank(best) && c->depth > best->depth)) best = c;
    }
    return best;
}

Camera SceneCamera::Describe() const {
    Camera c = lens;
    const Transform& t = OwnerTransform();
    c.position = t.Position();
    c.rotation = t.Rotation();
    return c;
}

glm::vec3 SceneCamera::WorldToScreenPoint(glm::vec3 world) const {
    return camera::WorldToScreenPoint(Describe(), Screen::Size(), world);
}

glm::vec3 SceneCamera::ScreenToWorldPoint(glm::vec3 screen) const {
    return camera::ScreenToWorldPoint(Describe(), Screen::Size(), screen);
}

Ray SceneCamera::ScreenPointToRay(glm::vec3 screen) const {
    return camera::ScreenPointToRay(Describe(), Screen::Size(), glm::vec2(screen));
}

void SceneCamera::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    constexpr std::string_view what = "Camera";
    // A missing field therefore sets perspective, while an unknown word leaves the lens's
    // projection unchanged.
    std::string projection = "perspective";
    fields::ReadString(f, "projection", projection, what);
    if (projection == "orthographic")
        lens.projection = Projection::Orthographic;
    else if (projection == "perspective")
        lens.projection = Projection::Perspective;
    else
        EngineLog::Write(LogSeverity::Warning, "[graphics] Camera: unknown projection \"" + projection + "\"");
    fields::ReadFloat(f, "fieldOfView", lens.fieldOfView, what);
    fields::ReadFloat(f, "orthographicSize", lens.orthographicSize, what);
    fields::ReadFloat(f, "near", lens.nearClip, what);
    fields::ReadFloat(f, "far", lens.farClip, what);
    fields::ReadColor(f, "clearColor", lens.clearColor, what);
    fields::ReadFloat(f, "depth", depth, what);
    // Runs after both reads because the planes are judged together: near 10 with far 5 replaces
    // both, not just one.
    if (lens.nearClip <= 0.0f || lens.farClip <= lens.nearClip) {
        EngineLog::Write(LogSeverity::Warning, "[graphics] Camera: near/far must satisfy 0 < near < far; using 0.3/1000");
        lens.nearClip = 0.3f;
        lens.farClip = 1000.0f;
    }
}

}  // namespace tumbla
