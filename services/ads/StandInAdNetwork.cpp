/*
 * Simulates a rewarded-video network as a small state machine driven by the caller's clock.
 * Request, Show and CloseVideo change the state at once on the main thread, while delayed work
 * waits in `timed` and listener calls wait in `outgoing`. Advance runs the work that is due, then
 * checks the countdown, then hands the queued calls to the worker in the order they were emitted.
 * It blocks until they have run, so a listener must not wait for the main thread. A finished
 * countdown earns the reward but leaves the video showing until CloseVideo.
 */
#include "services/ads/StandInAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/settings/Settings.h"
#include "services/ads/AdVideoOverlay.h"

namespace tumbla {
namespace {

void Log(const StandInAdConfig& config, LogSeverity severity, const std::string& text) {
    EngineLog::Write(severity, "[AdStandIn][" + config.networkName + "] " + text);
}

// A configured seed wins, even over fixedSeed; a negative one wraps to a large unsigned value.
// Otherwise two 32-bit draws from the device fill the upper and lower halves.
uint64_t SeedFrom(int64_t configured, bool fixedSeed) {
    if (configured != 0) return static_cast<uint64_t>(configured);
    if (fixedSeed) return 1;
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

// The finite check comes first because clamp would pass a NaN through. A rate of 1.7 becomes 1,
// and an infinite one becomes 0.
double Rate(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }
double Seconds(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0.0; }

}  // namespace

StandInAdConfig StandInAdConfig::Mediation(const Settings& s, bool fixedSeed) {
    StandInAdConfig c;
    c.networkName = "Mediation";
    c.latencySeconds = Seconds(static_cast<double>(s.GetInt("sdk.adLatencyMs", 1500)) / 1000.0);
    c.fillRate = Rate(s.GetDouble("sdk.adFillRate", 0.9));
    c.bid = Seconds(s.GetDouble("sdk.adBid", 2.5));
    c.videoSeconds = Seconds(s.GetDouble("sdk.adVideoSeconds", 15));
    c.expireSeconds = Seconds(s.GetDouble("sdk.adExpireSeconds", 0));
    c.playFailRate = Rate(s.GetDouble("sdk.adPlayFailRate", 0));
    c.seed = SeedFrom(s.GetInt("sdk.adSeed", 0), fixedSeed);
    return c;
}

StandInAdConfig StandInAdConfig::Maker(const Settings& s, bool fixedSeed) {
    StandInAdConfig c = Mediation(s, fixedSeed);
    c.networkName = "Tarn Ads";
    // A different stream from the mediation's, from the same seed.
    c.seed = c.seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The default of -1 stands for "not set", so a negative value keeps what Mediation read. Zero
    // is a real setting: no delay here, and no video ever loaded for the fill rate below.
    const int64_t latencyMs = s.GetInt("sdk.tarnAdsLatencyMs", -1);
    if (latencyMs >= 0) c.latencySeconds = static_cast<double>(latencyMs) / 1000.0;
    const double fill = s.GetDouble("sdk.tarnAdsFillRate", -1);
    if (fill >= 0) c.fillRate = Rate(fill);
    c.bid = Seconds(s.GetDouble("sdk.tarnAdsBid", 2.0));
    c.autoReload = true;
    c.reloadSeconds = Seconds(s.GetDouble("sdk.tarnAdsReloadSeconds", 10));
    return c;
}

// The generator is seeded from the member, as the parameter of the same name has been moved from
// by then. This relies on `config` being declared before `random`.
StandInAdNetwork::StandInAdNetwork(StandInAdConfig config, Clock clock)
    : config(std::move(config)), clock(std::move(clock)), random(this->config.seed) {}

StandInAdNetwork::~StandInAdNetwork() = default;

void StandInAdNetwork::SetListener(StandInAdListener l) { listener = std::move(l); }
void StandInAdNetwork::SetFullscreenHook(std::function<void(bool)> hook) { fullscreen = std::move(hook); }
void StandInAdNetwork::SetWorld(World* w) { world = w; }

const char* StandInAdNetwork::StateName(State s) {
    switch (s) {
        case State::Idle: return "idle";
        case State::Loading: return "loading";
        case State::Ready: return "ready";
        case State::Showing: return "showing";
    }
    return "?";
}

// The delay counts from the clock at this call. The order number keeps entries due at the same
// moment in the order they were added.
void StandInAdNetwork::After(double seconds, std::function<void()> run) {
    timed.push_back({clock() + seconds, nextOrder++, std::move(run)});
}

void StandInAdNetwork::Emit(std::function<void()> callback) { outgoing.push_back(std::move(callback)); }

bool StandInAdNetwork::Draw(double rate) {
    // One draw per question, whatever the rate, so a run's later draws do not
    // depend on the rates of earlier ones.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // u lies in [0, 1), so a rate of 0 never succeeds and a rate of 1 always does.
    return u < rate;
}

void StandInAdNetwork::Initialize() {
    if (initialized) return;
    initialized = true;
    Log(config, LogSeverity::Info, "initialised");
    Emit([this] {
        if (listener.onInitialized) listener.onInitialized();
    });
    if (config.autoReload) Request(kOwnUnit);
}

// Takes effect only after Initialize and while idle; otherwise it returns without an event and
// without counting. The outcome is drawn when the latency has passed, not here.
void StandInAdNetwork::Request(const std::string& adUnit) {
    if (!initialized || state != State::Idle) return;
    state = State::Loading;
    unit = adUnit;
    ++requests;
    After(config.latencySeconds, [this] {
        if (state != State::Loading) return;
        // Copied because the callbacks run later, when `unit` may already name another request.
        const std::string u = unit;
        if (Draw(config.fillRate)) {
            state = State::Ready;
            // Marks this load so that an old expiry timer cannot drop a newer video. With a 30 s
            // expiry, a video loaded at 10 has a timer for 40; if it is shown and another is
            // loaded at 27, the timer at 40 finds a different generation and does nothing.
            const uint64_t generation = ++loadGeneration;
            Emit([this, u] {
                if (listener.onLoaded) listener.onLoaded(u);
            });
            if (config.expireSeconds > 0) {
                After(config.expireSeconds, [this, generation, u] {
                    if (state != State::Ready || generation != loadGeneration) return;
                    // Must come before the reload below, since Request ignores calls unless the
                    // state is Idle.
                    state = State::Idle;
                    Log(config, LogSeverity::Info, "the loaded video expired");
                    Emit([this, u] {
                        if (listener.onExpired) listener.onExpired(u);
                    });
                    if (config.autoReload) Request(u);
                });
            }
        } else {
            state = State::Idle;
            Emit([this, u] {
                if (listener.onLoadFailed) listener.onLoadFailed(u, kNoFill);
            });
            if (config.autoReload) After(config.reloadSeconds, [this, u] { Request(u); });
        }
    });
}

bool StandInAdNetwork::IsReady(const std::string& adUnit) const { return state == State::Ready && adUnit == unit; }

// True means that a loaded video was used up, not that it plays: a playback failure also returns
// true and is reported through onFailedToPlay.
bool StandInAdNetwork::Show(const std::string& adUnit) {
    if (!IsReady(adUnit)) return false;
    const std::string u = unit;
    // The draw stands first so that it is made even without a world, which keeps later draws the
    // same.
    if (Draw(config.playFailRate) || !world) {
        state = State::Idle;
        Log(config, LogSeverity::Warning, "the video failed to play");
        Emit([this, u] {
            if (listener.onFailedToPlay) listener.onFailedToPlay(u, kPlayFailed);
        });
        if (config.autoReload) Request(u);
        return true;
    }
    state = State::Showing;
    // Set before OpenOverlay, which paints the first frame from the time since shownAt.
    shownAt = clock();
    completed = false;
    OpenOverlay();
    if (fullscreen) fullscreen(true);
    // The bid is per thousand views, so a bid of 2.5 reports 0.0025 for this one. The placement id
    // takes at most eight characters of the unit: "tarn_reward" gives "tarn_rew".
    nlohmann::json impression = {{"adunit_id", u},
                                 {"adunit_format", "Rewarded Video"},
                                 {"network_name", config.networkName},
                                 {"network_placement_id", config.networkName + "-" + u.substr(0, 8)},
                                 {"adgroup_type", "network"},
                                 {"adgroup_name", config.networkName + " rewarded"},
                                 {"publisher_revenue", config.bid / 1000.0}};
    Emit([this, u, impression] {
        if (listener.onShown) listener.onShown(u);
        if (listener.onImpression) listener.onImpression(u, impression);
    });
    return true;
}

// The reward check has to run while the state is still Showing: SecondsLeft returns 0 in other
// states, so a later check would reward an early close. `completed` keeps its value until the next
// video opens.
bool StandInAdNetwork::CloseVideo() {
    if (state != State::Showing) return false;
    // The countdown may have run out on this very frame.
    if (!completed && SecondsLeft() <= 0) {
        completed = true;
        Emit([this, u = unit] {
            if (listener.onReward) listener.onReward(u);
        });
    }
    Log(config, LogSeverity::Info, completed ? "video closed after the countdown" : "video closed early");
    CloseOverlay();
    state = State::Idle;
    if (fullscreen) fullscreen(false);
    Emit([this, u = unit] {
        if (listener.onClosed) listener.onClosed(u);
    });
    if (config.autoReload) Request(unit);
    return true;
}

double StandInAdNetwork::SecondsLeft() const {
    if (state != State::Showing) return 0;
    return std::max(0.0, config.videoSeconds - (clock() - shownAt));
}

void StandInAdNetwork::Advance() {
    const double now = clock();
    // Timed work may add timed work; what it adds for now runs next frame.
    std::vector<Timed> due;
    // Due entries are moved out of `timed` before they run, because running one may append to
    // `timed` and invalidate its iterators.
    auto split = std::stable_partition(timed.begin(), timed.end(), [now](const Timed& t) { return t.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(timed.end()));
    timed.erase(split, timed.end());
    std::sort(due.begin(), due.end(),
              [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (Timed& t : due) t.run();

    if (state == State::Showing) {
        // `completed` lets the reward out once per video, whether the countdown's end is noticed
        // here or in CloseVideo.
        if (!completed && SecondsLeft() <= 0) {
            completed = true;
            Emit([this, u = unit] {
                if (listener.onReward) listener.onReward(u);
            });
        }
        UpdateOverlay();
    }
    if (!outgoing.empty()) {
        std::vector<AdCallbackThread::Callback> batch;
        batch.swap(outgoing);
        thread.Deliver(std::move(batch));
    }
}

void StandInAdNetwork::OpenOverlay() {
    // A weak pointer, so the button neither keeps the network alive nor calls into a destroyed
    // one. It needs the network to be owned by a shared_ptr; without that the lock fails and the
    // button does nothing.
    std::weak_ptr<StandInAdNetwork> self = weak_from_this();
    AdVideoOverlayParts parts = AdVideoOverlay::Build(*world, config.networkName, [self] {
        if (auto network = self.lock()) network->CloseVideo();
    });
    overlay = parts.root;
    overlayParts = parts;
    UpdateOverlay();
}

void StandInAdNetwork::UpdateOverlay() {
    if (!world) return;
    AdVideoOverlay::Update(*world, overlayParts, clock() - shownAt, config.videoSeconds);
}

void StandInAdNetwork::CloseOverlay() {
    // The world may have been set to null while the video was open; the handles are cleared in any
    // case.
    if (world)
        if (GameObject* o = world->Resolve(overlay)) world->Destroy(*o);
    overlay = {};
    overlayParts = {};
}

}  // namespace tumbla
