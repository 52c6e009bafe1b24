/*
 * Holds a shared reference to each task from just before its start until it ends or is recycled.
 * Execute finds a host and starts the task; the task itself calls Remove at its end, and the
 * scene-unload check recycles those left without an active host.
 */
#include "game/core/CoroutineTaskManager.h"

#include <algorithm>

#include "game/core/CoroutineTask.h"
#include "game/core/CoroutineTaskExecutor.h"
#include "game/foundation/Log.h"

namespace tumbla {

CoroutineTask& CoroutineTaskManager::Execute(const std::shared_ptr<CoroutineTask>& task) {
    // Made here even for hosted tasks: the executor carries the scene-unload check.
    CoroutineTaskExecutor* executor = CoroutineTaskExecutor::Instance();
    if (!task->GetBehaviour()) {
        if (executor) {
            task->SetBehaviour(executor);
        } else {
            Log::W(TypeOf<CoroutineTaskManager>(), "no world to host task [{0}]; it waits for recycling", task->name);
        }
    }
    // Listed before ExecuteInternal, because the first steps run inside that call and may already
    // finish the task; its Remove would otherwise come too early and leave a finished task in the
    // list. The search prevents a second entry.
    if (std::find(_tasks.begin(), _tasks.end(), task) == _tasks.end() &&
        task->status() == TaskStatus::Unexecuted) {
        _tasks.push_back(task);
    }
    task->ExecuteInternal();
    return *task;
}

bool CoroutineTaskManager::ShouldRecycle(const std::shared_ptr<CoroutineTask>& task) {
    return task && task->ShouldRecycle() && !task->isRecycled();
}

void CoroutineTaskManager::CheckAndRecycleTask() {
    // Collected first, since Recycle erases from _tasks and would invalidate the loop's iterator.
    std::vector<std::shared_ptr<CoroutineTask>> due;
    for (const auto& t : _tasks) {
        if (ShouldRecycle(t)) due.push_back(t);
    }
    for (const auto& t : due) Recycle(t);
}

void CoroutineTaskManager::CheckAndRecycleTask(const std::shared_ptr<CoroutineTask>& task) {
    if (ShouldRecycle(task)) Recycle(task);
}

void CoroutineTaskManager::Recycle(const std::shared_ptr<CoroutineTask>& task) {
    Log::I(TypeOf<CoroutineTaskManager>(), "Recycle coroutine task [{0}]", task->name);
    std::shared_ptr<CoroutineTask> keep = task;  // Remove below may drop the list's reference
    keep->ReturnToPool();
    Remove(keep.get());
}

// Does nothing for a task that is not listed, which matters because OnRecycle and Recycle both
// call it for the same task.
void CoroutineTaskManager::Remove(const CoroutineTask* task) {
    auto it = std::find_if(_tasks.begin(), _tasks.end(), [task](const auto& t) { return t.get() == task; });
    if (it != _tasks.end()) _tasks.erase(it);
}

}  // namespace tumbla
