/*
 * Small machine parts that answer contacts, follow a target or ease between positions. Pin and
 * DestoryWall act on collisions, the latter recycling items through CheckWall::RemoveItem.
 * BoardPhysics and StateAnimator take their settings in ReadFields, and BoardPhysics hands them to
 * the scene's physics in Awake, so the fields must be read first. StateAnimator::Play only sets up
 * a move; Update then carries it out frame by frame.
 */
#include "game/board/BoardParts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/Screen.h"
#include "engine/core/Time.h"
#include "engine/base/EngineLog.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/ScenePhysics.h"
#include "game/board/BoardDoors.h"
#include "game/board/BoardVisuals.h"
#include "game/board/CheckWall.h"
#include "game/board/DropType.h"
#include "game/board/DropWiget.h"
#include "game/board/FieldUtil.h"
#include "game/board/TNGameSystem.h"

namespace tumbla {

void Pin::OnCollisionEnter(ObjectHandle, const CollisionInfo&) {
    const bool night = BoardCycleDoor::Get().IsNight();
    board_visuals::PlayEffect(fmt::format(fmt::runtime(night ? "sounds/nightpin{}" : "sounds/daypin{}"), curAudioIdx));
    if (night) {
        if (Transform* c = OwnerTransform().GetChild(1))
            if (auto* p = c->Owner().GetComponent<ParticleSystem>()) p->Play();
    }
    // The index is static, so successive hits anywhere alternate between clips 0 and 1.
    curAudioIdx = 1 - curAudioIdx;
}

void DestoryWall::OnCollisionEnter(ObjectHandle other, const CollisionInfo&) {
    GameObject* item = other.Get();
    // Inactive items are skipped, so a late contact neither counts nor recycles an item again.
    if (!item || !item->ActiveInHierarchy()) return;
    auto* w = item->GetComponent<DropWiget>();
    if (!w) return;
    if (w->dropType == AmozonCard) {
        BoardServerDoor::Get().AddAmazonCardInScene(-1);
    }
    if (TNGameSystem::Instance) ++TNGameSystem::Instance->lostBySides;
    CheckWall::RemoveItem(*item);
}

void BoardPhysics::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    tuning.gravity = board_fields::Vec3(f, "gravity", tuning.gravity);
    // At least one substep and one solver iteration are kept, so a 0 or negative field becomes 1.
    tuning.substeps = std::max(1, f.value("substeps", tuning.substeps));
    tuning.solverIterations = std::max(1, f.value("solverIterations", tuning.solverIterations));
    tuning.sleepLinearSpeed = f.value("sleepLinearSpeed", tuning.sleepLinearSpeed);
    tuning.sleepAngularSpeed = f.value("sleepAngularSpeed", tuning.sleepAngularSpeed);
    tuning.sleepTime = f.value("sleepTime", tuning.sleepTime);
    tuning.ccdRadiusFraction = f.value("ccdRadiusFraction", tuning.ccdRadiusFraction);
    tuning.coinContacts = f.value("coinContacts", tuning.coinContacts);
    tuning.splitImpulse = f.value("splitImpulse", tuning.splitImpulse);
    tuning.contactErp = f.value("contactErp", tuning.contactErp);
    tuning.rodShed = f.value("rodShed", tuning.rodShed);
    tuning.maxDepenetrationSpeed = f.value("maxDepenetrationSpeed", tuning.maxDepenetrationSpeed);
}

void BoardPhysics::Awake() {
    if (!ScenePhysics::Of(Owner().GetWorld()).SetTuning(tuning))
        EngineLog::Write(LogSeverity::Error, "Board: physics settings came after the first body; the engine's defaults stay");
}

void FllowMove::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    target = context.FindHandle(f.value("target", ""));
}

void FllowMove::FixedUpdate() {
    GameObject* t = target.Get();
    if (!t) return;
    if (auto* rb = GetComponent<Rigidbody>()) rb->MovePosition(t->transform.Position());
}

// Taller screens get a wider view: with fov 60, 1080x2100 gives c = 1400 and 60 * 1400 / 1280 =
// 65.625. At 16:9 or wider the scene value stays, and from 2:1 upwards the result is fixed at 72,
// whatever `fov` is.
float CameraAdjust::FitFieldOfView(float width, float height, float fov) {
    if (width <= 0 || height <= 0) return fov;
    if (height / width >= 2.0f) return 72.0f;
    float c = 1280.0f;
    if (height / width > 1280.0f / 720.0f) c = std::round(720.0f / width * height);
    return fov * c / 1280.0f;
}

void CameraAdjust::Start() {
    if (auto* cam = GetComponent<SceneCamera>())
        cam->lens.fieldOfView = FitFieldOfView(Screen::Width(), Screen::Height(), cam->lens.fieldOfView);
}

void StateAnimator::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    duration = f.value("duration", duration);
    if (auto it = f.find("states"); it != f.end() && it->is_object()) {
        // The helper looks a vector up by key, so the bare array is wrapped in a one-key object.
        for (auto& [name, v] : it->items()) states[name] = board_fields::Vec3(nlohmann::json{{"v", v}}, "v", glm::vec3(0.0f));
    }
    const std::string initial = f.value("initial", "");
    // An unknown or absent initial state leaves the position and `current` untouched; a known one
    // is applied without starting a move.
    if (auto it = states.find(initial); it != states.end()) {
        current = initial;
        OwnerTransform().SetLocalPosition(it->second);
    }
}

void StateAnimator::Play(const std::string& state) {
    auto it = states.find(state);
    if (it == states.end()) return;
    current = state;
    // Starting from the present position lets a new state interrupt a running move without a jump.
    from = OwnerTransform().LocalPosition();
    to = it->second;
    elapsed = 0.0f;
}

void StateAnimator::Update() {
    if (elapsed < 0.0f) return;
    elapsed += Time::DeltaTime();
    const float u = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
    // Smoothstep easing, slow at both ends: a quarter of the way through the time, u = 0.25 gives
    // 0.0625 * 2.5, about 0.16 of the distance.
    const glm::vec3 p = from + (to - from) * (u * u * (3 - 2 * u));
    // The body is moved in world space, while the states are local, so the parent's transform is
    // applied first.
    if (auto* rb = GetComponent<Rigidbody>()) rb->MovePosition(OwnerTransform().Parent() ? OwnerTransform().Parent()->TransformPoint(p) : p);
    else OwnerTransform().SetLocalPosition(p);
    // A negative `elapsed` marks the animator idle, after the final position has been applied.
    if (u >= 1.0f) elapsed = -1.0f;
}

}  // namespace tumbla
