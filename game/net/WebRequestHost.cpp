/*
 * Keeps the shared HTTP client and the queue of deferred actions in one static state and drives
 * both from Poll. A transfer callback queues work through AfterNextPoll; the next Poll runs that
 * work first and then advances the transfers. Settings and the game clock supply the time-out and
 * the time values.
 */
#include "game/net/WebRequestHost.h"

#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/settings/Settings.h"
#include "game/core/GameClock.h"

namespace tumbla {
namespace {

struct HostState {
    std::unique_ptr<HttpClient> client;
    std::vector<std::function<void()>> deferred;
};

HostState& State() {
    static HostState state;
    return state;
}

void RunDeferred() {
    // Completions may defer more work; that waits for the next Poll().
    std::vector<std::function<void()>> due;
    // Emptying the queue first keeps the loop valid: an action that calls AfterNextPoll appends to
    // the fresh queue, not to the vector being walked.
    due.swap(State().deferred);
    for (auto& action : due) {
        if (action) action();
    }
}

}  // namespace

HttpClient& WebRequestHost::Client() {
    HostState& s = State();
    if (!s.client) s.client = std::make_unique<HttpClient>();
    return *s.client;
}

void WebRequestHost::Poll() {
    RunDeferred();
    if (State().client) State().client->Poll();
}

void WebRequestHost::AfterNextPoll(std::function<void()> action) {
    State().deferred.push_back(std::move(action));
}

double WebRequestHost::FrameTime() {
    return GameClock::GameTimeSeconds();
}

int64_t WebRequestHost::UnixSeconds() {
    return (GameClock::UtcNowTicks() - GameClock::UnixEpochTicks) / GameClock::TicksPerSecond;
}

std::size_t WebRequestHost::PendingCount() {
    const HostState& s = State();
    return (s.client ? s.client->PendingCount() : 0) + s.deferred.size();
}

void WebRequestHost::Shutdown() {
    // The client stops first, so completions queued by its callbacks are caught by the one pass
    // below.
    if (State().client) State().client->Shutdown();
    RunDeferred();
}

void WebRequestHost::ResetForTests() {
    HostState& s = State();
    s.deferred.clear();
    s.client.reset();
}

double WebRequestHost::RequestTimeoutSeconds() {
    constexpr double kDefault = 15.0;
    const double seconds = Settings::Global().GetDouble("backend.requestTimeoutSeconds", kDefault);
    // A setting of 0 or -1 yields 15; 2.5 is kept.
    return seconds > 0.0 ? seconds : kDefault;
}

}  // namespace tumbla
