#pragma once
// A rewarded-video network that runs inside the game: the stand-in for both
// the mediation SDK and the maker's own network plug-in.
//
// What a player sees: a request loads a video after `latencySeconds`, or
// fails with "No fill" (one draw per request against `fillRate`); a show
// opens a full-screen "video" in the game window (AdVideoOverlay.h) with a
// countdown and a close button. Closing after the countdown has run out
// earns the reward (the reward event comes when the countdown ends, the
// close event when the button is pressed); closing earlier skips it. A
// loaded video may expire (`expireSeconds`) and a show may fail to play
// (`playFailRate`); both are there so the game's failure paths can be run.
//
// Determinism: every delay counts the clock given at construction (the
// game's stepped clock, which automation advances by exact frames), never a
// sleep, and the draws come from one generator seeded by `seed`; the same
// calls on the same frames give the same events on the same frames.
//
// Threads: Request, Show, IsReady, CloseVideo and Advance are main-thread
// calls. The listener's callbacks run on the network's own worker thread
// (AdCallbackThread.h), delivered during Advance; they must only hand work
// to the main thread. The full-screen hook runs on the main thread, at the
// show and at the close.
//
// One ad unit is loaded at a time (the game uses one rewarded unit); a
// request while one is loading, loaded or playing is ignored.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Handles.h"
#include "services/ads/AdCallbackThread.h"
#include "services/ads/AdVideoOverlay.h"

namespace tumbla {

class Settings;
class World;

struct StandInAdConfig {
    std::string networkName = "Ad network";  // shown on the video
    double latencySeconds = 1.5;
    double fillRate = 0.9;      // 0..1: share of requests that load a video
    double bid = 2.5;           // the loaded video's value, dollars per thousand views
    double videoSeconds = 15;   // countdown of a video
    double expireSeconds = 0;   // a loaded video expires after this long; 0 = never
    double playFailRate = 0;    // 0..1: share of shows that fail to play
    uint64_t seed = 1;
    // The network loads by itself: at start, after every close and play
    // failure, and `reloadSeconds` after a failed load (the maker's plug-in).
    bool autoReload = false;
    double reloadSeconds = 10;

    // From the settings' "sdk" section ("ad…" keys; the maker's network takes
    // its "tarnAds…" keys where they are set, else the mediation's). A zero
    // seed gives a fresh seed per process, unless `fixedSeed` is set (the
    // automation runs), which then gives 1.
    static StandInAdConfig Mediation(const Settings& settings, bool fixedSeed);
    static StandInAdConfig Maker(const Settings& settings, bool fixedSeed);
};

// The network's events, as an SDK reports them. Each runs on the worker thread.
struct StandInAdListener {
    std::function<void()> onInitialized;
    std::function<void(const std::string& unit)> onLoaded;
    std::function<void(const std::string& unit, const std::string& error)> onLoadFailed;
    std::function<void(const std::string& unit)> onExpired;
    std::function<void(const std::string& unit)> onShown;
    std::function<void(const std::string& unit, const std::string& error)> onFailedToPlay;
    std::function<void(const std::string& unit)> onClicked;
    std::function<void(const std::string& unit)> onReward;
    std::function<void(const std::string& unit)> onClosed;
    // The shown video's impression: {"adunit_id","adunit_format","network_name",
    // "network_placement_id","adgroup_type","adgroup_name","publisher_revenue"}.
    std::function<void(const std::string& unit, const nlohmann::json& impression)> onImpression;
};

class StandInAdNetwork : public std::enable_shared_from_this<StandInAdNetwork> {
public:
    using Clock = std::function<double()>;  // seconds, any origin
    enum class State { Idle, Loading, Ready, Showing };

    static constexpr const char* kOverlayObject = "AdVideo";
    static constexpr const char* kNoFill = "No fill";
    // The unit an auto-loading network (the maker's plug-in) loads for itself.
    static constexpr const char* kOwnUnit = "tarn_reward";
    static constexpr const char* kPlayFailed = "Video playback failed";

    StandInAdNetwork(StandInAdConfig config, Clock clock);
    ~StandInAdNetwork();

    // Before Initialize.
    void SetListener(StandInAdListener listener);
    // Called with true when a video covers the game and false when it closes.
    void SetFullscreenHook(std::function<void(bool covering)> hook);
    // The world the video opens in; nullptr: shows fail to play.
    void SetWorld(World* world);

    // Reports onInitialized at the next Advance; with autoReload, loads too.
    void Initialize();
    bool IsInitialized() const { return initialized; }
    void Request(const std::string& unit);
    bool IsReady(const std::string& unit) const;
    // Starts the loaded video of `unit`; false when none is loaded.
    bool Show(const std::string& unit);
    // The close button (also the automation's way out). False when no video is open.
    bool CloseVideo();

    // Runs what is due on the clock and delivers the events. Main thread, once a frame.
    void Advance();

    State CurrentState() const { return state; }
    static const char* StateName(State state);
    const StandInAdConfig& Config() const { return config; }
    int RequestCount() const { return requests; }
    // Seconds left of the open video's countdown (0 once it has run out, or without one).
    double SecondsLeft() const;
    bool VideoCompleted() const { return completed; }
    ObjectHandle Overlay() const { return overlay; }
    std::thread::id CallbackThreadId() const { return thread.WorkerId(); }

private:
    struct Timed {
        double due;
        uint64_t order;
        std::function<void()> run;
    };

    void After(double seconds, std::function<void()> run);
    void Emit(std::function<void()> callback);
    void Finish(const std::string& unit);
    bool Draw(double rate);
    void OpenOverlay();
    void UpdateOverlay();
    void CloseOverlay();

    StandInAdConfig config;
    Clock clock;
    StandInAdListener listener;
    std::function<void(bool)> fullscreen;
    World* world = nullptr;
    std::mt19937_64 random;
    std::vector<Timed> timed;
    std::vector<AdCallbackThread::Callback> outgoing;
    AdCallbackThread thread;
    uint64_t nextOrder = 0;
    State state = State::Idle;
    std::string unit;
    uint64_t loadGeneration = 0;
    bool initialized = false;
    int requests = 0;
    double shownAt = 0;
    bool completed = false;
    ObjectHandle overlay;
    AdVideoOverlayParts overlayParts;
};

}  // namespace tumbla
