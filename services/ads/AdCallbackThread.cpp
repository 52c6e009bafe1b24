/*
 * Runs batches of callbacks on one worker thread while the delivering thread waits for the batch
 * to end. The mutex guards pending, hasBatch and stopping; hasBatch stays true from delivery until
 * the last callback has returned.
 */
#include "services/ads/AdCallbackThread.h"

#include <exception>
#include <string>

#include "engine/base/EngineLog.h"

namespace tumbla {

AdCallbackThread::~AdCallbackThread() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

// Must not be called from a callback: the worker would then wait for itself.
void AdCallbackThread::Deliver(std::vector<Callback> batch) {
    if (batch.empty()) return;
    std::unique_lock<std::mutex> lock(mutex);
    // The thread starts with the first non-empty batch.
    if (!worker.joinable()) worker = std::thread([this] { Run(); });
    pending = std::move(batch);
    hasBatch = true;
    wake.notify_all();
    finished.wait(lock, [this] { return !hasBatch; });
}

std::thread::id AdCallbackThread::WorkerId() const {
    std::lock_guard<std::mutex> lock(mutex);
    return worker.get_id();
}

void AdCallbackThread::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return hasBatch || stopping; });
        // A batch delivered before the stop still runs, since stopping ends the loop only when
        // none is left.
        if (!hasBatch) return;
        std::vector<Callback> batch = std::move(pending);
        pending.clear();
        // Callbacks run unlocked, so they may call WorkerId.
        lock.unlock();
        for (Callback& callback : batch) {
            // Caught per callback, so the rest of the batch still runs and Deliver is released.
            try {
                if (callback) callback();
            } catch (const std::exception& ex) {
                EngineLog::Write(LogSeverity::Error, std::string("[AdStandIn] a listener threw: ") + ex.what());
            }
        }
        lock.lock();
        hasBatch = false;
        finished.notify_all();
    }
}

}  // namespace tumbla
