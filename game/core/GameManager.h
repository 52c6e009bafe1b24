#pragma once
// The start-up component: the first component of the first scene and the
// entry point of the game. It lives on a root object that survives scene
// loads, so it runs for the whole process, and it hosts every free-standing
// routine of the game (Util::StartCor).
//
// Creation step (Awake; before any other game code):
//   1. registers itself in the DataHub as "GameManager", survives scene loads;
//   2. logging: engine console off, game log level Assert (unless the
//      installed startup says otherwise, as tests do);
//   3. the player store opens and the launch is stamped (IGameStartup::InitConfig);
//   4. the language is chosen and its loading routine made; the routine
//      starts on this object in OnEnable, which the engine runs right after
//      Awake (a routine cannot start on a component not yet enabled);
//   5. the crash reporter is installed.
// Start step: screen settings, GlobalData::country from the account, the
// outside services, the A/B report (hostless task) and the push binding
// (task hosted here) five seconds later, the two remote configurations.
// Frame step (Update): time += dt; TimerManager::OnUpdate(dt); when time
// exceeds one second, time -= 1 and TICKS is raised - at most once a frame.
// Pause and quit write the player file.
//
// The steps reach other subsystems through GameSeams (GameSeams.h).

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/core/GameSeams.h"

namespace tumbla {

class GameManager : public Component {
public:
    static constexpr bool debug = false;
    // Delay of the A/B report and the push binding after the start step.
    static constexpr float kDeferredReportSeconds = 5.0f;

    // Seconds accumulated towards the next TICKS.
    float time = 0.0f;
    // Reserved.
    int32_t statusReqServerTime = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // One frame step with `dt` seconds (Update passes the frame's scaled time).
    void Tick(float dt);

    // "ab_test_" + the lower-case type name without "ab" + "_" + the state:
    // AB_BALLOON in B gives "ab_test__balloon_B".
    static std::string ABTestEventName(ABTestType type, ABTestState state);
    // The deferred reports (public for tests).
    static void InitABTest();
    void ReportPushSubscription();

    // Restores the engine console the creation step switched off (tests).
    static void RestoreLoggingForTests();

private:
    void InitLog();
    void InitLanguage();
    void StartDeferredReports();

    std::optional<Routine> pendingLanguageLoad;  // made in Awake, started in OnEnable
};

}  // namespace tumbla
