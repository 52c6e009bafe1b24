/*
 * Boots the board game inside a test process and undoes the process-wide changes afterwards. Boot
 * passes a host world and an HTTP client to BoardLaunch, then steps frames until the phase reads
 * Ready. Environment variables, settings and launch state are global, so SetUp and TearDown
 * bracket each boot.
 */
#include "boot/BootTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/Template.h"
#include "engine/graphics/Screen.h"
#include "engine/settings/Settings.h"
#include "game/board/TNGameSystem.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"

namespace tumbla::test {

BootedBoardTest::BootedBoardTest() {
    launch.boot.silenceLogs = false;
    launch.boot.installCrashReporter = false;
    launch.backendClients = false;
}

void BootedBoardTest::SetUp() {
    // Filled only if the variable was set; left empty, it tells TearDown to unset the variable
    // instead of restoring it.
    if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
    setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 1);
    setenv("TUMBLA_NETTIME_SITES", "[]", 1);  // the device clock: nothing leaves the machine
    Settings::ResetGlobal();
    Resources::ResetForTests();
    BoardLaunch::ResetForTests();
    Screen::SetSize({540.0f, 960.0f});
    EngineRandom::InitState(seed);
}

void BootedBoardTest::TearDown() {
    StopGame();
    unsetenv("TUMBLA_NETTIME_SITES");
    Settings::ResetGlobal();
    if (previousAssets) setenv("TUMBLA_ASSET_DIR", previousAssets->c_str(), 1);
    else unsetenv("TUMBLA_ASSET_DIR");
    Resources::ResetForTests();
}

void BootedBoardTest::Boot() {
    if (!launch.backendClients) {
        logs.Expect("/config/ad.json"), logs.Expect("fetch reward id failed");  // no configuration host here
        logs.Expect("Response Error");                                          // nor a maker backend
        logs.Expect("af_id is empty");  // the returning player's country refresh, with no attribution id
    }
    host = std::make_unique<TestHost>();
    http = std::make_unique<HttpClient>();
    // Input now points at a fixture member, so StopGame has to reset it before the fixture goes.
    Input::SetSource(&input);
    ASSERT_TRUE(BoardLaunch::Start(host->GetWorld(), *http, launch));
    // Works on a copy of the stored account, or on an empty one when there is none, and then puts
    // that in place.
    auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
    account->country = "US";
    UserData::SetAccountInfo(account);
    ASSERT_TRUE(host->StepUntil(
        [] {
            // The scene loads off the frame loop.
            if (BoardLaunch::CurrentPhase() == BoardLaunch::Phase::Ready) return true;
            // Gives the loader real time: 6000 steps are 100 game seconds but would pass almost at
            // once without the sleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        },
        6000, kFrame))
        << "the launch stopped at " << BoardLaunch::PhaseName(BoardLaunch::CurrentPhase());
    host->StepFrames(settleFrames, kFrame);
    ASSERT_NE(TNGameSystem::Instance, nullptr) << "the board scene has no game system";
}

void BootedBoardTest::StopGame() {
    Input::ResetForTests();
    // The launch was started with the host's world and the client, so its state goes before either
    // is freed.
    BoardLaunch::ResetForTests();
    host.reset();
    http.reset();
}

}  // namespace tumbla::test
