/*
 * Connects the static reward events of TarnAdsManager to the notify objects that callers hand
 * over. Init starts the manager first and then builds the listener, whose constructor subscribes
 * one relay per event. A relay hops to the main thread through Loom, and there it reaches whatever
 * notifies are set at that moment. ShowAd and IsAdReady answer only for the Reward type and only
 * after Init.
 */
#include "game/ads/TarnAdsBridge.h"

#include "engine/base/EngineLog.h"
#include "game/ads/Loom.h"
#include "game/ads/TarnAdsManager.h"

namespace tumbla {
namespace {

void ListenerLog(const std::string& text) { EngineLog::Write(LogSeverity::Info, "[ADBridge][TarnAds] " + text); }

}  // namespace

TarnAdsListenerReward::TarnAdsListenerReward() {
    // The relays keep a plain this, so they also carry a weak reference to a member that dies with
    // the listener. An event queued before the destructor and run after it fails lock() and
    // returns without touching this.
    std::weak_ptr<bool> live = alive;
    // Each event is queued to the main thread, logged, then passed on.
    auto relay = [this, live](const char* line, auto event) {
        return [this, live, line, event] {
            Loom::QueueOnMainThread([this, live, line, event] {
                if (!live.lock()) return;
                ListenerLog(line);
                event(notifies);
            });
        };
    };
    // Turns a member function of IAdNotify into an event that calls it on the notifies n.Each
    // visits. The reward event does not use it and goes through n.Reward() instead.
    auto each = [](void (IAdNotify::*op)()) {
        return [op](const AdListenerNotifies& n) { n.Each([op](IAdNotify& x) { (x.*op)(); }); };
    };
    ids[0] = TarnAdsManager::onRewardAdLoaded.AddListener(relay("[Reward] OnAdLoaded", each(&IAdNotify::OnAdLoad)));
    ids[1] = TarnAdsManager::onRewardAdLoadFailed.AddListener(
        relay("[Reward] OnAdLoadFailed", each(&IAdNotify::OnAdLoadFailed)));
    ids[2] = TarnAdsManager::onRewardAdShow.AddListener(relay("[Reward] OnAdShow", each(&IAdNotify::OnAdShow)));
    ids[3] = TarnAdsManager::onRewardAdClick.AddListener(relay("[Reward] OnAdClick", each(&IAdNotify::OnAdClick)));
    ids[4] = TarnAdsManager::onRewardAdCompleted.AddListener(
        relay("[Reward] OnAdReward", [](const AdListenerNotifies& n) { n.Reward(); }));
    ids[5] = TarnAdsManager::onRewardAdClose.AddListener(relay("[Reward] OnAdClose", each(&IAdNotify::OnAdClose)));
}

TarnAdsListenerReward::~TarnAdsListenerReward() {
    *alive = false;
    // The index must name the same event as in the constructor, because an id is only meaningful
    // to the event that issued it.
    TarnAdsManager::onRewardAdLoaded.RemoveListener(ids[0]);
    TarnAdsManager::onRewardAdLoadFailed.RemoveListener(ids[1]);
    TarnAdsManager::onRewardAdShow.RemoveListener(ids[2]);
    TarnAdsManager::onRewardAdClick.RemoveListener(ids[3]);
    TarnAdsManager::onRewardAdCompleted.RemoveListener(ids[4]);
    TarnAdsManager::onRewardAdClose.RemoveListener(ids[5]);
}

TarnAdsBridge::TarnAdsBridge() = default;
TarnAdsBridge::~TarnAdsBridge() = default;

void TarnAdsBridge::Log(const std::string& info) { ListenerLog(info); }

void TarnAdsBridge::Init(const std::string& appKey, const std::string& appSecret, bool debug,
                         std::shared_ptr<IPauseGame> pauseGame) {
    // A second call is ignored whole, including its keys and its pauseGame.
    if (_initState != InitState::UnInit) return;
    TarnAdsManager::Init(appKey, appSecret, debug, std::move(pauseGame));
    _reward = std::make_unique<TarnAdsListenerReward>();
    // ShowAd uses _reward without a null check once IsInited() holds, so the listener must exist
    // before the state changes.
    _initState = InitState::Inited;
    Log("Init Finish");
}

void TarnAdsBridge::ShowAd(const AdUnit& adUnit) {
    if (adUnit.adType != AdType::Reward || !IsInited()) return;
    TarnAdsManager::ShowRewardAd();
}

void TarnAdsBridge::ShowAd(const AdUnit& adUnit, AdNotifyPtr adNotify) {
    if (adUnit.adType != AdType::Reward || !IsInited()) return;
    // The notify is stored before the video starts, so that the events of this showing find it.
    _reward->notifies.SetTemp(std::move(adNotify));
    TarnAdsManager::ShowRewardAd();
}

void TarnAdsBridge::SetNotify(AdType adType, AdNotifyPtr adNotify) {
    // Before Init there is no listener, and the notify is dropped without being kept for later.
    if (adType == AdType::Reward && _reward) _reward->notifies.SetTemp(std::move(adNotify));
}

void TarnAdsBridge::SetAlwayNotify(AdType adType, AdNotifyPtr adNotify) {
    if (adType == AdType::Reward && _reward) _reward->notifies.SetAlways(std::move(adNotify));
}

bool TarnAdsBridge::IsAdReady(const AdUnit& adUnit) {
    return IsInited() && adUnit.adType == AdType::Reward && TarnAdsManager::IsRewardAdReady();
}

}  // namespace tumbla
