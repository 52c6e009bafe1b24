#pragma once
// One ad network as the ad manager sees it (MoPubBridge, TarnAdsBridge), and
// the pause a full-screen video puts on the game.

#include <string>

#include "game/ads/AdNotify.h"
#include "game/ads/AdTypes.h"

namespace tumbla {

class IAdBridge {
public:
    virtual ~IAdBridge() = default;
    virtual bool IsInited() const = 0;
    virtual void Request(const AdUnit& adUnit) = 0;
    virtual void ShowAd(const AdUnit& adUnit) = 0;
    virtual void ShowAd(const AdUnit& adUnit, AdNotifyPtr adNotify) = 0;
    virtual void CloseAd(const AdUnit& adUnit) = 0;
    virtual void SetNotify(AdType adType, AdNotifyPtr adNotify) = 0;
    virtual void SetAlwayNotify(AdType adType, AdNotifyPtr adNotify) = 0;
    virtual bool IsAdReady(const AdUnit& adUnit) = 0;
    virtual void Log(const std::string& info) = 0;
};

class IPauseGame {
public:
    virtual ~IPauseGame() = default;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
};

// Time scale 0 while paused, 1 after.
class TimeScalePauseGame : public IPauseGame {
public:
    void Pause() override;
    void UnPause() override;
};

}  // namespace tumbla
