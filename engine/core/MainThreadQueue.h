#pragma once
// Hands work from any thread to the main thread.
//
// Enqueue may be called from any thread (it only takes a lock). The World
// drains the queue once per frame, on the main thread, as its first frame
// poller; callbacks queued while draining run in the next frame. A callback
// must check any handle it captured: its target may be gone by then.

#include <functional>
#include <mutex>
#include <vector>

namespace tumbla {

class MainThreadQueue {
public:
    void Enqueue(std::function<void()> callback);
    // Runs everything queued so far, in order. Main thread only. Returns how many ran.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> queued;
    std::vector<std::function<void()>> running;
};

}  // namespace tumbla
