#pragma once
// The game's own start-up steps behind IGameStartup (GameSeams.h): the
// player store, the crash reporter and the outside services, on their
// stand-ins. GameBoot installs one; GameManager calls it.
//
// InitConfig opens the player store, stamps the launch (TICKS), counts it in
// CounterInfo.launchTimes and records the build's version (VersionInfo) -
// once per process. SavePlayerState is the throttled save on pause and quit.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/core/GameSeams.h"
#include "game/state/OsDeviceInfo.h"
#include "services/sdk/AppServices.h"
#include "services/sdk/Attribution.h"
#include "services/sdk/PushService.h"
#include "services/sdk/SocialLogin.h"

namespace tumbla {

class World;

struct GameStartupDef {
    std::string versionName;
    int32_t versionCode = 0;
    // Release: engine console off, game log level Assert.
    bool silenceLogs = true;
    // The crash reporter replaces the process's fatal-signal handlers.
    bool installCrashReporter = true;
    // The window's share of the screen setup (no sleep, portrait, no vsync,
    // 60 frames a second); empty when headless.
    std::function<void()> setupScreen;
};

class GameStartup final : public IGameStartup {
public:
    // Name of the scene object that receives the attribution callbacks.
    static constexpr const char* kAttributionCallbackObject = "AttributionCallbacks";
    static constexpr const char* kConversionLogTag = "AFInitedLog";

    // Callbacks of the stand-ins go through `world`'s main-thread queue;
    // `world` must outlive this object.
    GameStartup(World& world, GameStartupDef def);
    // Uninstalls the social SDK from the account panels' login.
    ~GameStartup() override;

    bool SilenceLogs() override { return def.silenceLogs; }
    void InitConfig() override;
    void InitCrashReporter() override;
    void SetupScreen() override;
    std::string AccountCountry() override;
    void StartServices(GameManager& host) override;
    void FetchConfigs() override;
    std::string PushServiceName() override { return PushStandIn::kServiceName; }
    PushSubscriptionState GetPushSubscriptionState() override;
    void SavePlayerState() override;

    // The attribution conversion data: any JSON object clears isOrganic.
    static void OnDidReceiveConversionData(const std::string& text);

    IAttributionSdk& Attribution() { return *attribution; }
    IPushSdk& Push() { return *push; }
    ISocialSdk& Social() { return *social; }
    IAppServices& AppServices() { return *appServices; }
    // What Account::Refresh reads (the backend client calls it before its login).
    IDeviceInfo& DeviceInfo() { return *deviceInfo; }

private:
    void StartAttribution();
    void StartSocial();
    void StartPush();
    void CheckAppServices();

    World& world;
    GameStartupDef def;
    std::unique_ptr<IAttributionSdk> attribution;
    std::unique_ptr<ISocialSdk> social;
    std::unique_ptr<IPushSdk> push;
    std::unique_ptr<IAppServices> appServices;
    std::unique_ptr<OsDeviceInfo> deviceInfo;
    bool configOpened = false;
};

}  // namespace tumbla
