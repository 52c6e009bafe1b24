/*
 * Collects callbacks under a lock and runs them as a batch in Drain, logging a std::exception from
 * one and carrying on with the rest.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/base/EngineLog.h"

namespace tumbla {

void MainThreadQueue::Enqueue(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(mutex);
    queued.push_back(std::move(callback));
}

size_t MainThreadQueue::Drain() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Swapping lets the callbacks run without the lock, so one may call Enqueue without
        // deadlocking; its work lands in queued for the next Drain.
        running.swap(queued);
    }
    size_t count = running.size();
    for (auto& callback : running) {
        try {
            callback();
        } catch (const std::exception& ex) {
            EngineLog::Write(LogSeverity::Error, std::string("[MainThreadQueue] callback threw: ") + ex.what());
        }
    }
    running.clear();
    return count;
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard<std::mutex> lock(mutex);
    return queued.size();
}

}  // namespace tumbla
