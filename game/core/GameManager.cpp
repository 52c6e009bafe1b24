/*
 * Brings the game up and then drives it frame by frame. Awake prepares the clock source, logging,
 * configuration and language; OnEnable starts the language routine that Awake could only create;
 * Start launches the services and schedules two delayed reports. After that Update feeds the frame
 * time to the timers and raises TICKS, and pausing or quitting saves the player state. Outside
 * subsystems are reached through GameSeams, so their implementations can be swapped.
 */
#include "game/core/GameManager.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/core/DataHub.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/GlobalData.h"
#include "game/core/TaskHelper.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

std::string LowerName(ABTestType type) {
    std::string name(ABTestTypeName(type));
    // The parameter is unsigned because `std::tolower` is undefined for negative character values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// The engine console as it was before the creation step silenced it (the
// log file still gets its lines).
std::optional<EngineLog::Sink>& SavedSink() {
    static std::optional<EngineLog::Sink> sink;
    return sink;
}

}  // namespace

void GameManager::Awake() {
    DataHub::Register<GameManager>(this);
    Owner().GetWorld().DontDestroyOnLoad(Owner());
    // Game time for the store's save throttle and other readers of GameClock.
    GameClock::SetGameTimeSource([] { return Time::GameTime(); });
    // Runs before the configuration, language and crash reporter steps, so that the log settings
    // already apply to them.
    InitLog();
    GameSeams::Startup().InitConfig();
    InitLanguage();
    GameSeams::Startup().InitCrashReporter();
}

void GameManager::InitLog() {
    if (!GameSeams::Startup().SilenceLogs()) return;
    // Swaps the sink once. Doing it again would save the file-only sink over the original console,
    // and RestoreLoggingForTests could no longer bring the console back.
    if (!SavedSink()) SavedSink() = EngineLog::SetSink(Log2Android::FileOnlySink(false));
    Log::logLevel = Log::LogLevel::Assert;
}

void GameManager::RestoreLoggingForTests() {
    if (SavedSink()) {
        EngineLog::SetSink(*SavedSink());
        // Clearing the saved sink lets a later InitLog silence the console again.
        SavedSink().reset();
    }
    Log::logLevel = Log::LogLevel::Verbose;
}

void GameManager::InitLanguage() {
    ILanguageStartup& language = GameSeams::Language();
    language.InitLanguage();
    // Routines start once the component is enabled, which the engine does
    // right after Awake; OnEnable starts this one.
    pendingLanguageLoad = language.LoadLanguageConfig();
}

void GameManager::OnEnable() {
    // OnEnable also runs when the component is enabled again later; by then nothing is pending, so
    // the language load starts once per Awake.
    if (!pendingLanguageLoad) return;
    Routine load = std::move(*pendingLanguageLoad);
    // A moved-from optional still counts as holding a value, so it has to be cleared explicitly.
    // This happens before the start, so the routine cannot find itself pending.
    pendingLanguageLoad.reset();
    StartRoutine(std::move(load));
}

void GameManager::Start() {
    IGameStartup& startup = GameSeams::Startup();
    startup.SetupScreen();
    GlobalData::country = startup.AccountCountry();
    startup.StartServices(*this);
    StartDeferredReports();
    startup.FetchConfigs();
}

void GameManager::StartDeferredReports() {
    // The push binding runs on this object; the A/B report on the executor.
    if (auto push = TaskHelper::Create<CoroutineTask>()) {
        // The callback captures `this`, which is why this task is hosted on the component; the A/B
        // task below captures nothing and needs no host.
        push->SetBehaviour(this)
            .Name("GameManager_push_binding")
            .Delay(kDeferredReportSeconds)
            .Do([this] { ReportPushSubscription(); })
            .Execute();
    }
    if (auto ab = TaskHelper::Create<CoroutineTask>()) {
        ab->Name("GameManager_ab_report").Delay(kDeferredReportSeconds).Do([] { InitABTest(); }).Execute();
    }
}

void GameManager::ReportPushSubscription() {
    IGameStartup& startup = GameSeams::Startup();
    const PushSubscriptionState state = startup.GetPushSubscriptionState();
    Log::I(TypeOf<GameManager>(), "[{0}] {1}", startup.PushServiceName(), state.json);
    // An empty id means there is no subscription to bind yet, so nothing is sent.
    if (!state.userId.empty()) GameSeams::CashServer().BindOneSignal(state.userId);
}

std::string GameManager::ABTestEventName(ABTestType type, ABTestState state) {
    const std::string name = LowerName(type);
    std::string stripped;
    for (size_t i = 0; i < name.size();) {
        // Removes "ab" wherever it occurs, not just at the front, and keeps the underscore after
        // it, hence the double underscore in the event name. At the last character `compare` looks
        // at what remains, so it does not read past the end.
        if (name.compare(i, 2, "ab") == 0) {
            i += 2;
        } else {
            stripped += name[i++];
        }
    }
    return "ab_test_" + stripped + "_" + std::string(ABTestStateName(state));
}

void GameManager::InitABTest() {
    for (ABTestType type : {ABTestType::AB_PHYSICAL_AD_LIMIT, ABTestType::AB_BALLOON}) {
        const std::string name = LowerName(type);
        const ABTestState state = GameSeams::ABTestInfo().GetABTestState(type);
        const std::string stateName(ABTestStateName(state));
        GameSeams::Analytics().LogEvent(ABTestEventName(type, state));
        GameSeams::TarnAnalytics().ABTestTag(type, name, stateName, stateName);
    }
}

void GameManager::Update() {
    Tick(Time::DeltaTime());
}

void GameManager::Tick(float dt) {
    time += dt;
    TimerManager::OnUpdate(dt);
    // The comparison is strict: a sum of exactly 1.0 waits for the next frame.
    if (time > 1.0f) {
        // Subtracting keeps the remainder, so the ticks do not drift: 0.75 + 0.5 gives 1.25,
        // raises TICKS and leaves 0.25. After a 3-second frame from 0, 2.0 is left, and the
        // following frames raise one tick each until it is used up.
        time -= 1.0f;
        EventCenter::PostDispatchEvent(EventID::TICKS);
    }
}

void GameManager::OnApplicationPause(bool paused) {
    // Saves when pausing; resuming calls this with false and does nothing.
    if (paused) GameSeams::Startup().SavePlayerState();
}

void GameManager::OnApplicationQuit() {
    GameSeams::Startup().SavePlayerState();
}

}  // namespace tumbla
