#pragma once
// The one HTTP client of the game's backend code, and the frame hook that
// drives it. The start-up component calls Poll() once per frame, before the
// timers tick; every request of VeskWebRequestUtil, CashServerHelper and
// TarnAnalytics completes from there.
//
// "Wait one more frame": a transfer that ends during frame N hands its
// completion to AfterNextPoll(), and that runs at the start of the Poll()
// of frame N + 1, before any new transfer is advanced. So a completion never
// runs inside the call that started its request, and never in the frame the
// transfer ended.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace tumbla {

class HttpClient;

class WebRequestHost {
public:
    // The shared client, created on first use.
    static HttpClient& Client();

    // Runs what the previous Poll() deferred, then advances the transfers.
    static void Poll();

    // Queues `action` for the start of the next Poll().
    static void AfterNextPoll(std::function<void()> action);

    // Frame time in seconds (the engine's game clock, GameClock).
    static double FrameTime();
    // The current Unix time in whole seconds (GameClock's UTC time).
    static int64_t UnixSeconds();

    // The overall time-out of a request that sets none of its own (setting
    // "backend.requestTimeoutSeconds", 15 s by default): a peer that keeps
    // sending a trickle cannot hold a request open for good.
    static double RequestTimeoutSeconds();

    // Requests started and completions not yet delivered.
    static std::size_t PendingCount();

    // Cancels what is running and delivers every completion now (quit).
    static void Shutdown();

    // Drops the client and the deferred completions without running them.
    static void ResetForTests();
};

}  // namespace tumbla
