#pragma once
// Private to engine/physics: the helper threads of one PhysicsWorld's step.
//
// A fork-join pool. Run(count, fn) calls fn(i) once for every i in
// [0, count), spread over the calling thread and the helpers, and returns
// when all calls have returned. Which thread runs which item is left to
// timing, so fn must give the same result wherever it runs: the caller
// keeps anything whose order matters per item and puts it in order after
// Run. Helpers start on the first Run that has work for them and sleep
// between runs; a world that never has enough work never starts one.
// Run is called from the thread that owns the world only.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tumbla {

class StepWorkers {
public:
    // `threads` counts the calling thread: 1 runs everything on the caller.
    explicit StepWorkers(int threads);
    ~StepWorkers();
    StepWorkers(const StepWorkers&) = delete;
    StepWorkers& operator=(const StepWorkers&) = delete;

    // Threads a Run may use (the caller included); falls to 1 when the
    // helpers could not be started.
    int Threads() const { return threads; }

    template <class Fn>
    void Run(int count, Fn&& fn) {
        RunErased(count, &Call<std::remove_reference_t<Fn>>, &fn);
    }

    // min(4, usable cores - 1), at least 1: the thread count a world takes
    // when its tuning leaves the choice open. Counts the cores this process
    // may run on (taskset), not the machine's.
    static int Automatic();

private:
    using Body = void (*)(void* context, int item);
    template <class Fn>
    static void Call(void* fn, int item) {
        (*static_cast<Fn*>(fn))(item);
    }
    void RunErased(int count, Body body, void* context);
    bool Start();
    void HelperLoop();
    void Work(uint32_t generation);

    int threads;
    std::vector<std::thread> helpers;
    bool started = false;

    // One word holds the run's generation, its item count and the next item
    // to hand out, so a helper that wakes late for an old run can never take
    // an item of a newer one (its compare-exchange fails on the generation).
    std::atomic<uint64_t> cursor{0};
    std::atomic<int> unfinished{0};
    Body body = nullptr;
    void* context = nullptr;

    std::mutex mutex;  // guards generation and stopping
    std::condition_variable wake;
    uint32_t generation = 0;
    bool stopping = false;

    std::mutex doneMutex;
    std::condition_variable done;
};

}  // namespace tumbla
