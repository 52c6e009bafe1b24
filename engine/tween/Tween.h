#pragma once
// Handles to running tweens and sequences.
//
// A tween changes one value over time: it reads its start value from the
// target when it begins (after its delay), then writes eased values each
// frame until its loops are done. Tweens are made by the factories in
// Tweens.h, owned by the TweenManager and reached through these handles: a
// handle is a slot index plus a generation, so it goes stale (every call a
// no-op, queries false/0) once the tween is killed, completes with auto-kill,
// or is handed to a sequence. Setters return the handle so calls chain:
//
//     Tweens::DOLocalMoveY(tf, 0.0f, 0.3f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//
// Binding: a tween made for a Transform/RectTransform, or given SetTarget,
// belongs to that object. If the object is destroyed (or its bound
// component removed), the tween ends at its next step without touching the
// object and without any callback.
//
// Settings take effect when the tween starts (its first step after the
// delay); change them right after creation. Callbacks run on the main
// thread inside the manager's step and may create, kill or complete any
// tween, including their own.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Handles.h"
#include "engine/tween/Ease.h"

namespace tumbla {

class AnimationCurve;
struct TweenNode;

enum class LoopType {
    Restart,      // every loop runs start -> end
    Yoyo,         // odd loops run back end -> start (the ease mirrored in time)
    Incremental,  // every loop continues from the last end by the same change
};
// Which clock drives the tween: game time stops at time scale 0, real time does not.
enum class TweenTime { Game, Real };
enum class KillMode {
    Stop,      // leave the value where it is; no OnComplete
    Complete,  // jump to the end first (OnStepComplete/OnComplete run); no effect on endless loops
};
enum class ValueMode { Absolute, Relative };

using TweenCallback = std::function<void()>;

class Tween {
public:
    Tween() = default;

    // Alive: not killed, not auto-killed, not handed to a sequence.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds of one loop (for a sequence, its timeline) and loops done so far.
    float Duration() const;
    int CompletedLoops() const;
    // Seconds into the current loop.
    float Elapsed() const;

    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshoot);
    Tween& SetEase(Ease ease, float overshoot, float period);
    Tween& SetEase(std::shared_ptr<const AnimationCurve> curve);
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetDelay(float seconds);
    // count: 1 plays once, -1 forever. Zero or below -1 reads as 1.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetUpdate(TweenTime clock);
    // Default true: a tween is killed when its last loop ends. With false it
    // stays (complete) and can be restarted.
    Tween& SetAutoKill(bool autoKill);
    // The end value given at creation is an offset from the start value.
    Tween& SetRelative();
    // The duration given at creation is a speed in units per second (value
    // tweens and moves; the distance is measured when the tween starts).
    Tween& SetSpeedBased();
    // Binds to an object's lifetime (Kill(target) finds it too).
    Tween& SetTarget(ObjectHandle target);
    // Bound to one component of the object: the tween also ends when that
    // component is removed (use ComponentRef::Owner() and Id()).
    Tween& SetTarget(ObjectHandle target, uint64_t componentId);
    Tween& SetTimeScale(float scale);
    // Swaps start and end now: the target jumps to the given value (offset
    // from the current one with Relative) and tweens back to where it was.
    Tween& From(ValueMode mode = ValueMode::Absolute);

    Tween& OnStart(TweenCallback fn);         // once, when it first begins (after the delay)
    Tween& OnUpdate(TweenCallback fn);        // after every step that wrote a value
    Tween& OnStepComplete(TweenCallback fn);  // at the end of every loop
    Tween& OnComplete(TweenCallback fn);      // once all loops are done
    Tween& OnKill(TweenCallback fn);          // when killed (by hand or by auto-kill), not on target loss

    void Play();
    void Pause();
    void TogglePause();
    // Back to the start value now and play again (the delay too). Start values are kept.
    void Restart();
    // Jumps to the end (callbacks run); no effect on endless loops.
    void Complete();
    void Kill(KillMode mode = KillMode::Stop);

    // Every tween bound to `target` (sequences through their target; tweens
    // nested in a sequence stop animating inside it). Returns how many.
    static int Kill(ObjectHandle target, KillMode mode = KillMode::Stop);
    static int Complete(ObjectHandle target);
    static int Pause(ObjectHandle target);
    static int Play(ObjectHandle target);
    static bool IsTweening(ObjectHandle target);
    static int KillAll();

    uint32_t SlotIndex() const { return index; }
    uint32_t Generation() const { return generation; }
    friend bool operator==(const Tween&, const Tween&) = default;

protected:
    friend class TweenManager;
    Tween(uint32_t slotIndex, uint32_t slotGeneration) : index(slotIndex), generation(slotGeneration) {}
    TweenNode* Node() const;

    uint32_t index = 0;
    uint32_t generation = 0;  // 0: a null handle
};

// A timeline of tweens, callbacks and gaps that plays as one tween (loops,
// ease (default Linear), delay, pause and kill apply to the whole). Build it
// before its first step; once it has started, adding is refused (logged). A
// tween handed to a sequence belongs to it: its own delay becomes part of
// its place on the timeline, endless loops become one, and its handle goes
// stale. Nested tweens read their start values when the timeline first
// reaches them; callbacks fire when the play head passes their time, in
// either direction.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the current end of the timeline.
    Sequence& Append(Tween tween);
    // At the start time of the previously added tween or callback.
    Sequence& Join(Tween tween);
    // At `atSeconds` from the start of the timeline.
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendCallback(TweenCallback fn);
    Sequence& InsertCallback(float atSeconds, TweenCallback fn);
    Sequence& AppendInterval(float seconds);
    // Moves everything already added `seconds` later.
    Sequence& PrependInterval(float seconds);

    // The Tween setters, returning the sequence.
    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetEase(std::shared_ptr<const AnimationCurve> curve) { Tween::SetEase(std::move(curve)); return *this; }
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) { Tween::SetLoops(count, type); return *this; }
    Sequence& SetUpdate(TweenTime clock) { Tween::SetUpdate(clock); return *this; }
    Sequence& SetAutoKill(bool autoKill) { Tween::SetAutoKill(autoKill); return *this; }
    Sequence& SetTarget(ObjectHandle target) { Tween::SetTarget(target); return *this; }
    Sequence& SetTimeScale(float scale) { Tween::SetTimeScale(scale); return *this; }
    Sequence& OnStart(TweenCallback fn) { Tween::OnStart(std::move(fn)); return *this; }
    Sequence& OnUpdate(TweenCallback fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnStepComplete(TweenCallback fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence& OnComplete(TweenCallback fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence& OnKill(TweenCallback fn) { Tween::OnKill(std::move(fn)); return *this; }

private:
    friend class TweenManager;
    Sequence(uint32_t slotIndex, uint32_t slotGeneration) : Tween(slotIndex, slotGeneration) {}
};

}  // namespace tumbla
