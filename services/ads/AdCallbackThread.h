#pragma once
// The thread a stand-in ad network calls its listeners on. Real ad SDKs call
// back from threads of their own, so the stand-ins do too, on purpose: a
// listener that touches game state directly instead of going through the
// game's main-thread queue shows up here, not on a phone.
//
// Deliver hands a batch to the worker and waits until every callback of it
// has run, so the callbacks of one frame always reach the main-thread queue
// before that frame ends and a replayed run queues them on the same frame.
// A callback that throws is logged; the rest of the batch still runs.
//
// Deliver is called from one thread (the main thread); the worker starts at
// the first batch and is joined by the destructor.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tumbla {

class AdCallbackThread {
public:
    using Callback = std::function<void()>;

    AdCallbackThread() = default;
    ~AdCallbackThread();
    AdCallbackThread(const AdCallbackThread&) = delete;
    AdCallbackThread& operator=(const AdCallbackThread&) = delete;

    // Runs `batch` in order on the worker; returns when all of it has run.
    void Deliver(std::vector<Callback> batch);
    // The worker's id (default-constructed before the first batch).
    std::thread::id WorkerId() const;

private:
    void Run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<Callback> pending;
    bool hasBatch = false;
    bool stopping = false;
    std::thread worker;
};

}  // namespace tumbla
