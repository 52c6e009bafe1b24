/*
 * Keeps one process-wide time as a pair: the time taken and the RealtimeClock reading at that
 * moment. A fetch queues its callback, sends the requests and lets each completion try TryAnswer.
 * The first readable answer, or the last failure through TakeDeviceClock, ends in Take, which
 * stores the pair and runs the queue. Now then needs no network, because it adds the clock's
 * progress to the stored time.
 */
#include "game/localserver/NetTimeUtil.h"

#include <cstdint>

#include "engine/http/HttpClient.h"
#include "engine/settings/Settings.h"
#include "game/core/GameClock.h"
#include "game/foundation/Log.h"
#include "game/localserver/RealtimeClock.h"

namespace tumbla::ShadowServer {
namespace {

constexpr const char* kTag = "ShadowServer";

// Fetch progress, the taken time and the waiting callbacks share one record; failCount and
// siteCount describe the fetch that is running.
struct State {
    DateTime _netTime;
    double _realtimeSinceGetNetTime = 0;
    bool _isFinish = false;
    bool fetching = false;
    size_t failCount = 0;
    size_t siteCount = 0;
    // Bumped by a reset so completions of an abandoned fetch are ignored.
    uint64_t generation = 0;
    std::vector<std::function<void()>> onFinish;
};

State& S() {
    static State state;
    return state;
}

// The state is complete before a callback runs, so callbacks can use Now, and a FetchNetTime made
// from one returns at the _isFinish test. The queue is moved to a local first, so changes to S()
// during the loop do not disturb the iteration.
void Take(DateTime time) {
    S()._netTime = time;
    S()._realtimeSinceGetNetTime = RealtimeClock::Seconds();
    S()._isFinish = true;
    S().fetching = false;
    auto waiting = std::move(S().onFinish);
    S().onFinish.clear();
    for (auto& f : waiting) {
        if (f) f();
    }
}

void TakeDeviceClock() {
    Log::W(kTag, "[NetTimeUtil] no site answered; using the device clock");
    Take(DateTime(GameClock::NowTicks(), DateTimeKind::Local));
}

// One page's answer; true when it gave the time.
bool TryAnswer(const HttpResponse& response) {
    if (!response.TransportOk()) return false;
    const std::string* date = response.Header("Date");
    if (!date || date->empty()) return false;
    const std::optional<DateTime> parsed = DateTime::TryParse(*date);
    if (!parsed) return false;
    // A time marked Utc is converted; one of another kind is taken as it stands.
    const DateTime local = parsed->Kind() == DateTimeKind::Utc ? parsed->ToLocalTime() : *parsed;
    Take(local);
    Log::D(kTag, "[NetTimeUtil] url:{0}, gmt:{1}, time:{2}", response.url, *date, local.ToString());
    return true;
}

}  // namespace

NetTimeOptions NetTimeOptions::FromSettings() {
    NetTimeOptions o;
    const Settings& s = Settings::Global();
    o.sites = s.GetStringList("netTime.sites");
    o.timeoutSeconds = static_cast<double>(s.GetInt("netTime.timeoutSeconds", 3));
    return o;
}

void NetTimeUtil::FetchNetTime(HttpClient& client, std::function<void()> onFinish) {
    if (S()._isFinish) return;
    FetchNetTime(client, NetTimeOptions::FromSettings(), std::move(onFinish));
}

void NetTimeUtil::FetchNetTime(HttpClient& client, const NetTimeOptions& options, std::function<void()> onFinish) {
    if (S()._isFinish) return;
    // Queued before the fetching test, so a caller that arrives during a fetch is still served by
    // that fetch's Take.
    S().onFinish.push_back(std::move(onFinish));
    if (S().fetching) return;
    S().fetching = true;
    S().failCount = 0;
    S().siteCount = options.sites.size();
    if (options.sites.empty()) {
        TakeDeviceClock();
        return;
    }
    RequestOptions request;
    request.timeoutSeconds = options.timeoutSeconds;
    request.connectTimeoutSeconds = options.timeoutSeconds;
    // Captured by value in each completion, to be compared with the current generation when the
    // answer arrives.
    const uint64_t generation = S().generation;
    for (const std::string& site : options.sites) {
        client.Get(site, [generation](const HttpResponse& response) {
            if (generation != S().generation || S()._isFinish) return;  // a time was taken already
            if (TryAnswer(response)) return;
            Log::D(kTag, "[NetTimeUtil] url:{0} failed: {1} {2}", response.url, HttpErrorName(response.error),
                   response.errorText);
            // With three sites, the third failure makes 3 >= 3 and the device clock is taken. One
            // success before that sets _isFinish, and later failures no longer reach this count.
            if (++S().failCount >= S().siteCount) TakeDeviceClock();
        }, request);
    }
}

DateTime NetTimeUtil::Now() {
    // A time taken at clock reading 10 and asked for at reading 70 is moved on by 60 seconds.
    return S()._netTime.AddSeconds(RealtimeClock::Seconds() - S()._realtimeSinceGetNetTime);
}

bool NetTimeUtil::IsFinish() {
    return S()._isFinish;
}

void NetTimeUtil::SetNetTimeForTests(DateTime time) {
    // Completions of a running fetch now see a different generation and are dropped; Take runs the
    // callbacks that were waiting for them.
    S().generation++;
    Take(time);
}

void NetTimeUtil::ResetForTests() {
    // The generation must survive the reset. Starting again from 0 would let a late completion of
    // an abandoned fetch match the new state.
    const uint64_t next = S().generation + 1;
    S() = State{};
    S().generation = next;
}

}  // namespace tumbla::ShadowServer
