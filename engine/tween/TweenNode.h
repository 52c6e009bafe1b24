#pragma once
// Internal to the tween module: the state of one tween or sequence and the
// value drivers. Not for use outside engine/tween.

#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <type_traits>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace tumbla {

// Reads and writes the animated value. Capture runs once, when the tween
// starts; Apply every step with the eased progress (0..1, may overshoot) and
// the number of whole changes to add (incremental loops).
class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    virtual void Capture(ValueMode mode) = 0;
    // From(): the given value becomes the start, the current value the end;
    // the start is written at once.
    virtual void CaptureFrom(ValueMode mode) = 0;
    virtual void Apply(float progress, int incrementalLoops) = 0;
    // Distance start -> end, for speed-based tweens.
    virtual float Distance() const = 0;
};

struct TweenNode;

struct SequenceItem {
    float start = 0.0f;                 // seconds on the parent's timeline
    std::unique_ptr<TweenNode> child;   // null for a callback
    TweenCallback callback;
};

struct TweenNode {
    bool isSequence = false;
    bool killed = false;
    bool nested = false;
    uint32_t slot = UINT32_MAX;  // manager slot of a top-level node

    // Lifetime binding.
    bool hasTarget = false;
    ObjectHandle target;
    uint64_t targetComponent = 0;  // 0: the object alone

    // Settings.
    float delay = 0.0f;
    float duration = 0.0f;  // one loop; the speed while speedBased and not yet started
    int loops = 1;          // -1: endless
    LoopType loopType = LoopType::Restart;
    EaseSpec ease;
    TweenTime clock = TweenTime::Game;
    bool autoKill = true;
    ValueMode valueMode = ValueMode::Absolute;
    bool speedBased = false;
    float timeScale = 1.0f;

    // Play state.
    bool playing = true;
    bool delayDone = false;
    bool captured = false;   // start/end values read (or a sequence sorted)
    bool startFired = false;
    bool complete = false;
    float delayElapsed = 0.0f;
    int loop = 0;       // index of the current loop
    float pos = 0.0f;   // seconds into the current loop

    TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;

    std::unique_ptr<TweenDriver> driver;  // tweens

    // Sequences.
    std::vector<SequenceItem> items;
    float lastAddedStart = 0.0f;
    float timelineTime = 0.0f;   // where the children were last taken to
    bool includeStart = true;    // callbacks exactly at the play head fire on the next forward move

    bool Endless() const { return loops < 0; }
    float TotalDuration() const { return duration * static_cast<float>(loops < 0 ? 1 : loops); }
};

// The usual typed value: start + (end - start) * progress.
template <class T>
class ValueDriver : public TweenDriver {
public:
    ValueDriver(std::function<T()> getter, std::function<void(T)> setter, T givenValue)
        : get(std::move(getter)), set(std::move(setter)), given(givenValue) {}

    void Capture(ValueMode mode) override {
        start = get();
        end = mode == ValueMode::Relative ? start + given : given;
        Adjust();
    }
    void CaptureFrom(ValueMode mode) override {
        end = get();
        start = mode == ValueMode::Relative ? end + given : given;
        Adjust();
        set(start);
    }
    void Apply(float progress, int incrementalLoops) override {
        float k = progress + static_cast<float>(incrementalLoops);
        if constexpr (std::is_same_v<T, int>) {
            set(static_cast<int>(std::lround(static_cast<double>(start) + static_cast<double>(end - start) * k)));
        } else {
            set(start + (end - start) * k);
        }
    }
    float Distance() const override {
        if constexpr (std::is_arithmetic_v<T>) return std::abs(static_cast<float>(end - start));
        else return glm::length(end - start);
    }

protected:
    // Hook for drivers that rewrite the end after capture (shortest rotation).
    virtual void Adjust() {}

    std::function<T()> get;
    std::function<void(T)> set;
    T given{};
    T start{};
    T end{};
};

}  // namespace tumbla
