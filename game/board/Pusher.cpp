/*
 * Moves the pusher along one of two curves, or holds it still during a shake. FixedUpdate places
 * the body at TargetPosition and then advances the shared curve time. The events do not move
 * anything themselves: they start timers and change the flags and time that the next physics step
 * reads. Start needs the curves from ReadFields, because it takes both durations from them.
 */
#include "game/board/Pusher.h"

#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/BoardDoors.h"
#include "game/board/FieldUtil.h"
#include "game/core/EventID.h"
#include "game/core/GameSound.h"
#include "game/core/TimerManager.h"

namespace tumbla {

void Pusher::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    if (f.contains("normalCurve")) normalCurve = ReadCurve(f["normalCurve"], "Pusher.normalCurve");
    if (f.contains("AllPushCurve")) AllPushCurve = ReadCurve(f["AllPushCurve"], "Pusher.AllPushCurve");
    baseVec = board_fields::Vec3(f, "baseVec", baseVec);
    forward = board_fields::Vec3(f, "forward", forward);
}

// Accepts a short "wrap" field and spreads it to both ends of the curve: "loop" becomes
// preWrapMode and postWrapMode "Loop". A mode given explicitly wins over it, and an unrecognised
// word is passed on unchanged.
AnimationCurve Pusher::ReadCurve(const nlohmann::json& field, std::string_view where) {
    if (!field.is_object() || !field.contains("wrap")) return AnimationCurve::ReadJson(field, where);
    // Edited as a copy, since the field belongs to the caller.
    nlohmann::json j = field;
    nlohmann::json wrap = j["wrap"];
    j.erase("wrap");
    if (wrap == "loop") wrap = "Loop";
    else if (wrap == "pingpong") wrap = "PingPong";
    else if (wrap == "clamp") wrap = "Clamp";
    if (!j.contains("preWrapMode")) j["preWrapMode"] = wrap;
    if (!j.contains("postWrapMode")) j["postWrapMode"] = wrap;
    return AnimationCurve::ReadJson(j, where);
}

void Pusher::Start() {
    _normalDuration = normalCurve.EndTime();
    _allDuration = AllPushCurve.EndTime();
    EventCenter::AddListener(EventID::NOTIFY_PUSHALL, NotificationDelegate::Bind(this, &Pusher::OnPushAll));
    EventCenter::AddListener(EventID::NOTIFY_SHAKEPUSH, NotificationDelegate::Bind(this, &Pusher::OnShakePush));
}

void Pusher::OnDestroy() {
    EventCenter::RemoveListener(EventID::NOTIFY_PUSHALL, NotificationDelegate::Bind(this, &Pusher::OnPushAll));
    EventCenter::RemoveListener(EventID::NOTIFY_SHAKEPUSH, NotificationDelegate::Bind(this, &Pusher::OnShakePush));
    // Both timer callbacks capture this, so they must not outlive the component.
    TimerManager::Stop("delayPushAll");
    TimerManager::Stop("PushNormal");
}

glm::vec3 Pusher::TargetPosition() const {
    if (_isShake) return kShakePosition;
    const AnimationCurve& curve = _isNormal ? normalCurve : AllPushCurve;
    // The curve gives a distance along forward, measured from baseVec.
    return baseVec + forward * curve.Evaluate(_timeDelta);
}

void Pusher::FixedUpdate() {
    auto* rb = GetComponent<Rigidbody>();
    const glm::vec3 target = TargetPosition();
    if (rb) rb->MovePosition(target);
    else OwnerTransform().SetPosition(target);
    // Curve time stands still during a shake.
    if (_isShake) return;
    // Checked after the move, so the end of the full push is applied to the body before the normal
    // curve takes over.
    if (!_isNormal && _timeDelta >= _allDuration) {
        // The callback is moved out and the state reset before it runs, so it may ask for another
        // full push at once; called earlier, that request would be refused because _isNormal was
        // still false.
        auto finish = std::move(_onPushAllFinish);
        _onPushAllFinish = nullptr;
        _timeDelta = 0.0f;
        _isNormal = true;
        if (finish) finish();
        return;
    }
    _timeDelta += Time::FixedDeltaTime();
}

void Pusher::OnPushAll(const EventPayload& payload) {
    // A request made while a full push is waiting or running is dropped, along with its callback.
    if (!_isNormal || _pushAllPending) return;
    _onPushAllFinish = nullptr;
    // The pointer form of any_cast gives null for any other payload type, so a push without a
    // callback is fine.
    if (const auto* action = std::any_cast<std::function<void()>>(&payload)) _onPushAllFinish = *action;
    _pushAllPending = true;
    // Waits for the normal stroke to end, so the curves change over at a cycle boundary: with a
    // duration of 4 and _timeDelta 9.5, 1.5 has passed and 2.5 seconds are left. A zero duration
    // would make fmod return NaN, so it starts without delay.
    const float left = _normalDuration > 0 ? _normalDuration - std::fmod(_timeDelta, _normalDuration) : 0.0f;
    TimerManager::Start(
        "delayPushAll",
        [this] {
            _pushAllPending = false;
            BoardSoundDoor::Get().PlayEffect(GameSound::PUSH1);
            _timeDelta = 0.0f;
            _isNormal = false;
        },
        left, 0.0f, 1);
}

void Pusher::OnShakePush(const EventPayload&) {
    _isShake = true;
    TimerManager::Start(
        "PushNormal",
        [this] {
            _isShake = false;
            // Only the time is set; _isNormal is left alone, so the pusher resumes on whichever
            // curve is selected by then.
            _timeDelta = kShakeResumeTime;
        },
        kShakeHoldSeconds, 0.0f, 1);
}

}  // namespace tumbla
