/*
 * Moves work from any thread onto the main thread and runs it there once a frame.
 * QueueOnMainThread puts an action in the immediate queue or, with a due time, in the delayed
 * list; Awake registers Step as a frame poller, and Step serves both. They live in one static
 * state, not in the Loom object, so work queued before a Loom exists waits for its first Step.
 */
#include "game/ads/Loom.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "game/core/GameClock.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

struct DelayedQueueItem {
    double time;
    std::function<void()> action;
};

struct LoomState {
    std::unique_ptr<MainThreadQueue> actions = std::make_unique<MainThreadQueue>();
    std::mutex delayedMutex;
    std::vector<DelayedQueueItem> delayed;
    std::vector<DelayedQueueItem> currentDelayed;
    std::function<double()> clock;
    std::atomic<double> frameNow{0.0};
    // Starts as whichever thread first touches the state; Create and Awake set it to their own.
    std::thread::id mainThread = std::this_thread::get_id();
    Loom* instance = nullptr;
};

LoomState& S() {
    static LoomState state;
    return state;
}

double ClockNow() {
    LoomState& s = S();
    if (s.clock) return s.clock();
    return static_cast<double>(GameClock::NowTicks()) / static_cast<double>(GameClock::TicksPerSecond);
}

}  // namespace

// Another thread neither creates the Loom nor calls the clock. With a frame time of 100.0, a delay
// of 8.0 falls due at 108.0, while 0.0005 goes to the immediate queue.
void Loom::QueueOnMainThread(std::function<void()> action, double time) {
    if (!action) return;
    LoomState& s = S();
    const bool onMain = std::this_thread::get_id() == s.mainThread;
    if (onMain && !s.instance) {
        if (World* world = World::Current()) Create(*world);
    }
    if (std::fabs(time) > kImmediate) {
        const double now = onMain ? ClockNow() : s.frameNow.load();
        std::lock_guard<std::mutex> lock(s.delayedMutex);
        s.delayed.push_back({now + time, std::move(action)});
    } else {
        s.actions->Enqueue(std::move(action));
    }
}

Loom& Loom::Create(World& world) {
    LoomState& s = S();
    if (s.instance) return *s.instance;
    s.mainThread = std::this_thread::get_id();
    GameObject& object = world.CreateObject(kObjectName);
    world.DontDestroyOnLoad(object);
    return object.AddComponent<Loom>();
}

Loom* Loom::Instance() { return S().instance; }

// Refreshes frameNow at once, so delays queued from other threads before the next Step use the new
// clock; items already waiting keep their old due times.
void Loom::SetClock(std::function<double()> seconds) {
    S().clock = std::move(seconds);
    S().frameNow = ClockNow();
}

size_t Loom::QueuedCount() { return S().actions->Pending(); }

size_t Loom::DelayedCount() {
    LoomState& s = S();
    std::lock_guard<std::mutex> lock(s.delayedMutex);
    return s.delayed.size();
}

void Loom::ResetForTests() {
    LoomState& s = S();
    if (s.instance) {
        // With primary cleared, the old Loom's later OnDestroy returns early and leaves the new
        // state alone.
        s.instance->primary = false;
        if (s.instance->poller) s.instance->Owner().GetWorld().RemoveHook(s.instance->poller);
        s.instance->poller = 0;
    }
    s.instance = nullptr;
    s.actions = std::make_unique<MainThreadQueue>();  // dropped, not run
    {
        std::lock_guard<std::mutex> lock(s.delayedMutex);
        s.delayed.clear();
        s.currentDelayed.clear();
    }
    s.clock = {};
    s.frameNow = 0.0;
    s.mainThread = std::this_thread::get_id();
}

void Loom::Awake() {
    LoomState& s = S();
    // A duplicate returns before primary is set, so its OnDestroy does not touch the first Loom's
    // poller or instance.
    if (s.instance && s.instance != this) {
        Owner().GetWorld().Destroy(Owner());
        return;
    }
    s.instance = this;
    primary = true;
    s.mainThread = std::this_thread::get_id();
    s.frameNow = ClockNow();
    poller = Owner().GetWorld().AddFramePoller([this] { Step(); });
}

void Loom::OnDestroy() {
    if (!primary) return;
    if (poller) Owner().GetWorld().RemoveHook(poller);
    poller = 0;
    LoomState& s = S();
    if (s.instance == this) s.instance = nullptr;
}

void Loom::Step() {
    LoomState& s = S();
    const double now = ClockNow();
    s.frameNow = now;
    s.actions->Drain();

    {
        // The lock is released before the delayed actions run, because an action may queue another
        // delay, which takes the same mutex.
        std::lock_guard<std::mutex> lock(s.delayedMutex);
        std::vector<DelayedQueueItem> waiting;
        for (DelayedQueueItem& item : s.delayed) {
            if (item.time <= now) {
                s.currentDelayed.push_back(std::move(item));
            } else {
                waiting.push_back(std::move(item));
            }
        }
        s.delayed.swap(waiting);
    }
    std::vector<DelayedQueueItem> running;
    running.swap(s.currentDelayed);
    for (DelayedQueueItem& item : running) {
        // A std::exception ends only its own action; the rest of the list still runs.
        try {
            item.action();
        } catch (const std::exception& ex) {
            Log::E("Loom", "a delayed action threw: {0}", ex.what());
        }
    }
}

}  // namespace tumbla
