#pragma once
// What the start-up component calls into. Each seam has a harmless default
// (it does nothing, or answers "nothing set"), so the core runs alone in
// tests; GameBoot installs the game's own implementations, and later
// subsystems replace the defaults they own (the A/B groups, analytics, the
// remote backend, the language loader). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace tumbla {

class GameManager;

// The A/B tests and their groups. Numbers are stored and sent as numbers.
enum class ABTestType : int16_t { AB_PHYSICAL_AD_LIMIT = 2, AB_BALLOON = 3 };
enum class ABTestState : int16_t { Random = 0, A, B, C, D, E, F, G, H, I, J };

std::string_view ABTestTypeName(ABTestType type);
std::string_view ABTestStateName(ABTestState state);

// The player's group of each A/B test (the remote configuration).
class IABTestInfo {
public:
    virtual ~IABTestInfo() = default;
    virtual ABTestState GetABTestState(ABTestType /*type*/) { return ABTestState::Random; }
};

// Analytics events.
class IAnalyticsEvents {
public:
    virtual ~IAnalyticsEvents() = default;
    virtual void LogEvent(const std::string& /*eventName*/) {}
};

// The maker backend's reports.
class ITarnAnalytics {
public:
    virtual ~ITarnAnalytics() = default;
    virtual void ABTestTag(ABTestType /*testNo*/, const std::string& /*testName*/, const std::string& /*testGroup*/,
                           const std::string& /*testGroupName*/) {}
};

// The remote game backend.
class ICashServerHelper {
public:
    virtual ~ICashServerHelper() = default;
    // Binds the push subscriber id to the player; the answer is ignored.
    virtual void BindOneSignal(const std::string& /*userId*/) {}
};

// The localization start-up: the language is chosen, then its file loads
// in a routine on the start-up component; when it has loaded, the loader
// opens the login panel.
class ILanguageStartup {
public:
    virtual ~ILanguageStartup() = default;
    virtual void InitLanguage() {}
    virtual Routine LoadLanguageConfig();
};

// The push service's permission and subscription state.
struct PushSubscriptionState {
    std::string json;    // its JSON form, for the log
    std::string userId;  // the subscriber id, "" when not subscribed
};

// The start-up steps that reach the player store, the platform and the
// outside services.
class IGameStartup {
public:
    virtual ~IGameStartup() = default;
    // Creation step.
    virtual bool SilenceLogs() { return true; }  // the release behaviour
    virtual void InitConfig() {}                  // the player store is open after this
    virtual void InitCrashReporter() {}
    // Start step.
    virtual void SetupScreen() {}
    virtual std::string AccountCountry() { return ""; }
    // Attribution, social login, push and the app-services check.
    virtual void StartServices(GameManager& /*host*/) {}
    virtual void FetchConfigs() {}
    // Five seconds after the start step.
    virtual std::string PushServiceName() { return "Push"; }
    virtual PushSubscriptionState GetPushSubscriptionState() { return {}; }
    // Pause and quit: write the player file.
    virtual void SavePlayerState() {}
};

struct GameSeams {
    std::shared_ptr<IGameStartup> startup;
    std::shared_ptr<ILanguageStartup> language;
    std::shared_ptr<IABTestInfo> abTestInfo;
    std::shared_ptr<IAnalyticsEvents> analytics;
    std::shared_ptr<ITarnAnalytics> tarnAnalytics;
    std::shared_ptr<ICashServerHelper> cashServer;

    // The installed seams; empty pointers read as the defaults.
    static GameSeams& Current();
    static IGameStartup& Startup();
    static ILanguageStartup& Language();
    static IABTestInfo& ABTestInfo();
    static IAnalyticsEvents& Analytics();
    static ITarnAnalytics& TarnAnalytics();
    static ICashServerHelper& CashServer();
    static void ResetForTests() { Current() = GameSeams{}; }
};

}  // namespace tumbla
