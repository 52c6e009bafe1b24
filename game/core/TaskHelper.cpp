/*
 * Forwards recycling checks to the coroutine task manager, doing nothing when there is no
 * instance, and owns the lock shared by the task pools.
 */
#include "game/core/TaskHelper.h"

#include "game/core/CoroutineTaskManager.h"

namespace tumbla {

void TaskHelper::CheckAndRecycle() {
    if (auto* manager = CoroutineTaskManager::instance()) manager->CheckAndRecycleTask();
}

void TaskHelper::CheckAndRecycle(const std::shared_ptr<CoroutineTask>& task) {
    if (auto* manager = CoroutineTaskManager::instance()) manager->CheckAndRecycleTask(task);
}

std::recursive_mutex& TaskHelper::PoolMutex() {
    // Recursive, so a creator running inside Create can call Create again on the same thread.
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace tumbla
