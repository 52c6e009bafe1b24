/*
 * Runs coroutines as cooperative routines hosted by components. Start puts a routine in a slot and
 * resumes it at once; a co_await on a wait then records in that slot which coroutine to resume and
 * what it waits for, and Tick resumes the slots whose wait is over. The running pointer, set by
 * Resume, is how awaiters find their slot. Finishing, throwing and being stopped all lead to
 * Release, which frees the coroutine and recycles the slot under a new generation.
 */
#include "engine/core/Routine.h"

#include <cassert>
#include <exception>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tumbla {

enum class WaitKind { Frame, GameTime, RealTime, Predicate };

struct RoutineEntry {
    Routine root;
    std::coroutine_handle<> current;  // innermost suspended coroutine
    WaitKind wait = WaitKind::Frame;
    double until = 0.0;
    std::function<bool()> predicate;
    Component* host = nullptr;  // valid while live: hosts stop their routines before dying
    uint32_t generation = 1;
    uint32_t index = 0;
    bool live = false;
    bool resuming = false;
    bool done = false;
    bool stopRequested = false;
    RoutineScheduler* scheduler = nullptr;
    double nowGame = 0.0;
    double nowReal = 0.0;
};

namespace {
thread_local RoutineEntry* running = nullptr;
// Clock sums may fall just short of the target: for a wait until 10.5, a tick at 10.4999995 counts
// as ready instead of costing one more frame.
constexpr double kWaitEpsilon = 1e-6;

RoutineEntry& RunningEntry() {
    assert(running && "co_await on a routine wait outside a routine started with StartRoutine");
    return *running;
}
}  // namespace

RoutineEntry* RoutineScheduler::Running() { return running; }

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = std::exchange(other.handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    RoutineEntry& e = RunningEntry();
    std::coroutine_handle<> parent = h.promise().continuation;
    // A nested coroutine that returns normally hands control straight to its awaiting parent.
    // After an exception done is already set, so the parent is not resumed and the whole routine
    // ends.
    if (parent && !e.done) {
        e.current = parent;
        return parent;
    }
    e.done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    EngineLog::Write(LogSeverity::Error, "[Routine] exception ended a routine: " + what);
    if (running) running->done = true;
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(std::coroutine_handle<> parent) {
    // The child starts at once, without waiting for a tick. Moving current to it makes later
    // resumes enter the child until it finishes and FinalAwaiter points current back at the
    // parent.
    child.promise().continuation = parent;
    RunningEntry().current = child;
    return child;
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = RunningEntry();
    e.current = h;
    e.wait = WaitKind::Frame;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = RunningEntry();
    e.current = h;
    // A zero or negative wait still yields until the next tick.
    e.wait = seconds > 0.0 ? WaitKind::GameTime : WaitKind::Frame;
    e.until = e.nowGame + seconds;
}

void WaitRealSeconds::await_suspend(std::coroutine_handle<> h) const {
    RoutineEntry& e = RunningEntry();
    e.current = h;
    e.wait = seconds > 0.0 ? WaitKind::RealTime : WaitKind::Frame;
    e.until = e.nowReal + seconds;
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) {
    RoutineEntry& e = RunningEntry();
    e.current = h;
    e.wait = WaitKind::Predicate;
    // Tick polls this once per call until it returns true.
    e.predicate = std::move(predicate);
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component& host) {
    if (!routine.handle) return {};
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(entries.size());
        entries.push_back(std::make_unique<RoutineEntry>());
    }
    RoutineEntry& e = *entries[index];
    e.index = index;
    e.current = routine.handle;
    e.root = std::move(routine);
    e.wait = WaitKind::Frame;
    e.predicate = nullptr;
    e.host = &host;
    e.live = true;
    e.done = false;
    e.stopRequested = false;
    e.scheduler = this;
    ++host.routineCount;
    ++liveCount;
    // Taken before Resume, because a routine that ends in its first run is released there and the
    // slot's generation moves on; the caller then gets a handle that reads as not running.
    RoutineHandle handle{index, e.generation};
    // A routine started from inside another one sees the same clock.
    World* w = World::Current();
    e.nowGame = w ? w->time.time : nowGame;
    e.nowReal = w ? w->time.realtimeSinceStartup : nowReal;
    Resume(e);
    return handle;
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    // A routine may start another, which nests this call; restoring the outer entry lets the outer
    // routine's next co_await find its own slot.
    RoutineEntry* previous = running;
    running = &e;
    e.resuming = true;
    e.current.resume();
    e.resuming = false;
    running = previous;
    if (e.done || e.stopRequested) Release(e);
}

void RoutineScheduler::Release(RoutineEntry& e) {
    if (!e.live) return;
    if (e.resuming) {  // never destroy a frame that is executing; Resume finishes the job
        e.stopRequested = true;
        return;
    }
    // The slot's bookkeeping is finished before dying leaves scope, so destructors that call back
    // into the scheduler find this routine already released.
    e.live = false;
    if (e.host) --e.host->routineCount;
    e.host = nullptr;
    e.predicate = nullptr;
    Routine dying = std::move(e.root);  // destroyed here; its destructors may stop other routines
    e.current = {};
    ++e.generation;
    // Zero marks a null handle, so the counter wraps from 4294967295 to 1.
    if (e.generation == 0) e.generation = 1;
    --liveCount;
    freeList.push_back(e.index);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (handle.generation == 0 || handle.index >= entries.size()) return;
    RoutineEntry& e = *entries[handle.index];
    if (e.live && e.generation == handle.generation) Release(e);
}

void RoutineScheduler::StopAllFor(Component& host) {
    // The count spares hosts without routines the scan over all slots.
    if (host.routineCount == 0) return;
    for (auto& e : entries) {
        if (e->live && e->host == &host) Release(*e);
    }
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries) {
        if (e->live) Release(*e);
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (handle.generation == 0 || handle.index >= entries.size()) return false;
    const RoutineEntry& e = *entries[handle.index];
    // A routine that stops itself stays live until it suspends, but already reads as stopped.
    return e.live && !e.stopRequested && e.generation == handle.generation;
}

void RoutineScheduler::Tick(double gameTime, double realTime) {
    nowGame = gameTime;
    nowReal = realTime;
    // Routines started during this tick already ran to their first wait.
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *entries[i];
        if (!e.live || e.resuming || e.stopRequested) continue;
        if (!e.host || !e.host->IsActiveAndEnabled()) {
            Release(e);
            continue;
        }
        e.nowGame = gameTime;
        e.nowReal = realTime;
        bool ready = false;
        switch (e.wait) {
            case WaitKind::Frame: ready = true; break;
            case WaitKind::GameTime: ready = gameTime + kWaitEpsilon >= e.until; break;
            case WaitKind::RealTime: ready = realTime + kWaitEpsilon >= e.until; break;
            case WaitKind::Predicate: ready = !e.predicate || e.predicate(); break;
        }
        if (ready) Resume(e);
    }
}

}  // namespace tumbla
