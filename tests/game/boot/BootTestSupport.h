#pragma once
// A fixture base for tests that boot the whole game headless in their own
// process on the real board scene: the process readied for a boot, the
// launch as a returning player, the wait for the board, and the process put
// back afterwards so the next test can boot again.
//
// A fixture sets `launch`, `seed` and `settleFrames` as it needs (in its
// constructor, or before Boot()), calls Boot() from SetUp() or from each
// test, and ends with StopGame() before resetting its own subsystems, then
// BootedBoardTest::TearDown().

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/AppHost.h"
#include "engine/http/HttpClient.h"
#include "engine/input/InputState.h"
#include "game/boot/BoardLaunch.h"
#include "support/TestSupport.h"

namespace tumbla::test {

class BootedBoardTest : public ::testing::Test {
protected:
    BootedBoardTest();

    // Readies the process: the built assets, the device clock at once (no
    // time sites), fresh settings, resources and launch state, a 540 x 960
    // screen and the engine's random stream seeded with `seed`.
    void SetUp() override;
    // StopGame(), then the environment, settings and resources as before SetUp().
    void TearDown() override;

    // Launches the game with `launch` and steps until the board is ready,
    // giving the scene's loader real time too, then `settleFrames` more
    // frames. The player is a returning one with a stored country, so the
    // login does not wait for the country lookup (a real-time answer a
    // loaded machine may not give in time). Without backend clients the
    // start-up's fetches fail; their error lines are expected. A fatal
    // failure when the board is not up: wrap in ASSERT_NO_FATAL_FAILURE
    // where more steps follow.
    void Boot();
    // Ends the game: the launch's state, the host, then the HTTP client.
    // Safe to call again or without a boot.
    void StopGame();

    static constexpr float kFrame = 1.0f / 60.0f;

    BoardLaunchDef launch;  // quiet: logs kept, no crash reporter, no backend clients
    uint32_t seed = 20261225;
    int settleFrames = 60;  // the board's start and the main screen's open animation

    TempDir data;
    LogCapture logs;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<HttpClient> http;
    InputState input;  // the game's input while booted

private:
    std::optional<std::string> previousAssets;
};

}  // namespace tumbla::test
