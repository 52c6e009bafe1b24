#pragma once
// The mediation network's bridge. The SDK behind it is the in-game stand-in
// (services/ads/StandInAdNetwork.h), whose callbacks come from its own
// thread: every one is handed to Loom before it touches anything.
//
// Rewarded events reach the reward listener (MoPubListenerReward), which
// passes them to its temporary, then its always-notify on the main thread.
// A load failure, an expiry and a play failure all reach the notifies as a
// load failure, are reported as analytics events ("ad_reward_fail",
// "ad_reward_expire", "ad_reward_failtoplay") and are followed by a new
// request FAILED_RETRY_DELAY seconds later; a close is followed by the next
// request at once. The SDK's impression reports become
// onImpressionTrackedEvent (ad type, network id, ad source, revenue).
//
// Banners and interstitials have listeners of the same shape; the game
// shows neither and the stand-in serves neither. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ads/AdBridge.h"

namespace tumbla {

class StandInAdNetwork;

class MoPubListenerReward {
public:
    // `request` asks the SDK for the next video of a unit id.
    explicit MoPubListenerReward(std::function<void(const std::string& id)> request) : request(std::move(request)) {}

    AdListenerNotifies notifies;

    // The SDK's events, on the main thread.
    void OnLoaded(const std::string& id);
    void OnLoadFailed(const std::string& id, const std::string& error);
    void OnExpired(const std::string& id);
    void OnFailedToPlay(const std::string& id, const std::string& error);
    void OnClicked(const std::string& id);
    void OnShown(const std::string& id);
    void OnReceivedReward(const std::string& id);
    void OnClosed(const std::string& id);
    // Queues the next request of `id` for FAILED_RETRY_DELAY seconds from now. Any thread.
    void RequestAgainLater(const std::string& id);

private:
    std::function<void(const std::string&)> request;
};

// Banner and interstitial listeners: notifies only.
struct MoPubListenerPlain {
    AdListenerNotifies notifies;
};

class MoPubBridge final : public IAdBridge {
public:
    static constexpr double FAILED_RETRY_DELAY = 8.0;

    using ImpressionHandler =
        std::function<void(AdType adType, const std::string& networkId, const std::string& adSource,
                           std::optional<double> revenue)>;

    explicit MoPubBridge(std::shared_ptr<StandInAdNetwork> sdk);
    ~MoPubBridge() override;

    // Only from UnInit. `onInit` runs (main thread) once the SDK reports itself initialised.
    void Init(const std::vector<AdUnit>& adUnits, bool debug, std::function<void()> onInit);
    InitState State() const { return _initState; }

    bool IsInited() const override { return _initState == InitState::Inited; }
    void Request(const AdUnit& adUnit) override;
    void ShowAd(const AdUnit& adUnit) override;
    void ShowAd(const AdUnit& adUnit, AdNotifyPtr adNotify) override;
    void CloseAd(const AdUnit& adUnit) override;
    void SetNotify(AdType adType, AdNotifyPtr adNotify) override;
    void SetAlwayNotify(AdType adType, AdNotifyPtr adNotify) override;
    bool IsAdReady(const AdUnit& adUnit) override;
    void Log(const std::string& info) override;

    // Subscribers of the impression report; main thread.
    UiEvent<AdType, const std::string&, const std::string&, std::optional<double>> onImpressionTrackedEvent;

    // The network id and ad source of one impression (the SDK's JSON form).
    struct ImpressionSource {
        AdType adType = AdType::Reward;
        std::string networkId;
        std::string adSource;
        std::optional<double> revenue;
    };
    static ImpressionSource ReadImpression(const nlohmann::json& impression);

    StandInAdNetwork& Sdk() { return *sdk; }

private:
    void OnSdkInitialized();
    void LoadPluginsForAdUnits(const std::vector<AdUnit>& adUnits);
    AdListenerNotifies* NotifiesOf(AdType adType);

    std::shared_ptr<StandInAdNetwork> sdk;
    InitState _initState = InitState::UnInit;
    std::shared_ptr<MoPubListenerPlain> _banner;
    std::shared_ptr<MoPubListenerPlain> _interstitial;
    std::shared_ptr<MoPubListenerReward> _reward;
    std::vector<AdUnit> units;
    std::function<void()> onInit;
    // Shared with the queued callbacks, so a callback of a bridge that is gone does nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace tumbla
