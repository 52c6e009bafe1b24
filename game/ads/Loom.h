#pragma once
// The main-thread queue of the ad networks: the only way their callbacks,
// which arrive on other threads, reach game state.
//
//   Loom::QueueOnMainThread([] { ... });        // next frame
//   Loom::QueueOnMainThread([] { ... }, 8.0);   // first frame 8 s later or after
//
// Immediate actions go through a MainThreadQueue (engine/core); delayed ones
// wait in a locked list with their due time on the game clock (GameClock:
// the scripted clock in automation runs, so delays count stepped frames).
// Each frame, on the main thread, Loom first runs every action queued so far,
// in queue order, then every delayed action now due, in the order they were
// queued. An action queued while these run waits for the next frame. One
// producer's actions keep their order, whichever thread it runs on.
//
// QueueOnMainThread is safe from any thread: from the main thread it reads
// the clock; from another it takes the time of the current frame (which is
// the time while the ad networks deliver their callbacks). Everything else
// is main-thread only.
//
// The "Loom" object (kept across scene loads) lives for the whole process;
// the first call from the main thread creates it when a World exists. A
// second Loom destroys its own object.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace tumbla {

class Loom : public Component {
public:
    static constexpr const char* kObjectName = "Loom";
    // Delays at or below this many seconds are immediate.
    static constexpr double kImmediate = 0.001;

    static void QueueOnMainThread(std::function<void()> action, double time = 0.0);
    // The live Loom, made on `world` when there is none. Main thread.
    static Loom& Create(World& world);
    static Loom* Instance();
    // Replaces the clock (seconds) delays count; empty: the game clock.
    static void SetClock(std::function<double()> seconds);
    static size_t QueuedCount();
    static size_t DelayedCount();
    // Drops everything queued and the instance (tests; before the World goes).
    static void ResetForTests();

    void Awake() override;
    void OnDestroy() override;

    // The frame step; World calls it as a frame poller. Main thread.
    void Step();

private:
    World::HookId poller = 0;
    bool primary = false;
};

}  // namespace tumbla
