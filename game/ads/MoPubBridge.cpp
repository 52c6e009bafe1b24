/*
 * Turns the ad SDK's callbacks into main-thread notifies, analytics events and follow-up requests.
 * Init builds the listeners, installs one lambda per SDK event and starts the SDK; its initialised
 * callback, run through Loom, moves the state to Inited, and until then requests, shows and closes
 * do nothing. Rewarded events pass from the SDK's thread through Loom to the reward listener,
 * whose notifies tell the game. Closing a video or failing to load one leads back to Request,
 * which keeps the next video coming.
 */
#include "game/ads/MoPubBridge.h"

#include "engine/base/EngineLog.h"
#include "game/ads/Loom.h"
#include "game/net/AnalyticsUtil.h"
#include "services/ads/StandInAdNetwork.h"

namespace tumbla {
namespace {

void BridgeLog(const std::string& text) { EngineLog::Write(LogSeverity::Info, "[ADBridge][MoPub] " + text); }

// Analytics run on the main thread only, so the callback thread queues them too.
void Report(const std::string& name, AnalyticsParams params) {
    // The name and parameters are held by the queued lambda, so they outlive the callback that
    // reported them.
    Loom::QueueOnMainThread([name, params = std::move(params)] { AnalyticsUtil::Log(name, params); });
}

// A missing key and a value that is not a string, such as null or a number, both give an empty
// string, so get never throws on an odd report.
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// --- reward listener ---

void MoPubListenerReward::RequestAgainLater(const std::string& id) {
    // The queued action holds its own copy of the function, so it does not need this listener to
    // be alive 8 s later.
    auto again = request;
    Loom::QueueOnMainThread([again, id] { if (again) again(id); }, MoPubBridge::FAILED_RETRY_DELAY);
}

void MoPubListenerReward::OnLoaded(const std::string&) {
    notifies.Each([](IAdNotify& n) { n.OnAdLoad(); });
    BridgeLog("Reward OnLoaded");
}

// No retry is started here: the SDK callback that queues this call also calls RequestAgainLater,
// and a second request from here would double it. The same holds for OnExpired and OnFailedToPlay.
void MoPubListenerReward::OnLoadFailed(const std::string&, const std::string& error) {
    notifies.Each([](IAdNotify& n) { n.OnAdLoadFailed(); });
    BridgeLog("Reward OnLoaded Failed " + error);
}

void MoPubListenerReward::OnExpired(const std::string&) {
    notifies.Each([](IAdNotify& n) { n.OnAdLoadFailed(); });
    BridgeLog("Reward OnRewardedVideoExpiredEvent");
}

void MoPubListenerReward::OnFailedToPlay(const std::string&, const std::string&) {
    notifies.Each([](IAdNotify& n) { n.OnAdLoadFailed(); });
    BridgeLog("Reward OnRewardedVideoFailedToPlayEvent");
}

void MoPubListenerReward::OnClicked(const std::string&) {
    notifies.Each([](IAdNotify& n) { n.OnAdClick(); });
    BridgeLog("Reward OnClick");
}

void MoPubListenerReward::OnShown(const std::string&) {
    notifies.Each([](IAdNotify& n) { n.OnAdShow(); });
    BridgeLog("Reward OnShow");
}

void MoPubListenerReward::OnReceivedReward(const std::string&) {
    notifies.Reward();
    BridgeLog("Reward OnAdReward");
}

// The notifies hear of the close before the next video is asked for.
void MoPubListenerReward::OnClosed(const std::string& id) {
    notifies.Each([](IAdNotify& n) { n.OnAdClose(); });
    if (request) request(id);
    BridgeLog("Reward OnAdClose");
}

// --- bridge ---

MoPubBridge::MoPubBridge(std::shared_ptr<StandInAdNetwork> sdkIn) : sdk(std::move(sdkIn)) {}

// Taking the listener off the SDK stops new callbacks; those already queued in Loom find the weak
// pointer to alive expired and do nothing.
MoPubBridge::~MoPubBridge() {
    *alive = false;
    if (sdk) sdk->SetListener({});
}

void MoPubBridge::Log(const std::string& info) { BridgeLog(info); }

// A second call returns at once, and its onInit is dropped without being run.
void MoPubBridge::Init(const std::vector<AdUnit>& adUnits, bool debug, std::function<void()> onInitIn) {
    if (_initState != InitState::UnInit) return;
    Log("Init Start");
    _initState = InitState::Initing;
    units = adUnits;
    onInit = std::move(onInitIn);
    _banner = std::make_shared<MoPubListenerPlain>();
    _interstitial = std::make_shared<MoPubListenerPlain>();
    // Weak on purpose: a shared copy inside the lambdas would keep alive from expiring with the
    // bridge.
    std::weak_ptr<bool> live = alive;
    _reward = std::make_shared<MoPubListenerReward>([this, live](const std::string& id) {
        if (live.lock()) Request({AdType::Reward, id});
    });
    // The Loom is made here because the callbacks queue from the SDK's thread, where
    // QueueOnMainThread does not create one.
    if (World* world = World::Current()) Loom::Create(*world);

    // Every SDK callback arrives on the SDK's thread: queue it, and drop it
    // when the bridge has gone by the time it runs.
    auto reward = _reward;
    // The check happens when the work runs, not when it is queued. Both that and the bridge's
    // destruction belong to the main thread, so the bridge cannot vanish between the check and the
    // work.
    auto onMain = [live](std::function<void()> work) {
        Loom::QueueOnMainThread([live, work = std::move(work)] {
            if (live.lock()) work();
        });
    };
    StandInAdListener l;
    l.onInitialized = [this, onMain] { onMain([this] { OnSdkInitialized(); }); };
    l.onLoaded = [reward, onMain](const std::string& id) { onMain([reward, id] { reward->OnLoaded(id); }); };
    // The notify and the report wait for the next frame, the new request for 8 s: a failure during
    // frame time 100.0 is asked for again from 108.0 on. The report bypasses onMain, so it is sent
    // even when the bridge has gone; the retry then stops at the weak check in the request
    // function.
    l.onLoadFailed = [reward, onMain](const std::string& id, const std::string& error) {
        onMain([reward, id, error] { reward->OnLoadFailed(id, error); });
        reward->RequestAgainLater(id);
        Report("ad_reward_fail", {{"adUnitId", id}, {"error", error}});
    };
    l.onExpired = [reward, onMain](const std::string& id) {
        onMain([reward, id] { reward->OnExpired(id); });
        reward->RequestAgainLater(id);
        Report("ad_reward_expire", {{"adUnitId", id}});
    };
    // The error text goes to analytics only; the listener's OnFailedToPlay ignores it.
    l.onFailedToPlay = [reward, onMain](const std::string& id, const std::string& error) {
        onMain([reward, id, error] { reward->OnFailedToPlay(id, error); });
        reward->RequestAgainLater(id);
        Report("ad_reward_failtoplay", {{"adUnitId", id}, {"error", error}});
    };
    l.onClicked = [reward, onMain](const std::string& id) { onMain([reward, id] { reward->OnClicked(id); }); };
    l.onShown = [reward, onMain](const std::string& id) { onMain([reward, id] { reward->OnShown(id); }); };
    l.onReward = [reward, onMain](const std::string& id) { onMain([reward, id] { reward->OnReceivedReward(id); }); };
    l.onClosed = [reward, onMain](const std::string& id) { onMain([reward, id] { reward->OnClosed(id); }); };
    l.onImpression = [this, onMain](const std::string&, const nlohmann::json& impression) {
        // The JSON is copied into the queued work, since the reference is only sure to hold during
        // the callback.
        onMain([this, impression] {
            const ImpressionSource source = ReadImpression(impression);
            Log("OnImpressionTrackedEvent " + sdk->Config().networkName + " " + impression.dump());
            onImpressionTrackedEvent.Invoke(source.adType, source.networkId, source.adSource, source.revenue);
        });
    };
    // Set before Initialize so that the initialised callback has a listener to reach.
    sdk->SetListener(std::move(l));
    Log(std::string("log level ") + (debug ? "20" : "70") + ", ad unit " +
        (adUnits.empty() ? std::string() : adUnits.front().id));
    sdk->Initialize();
}

void MoPubBridge::OnSdkInitialized() {
    // The state changes before onInit runs, so onInit may already call Request or ShowAd, which
    // return early in any other state.
    _initState = InitState::Inited;
    LoadPluginsForAdUnits(units);
    if (onInit) onInit();
    Log("Init Finish");
}

void MoPubBridge::LoadPluginsForAdUnits(const std::vector<AdUnit>& adUnits) {
    for (const AdUnit& unit : adUnits) Log("Load ad " + unit.ToString());
}

void MoPubBridge::Request(const AdUnit& adUnit) {
    if (!IsInited()) return;
    switch (adUnit.adType) {
        case AdType::Reward:
            sdk->Request(adUnit.id);
            Log("Reward Request");
            break;
        case AdType::Banner: Log("Banner Request"); break;
        case AdType::Interstitial: Log("Interstitial Request"); break;
        default: break;
    }
}

void MoPubBridge::ShowAd(const AdUnit& adUnit) {
    if (!IsInited()) return;
    if (adUnit.adType == AdType::Reward) sdk->Show(adUnit.id);
}

void MoPubBridge::ShowAd(const AdUnit& adUnit, AdNotifyPtr adNotify) {
    if (!IsInited()) return;
    // Set before the video is shown, so the events of this very show reach adNotify. For other ad
    // types it is not kept.
    if (adUnit.adType == AdType::Reward && _reward) _reward->notifies.SetTemp(std::move(adNotify));
    ShowAd(adUnit);
}

void MoPubBridge::CloseAd(const AdUnit& adUnit) {
    if (!IsInited()) return;
    if (adUnit.adType == AdType::Banner) Log("Banner Hide");
}

// The listeners exist from Init on. Before that the result is null, and SetNotify and
// SetAlwayNotify drop what they are given.
AdListenerNotifies* MoPubBridge::NotifiesOf(AdType adType) {
    switch (adType) {
        case AdType::Reward: return _reward ? &_reward->notifies : nullptr;
        case AdType::Banner: return _banner ? &_banner->notifies : nullptr;
        case AdType::Interstitial: return _interstitial ? &_interstitial->notifies : nullptr;
        default: return nullptr;
    }
}

void MoPubBridge::SetNotify(AdType adType, AdNotifyPtr adNotify) {
    if (AdListenerNotifies* n = NotifiesOf(adType)) n->SetTemp(std::move(adNotify));
}

void MoPubBridge::SetAlwayNotify(AdType adType, AdNotifyPtr adNotify) {
    if (AdListenerNotifies* n = NotifiesOf(adType)) n->SetAlways(std::move(adNotify));
}

bool MoPubBridge::IsAdReady(const AdUnit& adUnit) {
    if (!IsInited()) return false;
    switch (adUnit.adType) {
        case AdType::Reward: return sdk->IsReady(adUnit.id);
        case AdType::Banner: return true;
        default: return false;
    }
}

// Chooses which fields name the source of an impression. An empty placement in group "G" of type
// "marketplace" gives id "G" and source "marketplace"; placement "p1" from network "n" gives "p1"
// and "n". The one network singled out by name is identified by its group name even when a
// placement is present. An unknown or missing format counts as Reward.
MoPubBridge::ImpressionSource MoPubBridge::ReadImpression(const nlohmann::json& impression) {
    ImpressionSource s;
    const std::string format = Text(impression, "adunit_format");
    s.adType = format == "Banner" ? AdType::Banner : format == "Fullscreen" ? AdType::Interstitial : AdType::Reward;
    const std::string placement = Text(impression, "network_placement_id");
    const std::string groupType = Text(impression, "adgroup_type");
    const std::string groupName = Text(impression, "adgroup_name");
    const std::string networkName = Text(impression, "network_name");
    if (placement.empty() && groupType == "marketplace") {
        s.networkId = groupName;
        s.adSource = groupType;
    } else if (networkName == "chartboost") {
        s.networkId = groupName;
        s.adSource = networkName;
    } else {
        s.networkId = placement;
        s.adSource = networkName;
    }
    auto revenue = impression.find("publisher_revenue");
    // Revenue that is missing or not a number stays empty, so subscribers can tell unknown from
    // zero.
    if (revenue != impression.end() && revenue->is_number()) s.revenue = revenue->get<double>();
    return s;
}

}  // namespace tumbla
