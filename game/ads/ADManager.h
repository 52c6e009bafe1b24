#pragma once
// The one place the game asks whether a rewarded video is ready and asks to
// show one. Behind it: the mediation (MoPubBridge) and the maker's own
// network (TarnAdsBridge).
//
// Start (Init, once, after the login): apply the ad values stored from the
// last start, fetch the remote ad file (the country's "ad-<cc>.json", then
// "ad.json" on the last try; "US" reads "ad.json" both times; 3 s time-out
// each; no country yet reads "ad.json" too), store what it says, then start
// both networks. Automation runs (the scripted clock) fetch no file: they
// start the networks at once on the stored values, so a script replays.
//
// A rewarded button follows one pattern:
//   if (!ADManager::IsCanShowAD(AdType::Reward)) { show "no video"; return; }
//   AnalyticsUtil::Log("wall_ads", "start", "-1");
//   auto notify = std::make_shared<RewardADNotify>();
//   notify->onAdReward.AddListener([] { grant });
//   ADManager::rewardSubType = ADAnalyticsID::Wall;
//   ADManager::ShowAD(AdType::Reward, notify);
// The reward runs only when the video closes after a completed view; a
// video closed early runs onAdSkip. At a close the caller's notify runs
// first, then the manager's own (lucky energy +10 when rewarded,
// onRewardADClose, onRewardADChange, then the network's readiness flags),
// so onRewardADChange subscribers still see a mediation video as ready
// during the close.
//
// Which network plays (ShowAD): the mediation by default; the maker's when
// its video bid higher at the mediation's last load, or when it is the only
// one ready. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/UiEvent.h"
#include "game/ads/AdBridge.h"
#include "game/ads/AdNotify.h"
#include "game/ads/AdTypes.h"

namespace tumbla {

class MoPubBridge;
class TarnAdsBridge;

class ADManager {
public:
    // Preference keys of the last received ad file.
    static constexpr const char* kPrefRewardId = "mopub_reward_id";
    static constexpr const char* kPrefEnableTarnAds = "enable_tarnads";
    static constexpr const char* kPrefEnableBidding = "enable_tarnadsbidding";
    static constexpr const char* kMonitorTimer = "MonitorMopubAdReady";
    static constexpr int kFetchTimeoutSeconds = 3;
    static constexpr int32_t kLuckyPowerPerVideo = 10;

    static inline int32_t rewardSubType = 0;
    static inline UiEvent<> onRewardADChange;
    static inline UiEvent<> onRewardADLoaded;
    static inline UiEvent<> onRewardADClose;
    static inline bool isHideAD = false;
    static inline bool isInited = false;
    static inline AdUnit adUnitReward = {AdType::Reward, ""};
    static inline bool isMopubAdReady = false;
    static inline bool hasHigherEcpmTarnAdCompareMopub = false;
    static inline bool enableTarnAds = true;
    static inline bool enableTarnAdsBidding = true;
    static inline bool enableMopub = true;

    // The two bridges; the ads' start-up sets them (before Init).
    static void SetBridges(std::unique_ptr<MoPubBridge> mopub, std::unique_ptr<TarnAdsBridge> tarnAds);
    static MoPubBridge* mopubBridge();
    static TarnAdsBridge* tarnAdsBridge();

    static void Init();
    static AdUnit GetAdUnit(AdType adType);
    static bool IsCanShowAD(AdType adType);
    static bool IsCanShowAD(const AdUnit& adUnit);
    // True when a video was started.
    static bool ShowAD(AdType adType, AdNotifyPtr notify);
    static bool ShowAD(const AdUnit& adUnit, AdNotifyPtr notify);
    static void CloseAD(AdType adType);
    static void CloseAD(const AdUnit& adUnit);
    static void MopubOnImpressionTrackedEvent(AdType adType, const std::string& network_id,
                                              const std::string& ad_source, std::optional<double> revenue);

    // The full-screen video's pause: time scale 0 and the main scene's sound paused.
    class PauseGame final : public IPauseGame {
    public:
        void Pause() override;
        void UnPause() override;
    };

    // Reads the ad file's members into the current values (and stores them).
    // False, logged, when the text is not JSON or a flag is neither "true"
    // nor "false" (any case); what was read before the fault stays.
    static bool ApplyAdFile(const std::string& text);
    // The file asked for with `triesLeft` tries left.
    static std::string AdFileName(const std::string& country, int triesLeft);

    // What the videos did since the start (the "ads" dump).
    struct Stats {
        int shows = 0;
        int rewards = 0;
        int skips = 0;
        int luckyEnergyGrants = 0;
        std::string lastNetwork;  // "mopub", "tarnads" or ""
    };
    static const Stats& Statistics();
    static nlohmann::json Dump();

    // Starts both networks with the current values (Init does once the ad
    // file is settled; tests call it directly).
    static void StartNetworks();

    static void ResetForTests();

private:
    static void Fetch(int triesLeft);
    static void ApplyStoredValues();
    static AdNotifyPtr GetAlwayMopubRewardAdNotify();
    static AdNotifyPtr GetAlwayTarnAdsRewardAdNotify();
    static std::shared_ptr<RewardADNotify> GetAlwayRewardAdNotify();
};

}  // namespace tumbla
