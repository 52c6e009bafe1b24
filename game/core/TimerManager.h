#pragma once
// Named, frame-driven timers. A caller registers an action under a key with
// an initial delay, a repeat interval and a repeat count; the start-up
// component's frame step calls OnUpdate(dt) once per frame.
//
// Timing rules (seconds, single precision):
// - the first firing comes delay + timeSpace after registration; the delay's
//   overshoot below zero is carried into the first interval;
// - a timer fires at most once per tick;
// - counted timers carry the overshoot into the next interval; endless ones
//   (loopNum == Endless) drop it;
// - counts 0 and 1 both fire once; after the last firing the completion runs
//   and then the key is stopped (whatever timer is registered under it then).
// Actions may start, stop or replace timers; those changes count from the
// next tick (the tick walks a snapshot). Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tumbla {

class TimerManager {
public:
    static constexpr int32_t Endless = 2'147'483'647;
    using Action = std::function<void()>;

    struct Timer {
        std::string key;
        Action func;
        float delay = 0;      // time left before the interval clock starts
        float timeSpace = 0;  // interval between firings
        int32_t loopNum = 0;  // firings left; Endless never runs out
        Action onCompleteFunc;
        float time = 0;  // time left to the next firing
        bool running = false;
        bool isPause = false;
        bool isMulit = false;
        bool isStoped = false;
    };

    // Replaces a timer registered under `key` without running its completion.
    static void Start(const std::string& key, Action func, float delay, float timeSpace, int32_t loopNum,
                      Action onCompleteFunc = {});
    // Runs the completion of a timer registered under `key` now, then replaces it.
    static void StartMulit(const std::string& key, Action func, float delay, float timeSpace, int32_t loopNum,
                           Action onCompleteFunc = {});
    // Queues the new timer when `key` is taken; it takes over when a queued-mode timer stops.
    static void StartQuene(const std::string& key, Action func, float delay, float timeSpace, int32_t loopNum,
                           Action onCompleteFunc = {});
    // Clears the actions and marks the timer stopped; it leaves at the next tick.
    static void Stop(const std::string& key);
    static void PauseOrResume(const std::string& key, bool isPause);
    static void StopAll();

    // One tick; `deltaTime` is the frame's duration in seconds.
    static void OnUpdate(float deltaTime);

    // The timer registered under `key`, or nullptr. For inspection; do not keep it.
    static const Timer* Find(const std::string& key);
    static size_t Count();
    static size_t QueueLength();

    static void ResetForTests();

private:
    using TimerPtr = std::shared_ptr<Timer>;
    static TimerPtr Make(const std::string& key, Action func, float delay, float timeSpace, int32_t loopNum,
                         Action onCompleteFunc, bool isMulit);
    static TimerPtr Registered(const std::string& key);
    static void Register(TimerPtr timer);
    static void Unregister(const std::string& key);
};

}  // namespace tumbla
