#pragma once
// Taking tasks from their pools, and the manager's recycling check.

#include <functional>
#include <memory>
#include <mutex>

#include "game/core/CoroutineTask.h"
#include "game/foundation/Pool.h"

namespace tumbla {

class TaskHelper {
public:
    static constexpr int kInitPoolSize = 10;
    static constexpr int kMaxPoolSize = 50;

    // A task from the pool of T (10 ahead, at most 50 kept), status Unexecuted.
    template <class T>
    static std::shared_ptr<T> Create() {
        std::lock_guard lock(PoolMutex());
        return PoolHelper::Pop<T>(kInitPoolSize, kMaxPoolSize);
    }
    // The same; `createFunc` makes new objects when the pool is empty (the
    // first creator given for a pool is the one it keeps).
    template <class T>
    static std::shared_ptr<T> Create(std::function<std::shared_ptr<T>()> createFunc) {
        std::lock_guard lock(PoolMutex());
        return PoolHelper::Pop<T>(std::move(createFunc), kInitPoolSize, kMaxPoolSize);
    }

    static void CheckAndRecycle();
    static void CheckAndRecycle(const std::shared_ptr<CoroutineTask>& task);

    // Guards the task pools: a runnable task returns itself to its pool from
    // its own thread.
    static std::recursive_mutex& PoolMutex();
};

}  // namespace tumbla
