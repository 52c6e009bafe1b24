#pragma once
// The maker network's plug-in facade. The plug-in (ITarnAdsNative) loads
// rewarded videos by itself and reports through the six operations of the
// "TarnAdsManager" object, each of which raises the event of the same name.
// The plug-in may call them from any thread; the events' subscribers (the
// reward listener) hand them to Loom.
//
// On this platform the plug-in is TarnAdsNativeStandIn, over the in-game
// stand-in network; the ads' start-up installs its factory. It pauses the
// game (the `pauseGame` handed to Init) while its video covers the screen.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"
#include "game/ads/AdBridge.h"

namespace tumbla {

class StandInAdNetwork;
class World;

class ITarnAdsNative {
public:
    virtual ~ITarnAdsNative() = default;
    virtual void Init(const std::string& appKey, const std::string& appSecret, bool debug) = 0;
    virtual bool IsRewardAdReady() = 0;
    virtual void ShowRewardAd() = 0;
    // True when the plug-in holds a ready video worth more than the
    // mediation's current one for that unit.
    virtual bool HasHigherEcpmAdCompareMopub(const std::string& mopubAdunit) = 0;
};

class TarnAdsManager : public Component {
public:
    static constexpr const char* kObjectName = "TarnAdsManager";
    using NativeFactory = std::function<std::unique_ptr<ITarnAdsNative>()>;

    static inline std::unique_ptr<ITarnAdsNative> adsNative;
    static inline std::shared_ptr<IPauseGame> pauseGame;
    static inline UiEvent<> onRewardAdLoaded;
    static inline UiEvent<> onRewardAdLoadFailed;
    static inline UiEvent<> onRewardAdShow;
    static inline UiEvent<> onRewardAdClose;
    static inline UiEvent<> onRewardAdClick;
    static inline UiEvent<> onRewardAdCompleted;

    // Makes the "TarnAdsManager" object on the current World, creates the
    // plug-in through the installed factory and starts it.
    static void Init(const std::string& appKey, const std::string& appSecret, bool debug,
                     std::shared_ptr<IPauseGame> pauseGame);
    static bool IsRewardAdReady();
    static void ShowRewardAd();
    static bool HasHigherEcpmAdCompareMopub(const std::string& mopubAdunit);
    static TarnAdsManager* Instance();

    static void SetNativeFactory(NativeFactory factory);
    static void ResetForTests();

    // Called by the plug-in (any thread).
    void OnRewardAdLoaded() { onRewardAdLoaded.Invoke(); }
    void OnRewardAdLoadFailed() { onRewardAdLoadFailed.Invoke(); }
    void OnRewardAdShow() { onRewardAdShow.Invoke(); }
    void OnRewardAdClose() { onRewardAdClose.Invoke(); }
    void OnRewardAdClick() { onRewardAdClick.Invoke(); }
    void OnRewardAdCompleted() { onRewardAdCompleted.Invoke(); }

    void Awake() override;
    void OnDestroy() override;
};

// The plug-in on this platform: the stand-in network with the maker's
// settings. `mediationBid` is what the mediation's current video is worth
// (the bid comparison of HasHigherEcpmAdCompareMopub).
class TarnAdsNativeStandIn final : public ITarnAdsNative {
public:
    TarnAdsNativeStandIn(std::shared_ptr<StandInAdNetwork> network, double mediationBid);
    ~TarnAdsNativeStandIn() override;

    // Refuses (an error line naming no value) an app key that is not 8
    // letters and digits or a secret that is not 16.
    void Init(const std::string& appKey, const std::string& appSecret, bool debug) override;
    bool IsRewardAdReady() override;
    void ShowRewardAd() override;
    bool HasHigherEcpmAdCompareMopub(const std::string& mopubAdunit) override;

    static bool IsWellFormed(const std::string& text, size_t length);
    const std::shared_ptr<StandInAdNetwork>& Network() const { return network; }

private:
    std::shared_ptr<StandInAdNetwork> network;
    double mediationBid;
};

}  // namespace tumbla
