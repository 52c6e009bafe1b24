#pragma once
// A task whose work runs on a background thread of its own: after the
// optional delay the thread runs the work (Do) and then Finish - onFinish and
// the return to the pool included - on that thread. The game itself starts
// none; it is kept for tools and tests of the task family.
//
// Cancelling is cooperative: Cancel() (main thread) marks the task
// Canceled, sets the cancel flag, wakes a pending delay and runs onCancel at
// once; the thread is never killed. Work that runs long must look at
// IsCancelRequested() and return early. The thread skips the work when the
// flag is set before it starts and never runs Finish after a cancel; the
// task goes back to its pool when the thread has ended, so a task whose work
// is still running is never handed out again. Work and onCancel may overlap:
// anything both touch must be thread-safe.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "game/core/Task.h"

namespace tumbla {

class RunableTask : public Task<RunableTask> {
public:
    RunableTask() = default;
    ~RunableTask() override;

    // Seconds the thread waits before the work; <= 0 means none.
    RunableTask& Delay(float seconds);
    float delayTime() const { return delay; }

    void ExecuteInternal() override;
    // Read by the work, on the background thread.
    bool IsCancelRequested() const { return cancelRequested.load(); }
    // Waits until the background thread of the current use has ended; false
    // after `timeout`. True when no thread runs.
    bool WaitForExit(std::chrono::milliseconds timeout);

    void OnRecycle() override;
    void ReturnToPool() override;

protected:
    void DoCancel() override;

private:
    void Work(std::shared_ptr<RunableTask> self, uint64_t thisRun);
    void ReleaseThread();

    float delay = 0.0f;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;     // ends the delay early on cancel
    std::condition_variable exited;   // the thread is done
    bool threadRunning = false;       // guarded by mutex
    bool returnClaimed = false;       // guarded by mutex; a cancelled run returns to the pool once
    bool cancelDelivered = false;     // guarded by mutex; the cancel callbacks have run
    uint64_t runId = 0;               // guarded by mutex; one per Execute
    std::atomic<bool> cancelRequested{false};
};

}  // namespace tumbla
