/*
 * Exercises the vibration, network-state and quit helpers through callbacks and a flag the tests
 * control. Those hooks are static, so the fixture clears them before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/platform/QuitSignal.h"
#include "game/foundation/UtilApp.h"

namespace tumbla {
namespace {

class UtilAppTest : public ::testing::Test {
protected:
    UtilAppTest() { Util::ResetAppForTests(); }
    ~UtilAppTest() override {
        Util::ResetAppForTests();
        QuitSignal::Reset();
    }
};

TEST_F(UtilAppTest, VibrateBuzzesOnlyWhenThePlayerAllowsIt) {
    int buzzes = 0;
    bool allowed = true;
    // With no callbacks installed this call must simply return; the single expected buzz comes
    // from Vibrate(3), so the count argument does not multiply the calls.
    Util::Vibrate();
    Util::SetVibration([&] { return allowed; }, [&] { ++buzzes; });
    Util::Vibrate(3);
    allowed = false;
    Util::Vibrate();
    EXPECT_EQ(buzzes, 1);
}

TEST_F(UtilAppTest, NetNotAvailableIsTrueWhenAConnectionExists) {
    EXPECT_TRUE(Util::NetNotAvailable()) << "no bridge: connected";
    int state = 0;
    Util::SetNetworkStateSource([&] { return state; });
    EXPECT_FALSE(Util::NetNotAvailable());
    state = 1;
    EXPECT_TRUE(Util::NetNotAvailable());
}

TEST_F(UtilAppTest, ExitAppAsksTheFrameLoopToQuit) {
    QuitSignal::Reset();
    ASSERT_FALSE(QuitSignal::QuitRequested());
    Util::ExitApp();
    EXPECT_TRUE(QuitSignal::QuitRequested());
}

}  // namespace
}  // namespace tumbla
