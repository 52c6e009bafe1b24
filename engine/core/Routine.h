#pragma once
// Routines: work that spans frames, written as C++20 coroutines and hosted by
// a component (Component::StartRoutine).
//
//   Routine Blink(ObjectHandle target, int times) {   // parameters BY VALUE
//       for (int i = 0; i < times; ++i) {
//           if (GameObject* o = target.Get()) o->SetActive(!o->ActiveSelf());
//           co_await WaitSeconds{0.5};
//       }
//       co_await WaitUntil{[] { return Time::FrameCount() > 100; }};
//       co_await OtherRoutine();      // runs at once; we resume when it ends
//   }
//   RoutineHandle h = StartRoutine(Blink(target.Handle(), 3));
//
// Scheduling: StartRoutine runs the body at once up to its first co_await.
// Waiting routines are resumed once per frame after Update and before
// LateUpdate, in start order. Waits:
//   NextFrame{}            the next frame
//   WaitSeconds{s}         game (scaled) seconds: never ends at time scale 0
//   WaitRealSeconds{s}     real seconds, whatever the time scale
//   WaitUntil{pred}        checked each frame; resumes in the first frame it is true
//   co_await Routine       a nested routine, run at once until it ends
// A wait for s seconds ends in the first frame whose time is >= start + s
// (within 1 microsecond, so 120 frames of 1/60 s end a 2 s wait). s <= 0
// still waits one frame.
//
// Lifetime: the coroutine frame is destroyed when the routine ends, is
// stopped, or its host is disabled or destroyed; a stopped routine never
// resumes, so it never touches a dead host. A routine must not keep raw
// pointers or references to anything that can die meanwhile: take parameters
// BY VALUE (a reference parameter dangles after the first co_await), capture
// handles (ObjectHandle/ComponentRef) and check them after each wait. A lambda
// coroutine must not capture: its captures live in the lambda object, which
// is usually gone after the first co_await. `this` of the host is safe to use
// because the routine dies before its host. Exceptions escaping a routine are
// logged and end the whole routine.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tumbla {

class Component;
class RoutineScheduler;
struct RoutineEntry;

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine awaiting us, when nested

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent);
        void await_resume() const noexcept {}
    };
    // Awaiting a routine runs it as part of the awaiting one.
    NestedAwaiter operator co_await() && { return NestedAwaiter{handle}; }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

// Owned by the World. Holds every running routine.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, Component& host);
    void Stop(RoutineHandle handle);
    void StopAllFor(Component& host);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const { return liveCount; }
    // Resumes every routine whose wait is over. Called by World::Frame.
    void Tick(double gameTime, double realTime);

    // The routine being resumed right now (for the awaiters).
    static RoutineEntry* Running();

private:
    void Resume(RoutineEntry& e);
    void Release(RoutineEntry& e);
    std::vector<std::unique_ptr<RoutineEntry>> entries;
    std::vector<uint32_t> freeList;
    size_t liveCount = 0;
    double nowGame = 0.0;
    double nowReal = 0.0;
};

}  // namespace tumbla
