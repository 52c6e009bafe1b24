#include "game/core/RunableTask.h"

#include "game/core/TaskHelper.h"

namespace tumbla {

RunableTask::~RunableTask() {
    ReleaseThread();
}

void RunableTask::ReleaseThread() {
    if (!thread.joinable()) return;
    // The last reference may be dropped by the thread itself.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

RunableTask& RunableTask::Delay(float seconds) {
    delay = seconds;
    return *this;
}

void RunableTask::ExecuteInternal() {
    if (status() != TaskStatus::Unexecuted) return;
    ReleaseThread();  // a thread of an earlier use has ended by now
    cancelRequested = false;
    Start();
    uint64_t thisRun;
    {
        std::lock_guard lock(mutex);
        threadRunning = true;
        returnClaimed = false;
        cancelDelivered = false;
        thisRun = ++runId;
    }
    std::shared_ptr<RunableTask> self = shared_from_this();
    thread = std::thread([this, self, thisRun]() mutable { Work(std::move(self), thisRun); });
}

void RunableTask::Work(std::shared_ptr<RunableTask> self, uint64_t thisRun) {
    if (delay > 0.0f) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::duration<float>(delay), [this] { return cancelRequested.load(); });
    }
    if (!cancelRequested) Do();
    if (!cancelRequested) Finish();
    bool returnHere = false;
    {
        // A cancelled run goes back to the pool once, and only after its
        // cancel callbacks have run (returning clears them). When they have
        // not run yet, the thread just ends and the cancel returns the task.
        std::lock_guard lock(mutex);
        if (runId == thisRun) {
            returnHere = status() == TaskStatus::Canceled && cancelDelivered && !returnClaimed;
            if (returnHere)
                returnClaimed = true;
            else
                threadRunning = false;
        }
    }
    if (returnHere) {
        // Back in the pool before WaitForExit wakes, so a waiter sees it there.
        ReturnToPool();
        // After a finish the task may already serve a new use with a thread of its own.
        std::lock_guard lock(mutex);
        if (runId == thisRun) threadRunning = false;
    }
    exited.notify_all();
    self.reset();
}

void RunableTask::DoCancel() {
    cancelRequested = true;
    wake.notify_all();
    Run(onCancel);
    // Exactly one side returns the task, after the callbacks above: this one
    // when the thread has ended, else the thread when it does.
    bool returnHere;
    {
        std::lock_guard lock(mutex);
        cancelDelivered = true;
        returnHere = !threadRunning && !returnClaimed;
        if (returnHere) returnClaimed = true;
    }
    if (returnHere) ReturnToPool();
}

bool RunableTask::WaitForExit(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return exited.wait_for(lock, timeout, [this] { return !threadRunning; });
}

void RunableTask::ReturnToPool() {
    std::lock_guard lock(TaskHelper::PoolMutex());
    Task::ReturnToPool();
}

void RunableTask::OnRecycle() {
    Task::OnRecycle();
    // Joined only from another thread; the thread recycling itself detaches.
    ReleaseThread();
}

}  // namespace tumbla
