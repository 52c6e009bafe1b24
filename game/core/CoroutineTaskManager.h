#pragma once
// Keeps every started coroutine task and recycles those whose host is gone
// (at every scene unload, through the CoroutineTaskExecutor).
//
// A task leaves the list when it finishes, is cancelled or is recycled, so
// the list holds only tasks that are executing. Main thread only.

#include <memory>
#include <vector>

#include "game/foundation/Singleton.h"

namespace tumbla {

class CoroutineTask;

class CoroutineTaskManager : public Singleton<CoroutineTaskManager> {
public:
    // Hosts a hostless task on the executor, keeps it and starts it.
    CoroutineTask& Execute(const std::shared_ptr<CoroutineTask>& task);
    // Recycles every kept task whose host is gone or inactive.
    void CheckAndRecycleTask();
    void CheckAndRecycleTask(const std::shared_ptr<CoroutineTask>& task);
    // Drops a task from the list (the task calls it when it ends).
    void Remove(const CoroutineTask* task);

    size_t Count() const { return _tasks.size(); }

private:
    friend class Singleton<CoroutineTaskManager>;
    CoroutineTaskManager() = default;
    static bool ShouldRecycle(const std::shared_ptr<CoroutineTask>& task);
    void Recycle(const std::shared_ptr<CoroutineTask>& task);

    std::vector<std::shared_ptr<CoroutineTask>> _tasks;
};

}  // namespace tumbla
