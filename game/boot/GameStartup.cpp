/*
 * Carries out the start-up steps that GameManager asks for: opening the player store, installing
 * the crash reporter, starting the outside services and saving. The constructor creates the
 * service objects without starting them; StartServices later starts attribution, social and push
 * and checks the app services. InitConfig has to come before the steps that read or change
 * UserData, such as the account's country or the conversion data.
 */
#include "game/boot/GameStartup.h"

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/settings/Settings.h"
#include "game/account/FBUtil.h"
#include "game/ads/OfferwallManager.h"
#include "game/core/AppConst.h"
#include "game/core/GameManager.h"
#include "game/foundation/Log.h"
#include "game/remoteconfig/OnlineGameConfig.h"
#include "game/state/UserData.h"
#include "game/state/VersionInfo.h"
#include "services/sdk/CrashReporter.h"

namespace tumbla {

GameStartup::GameStartup(World& world, GameStartupDef def) : world(world), def(std::move(def)) {
    // Service callbacks are queued to the World's main thread, so they may touch game state
    // without locks. The lambda refers to the World itself, which therefore has to live longer.
    MainThreadPost post = [&world](std::function<void()> fn) { world.MainQueue().Enqueue(std::move(fn)); };
    attribution = std::make_unique<AttributionStandIn>(post);
    social = std::make_unique<SocialStandIn>(post);
    FBUtil::UseSdk(social.get());
    push = std::make_unique<PushStandIn>(post);
    appServices = std::make_unique<AppServicesStandIn>();
    // Asks for the attribution id when it is needed. The member is declared after attribution and
    // so is destroyed before it.
    deviceInfo = std::make_unique<OsDeviceInfo>(post, [this] { return attribution->GetAttributionId(); });
}

GameStartup::~GameStartup() {
    // Cleared only if it is still ours, so that an SDK set by a later start-up stays in use.
    if (FBUtil::Sdk() == social.get()) FBUtil::UseSdk(nullptr);
}

void GameStartup::InitConfig() {
    // A second call would count the launch twice.
    if (configOpened) {
        Log::W("GameStartup", "the player store is already open; InitConfig ignored");
        return;
    }
    configOpened = true;
    UserData::Open();
    UserData::CountLaunch();
    UserData::VersionInfo()->Refresh(def.versionName, def.versionCode);
}

void GameStartup::InitCrashReporter() {
    if (!def.installCrashReporter) return;
    CrashReporter::Install(Settings::Global().GetString("sdk.crashAppId"));
}

void GameStartup::SetupScreen() {
    if (def.setupScreen) def.setupScreen();
}

std::string GameStartup::AccountCountry() {
    return UserData::AccountInfo()->country;
}

void GameStartup::StartServices(GameManager& /*host*/) {
    StartAttribution();
    StartSocial();
    StartPush();
    CheckAppServices();
}

void GameStartup::StartAttribution() {
    GameObject& callbacks = world.CreateObject(kAttributionCallbackObject);
    world.DontDestroyOnLoad(callbacks);
    // The handler is set before InitSdk and GetConversionData, so an answer cannot arrive without
    // a receiver.
    attribution->SetConversionDataHandler([](const std::string& text) { OnDidReceiveConversionData(text); });
    attribution->SetIsDebug(false);
    const std::string devKey = Settings::Global().GetString("sdk.attributionDevKey");
    attribution->SetAppId(std::string(AppConst::AppName));
    attribution->InitSdk(devKey, kAttributionCallbackObject);
    attribution->GetConversionData();
}

void GameStartup::OnDidReceiveConversionData(const std::string& text) {
    Log::I(kConversionLogTag, "config:{0}", text);
    // Parsing without exceptions: "abc" comes back as discarded and "[1]" is valid but no object,
    // so both are logged and change nothing. "{}" is enough to clear isOrganic.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::E(kConversionLogTag, "Convert string to json failse: {0}",
               parsed.is_discarded() ? std::string("not valid JSON") : std::string("not a JSON object"));
        return;
    }
    UserData::AccountInfo()->isOrganic = false;
}

void GameStartup::StartSocial() {
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    // Activation waits for the end of the initialization; an SDK that is ready already is
    // activated directly above.
    social->Init([this] { social->ActivateApp(); });
}

void GameStartup::StartPush() {
    push->StartInit(Settings::Global().GetString("sdk.pushAppId"), [](const nlohmann::json&) {});
    push->SetInFocusDisplaying(PushDisplay::Notification);
    push->AddSubscriptionObserver([this](const PushSubscriptionStatus&, const PushSubscriptionStatus& to) {
        if (to.subscribed) push->GetTags([](const nlohmann::json&) {});
    });
}

void GameStartup::CheckAppServices() {
    // May complete on a worker thread: only a log line there.
    appServices->CheckAndFixDependenciesAsync([](DependencyStatus status) {
        if (status != DependencyStatus::Available) {
            Log::E("GameStartup", "Could not resolve all app-services dependencies: {0}",
                   std::string(DependencyStatusName(status)));
        }
    });
}

void GameStartup::FetchConfigs() {
    OfferwallManager::FetchConfig(3);
    OnlineGameConfig::FetchConfig(3);
}

PushSubscriptionState GameStartup::GetPushSubscriptionState() {
    // Text and user id are taken from one status, so they agree with each other.
    const PushSubscriptionStatus status = push->GetPermissionSubscriptionState();
    return {status.ToJson().dump(), status.userId};
}

void GameStartup::SavePlayerState() {
    UserData::SaveData();
}

}  // namespace tumbla
