#pragma once
// The maker network's bridge: rewarded videos only, through TarnAdsManager.
// The plug-in loads by itself, so Request and CloseAd do nothing. Its six
// events are handed to Loom by the reward listener, then passed to the
// temporary and the always-notify. Main thread only.

#include <memory>
#include <string>

#include "game/ads/AdBridge.h"

namespace tumbla {

class TarnAdsListenerReward {
public:
    // Subscribes to the six TarnAdsManager events.
    TarnAdsListenerReward();
    ~TarnAdsListenerReward();
    TarnAdsListenerReward(const TarnAdsListenerReward&) = delete;
    TarnAdsListenerReward& operator=(const TarnAdsListenerReward&) = delete;

    AdListenerNotifies notifies;

private:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int ids[6] = {};
};

class TarnAdsBridge final : public IAdBridge {
public:
    TarnAdsBridge();
    ~TarnAdsBridge() override;

    // Only from UnInit; Inited at once.
    void Init(const std::string& appKey, const std::string& appSecret, bool debug,
              std::shared_ptr<IPauseGame> pauseGame);

    bool IsInited() const override { return _initState == InitState::Inited; }
    void Request(const AdUnit&) override {}
    void ShowAd(const AdUnit& adUnit) override;
    void ShowAd(const AdUnit& adUnit, AdNotifyPtr adNotify) override;
    void CloseAd(const AdUnit&) override {}
    void SetNotify(AdType adType, AdNotifyPtr adNotify) override;
    void SetAlwayNotify(AdType adType, AdNotifyPtr adNotify) override;
    bool IsAdReady(const AdUnit& adUnit) override;
    void Log(const std::string& info) override;

private:
    InitState _initState = InitState::UnInit;
    std::unique_ptr<TarnAdsListenerReward> _reward;
};

}  // namespace tumbla
