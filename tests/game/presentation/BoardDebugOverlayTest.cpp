/*
 * Tests the text strip that shows balances, energy and short notices over the board. The tests
 * change UserData or call ShowNotice, step the host, and then search the overlay's text, because a
 * change appears only once a frame has run.
 */
#include "game/presentation/BoardDebugOverlay.h"

#include <gtest/gtest.h>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

class BoardDebugOverlayTest : public ::testing::Test {
protected:
    // The reset runs here as well as in TearDown, so the test starts clean whatever ran before it.
    // Energy is filled to 40 before the overlay is created, and the first step lets it write its
    // text.
    void SetUp() override {
        Reset();
        UserData::Open();
        UserData::PhysicalAdd(0, 40);
        overlay = &BoardDebugOverlay::Create(host.GetWorld(), {});
        host.Step();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        UserData::ResetForTests();
        ConfigSystem::ResetForTests();
        TimerManager::ResetForTests();
        EventCenter::ResetForTests();
        GameClock::ResetForTests();
    }
    bool Shows(const std::string& fragment) const { return overlay->Text().find(fragment) != std::string::npos; }

    test::TempDir dir;
    TestHost host;
    // Points to the component created in the host's world and is usable only as long as that
    // component exists.
    BoardDebugOverlay* overlay = nullptr;
};

TEST_F(BoardDebugOverlayTest, BalanceAndEnergyEventsRefreshTheStripAtTheNextFrame) {
    EXPECT_TRUE(Shows("Tokens 0")) << overlay->Text();
    EXPECT_TRUE(Shows("Energy 40/40")) << overlay->Text();
    EXPECT_FALSE(Shows("+1 in")) << "no countdown at full energy";
    // Three separate changes are made before one step, so a single refresh has to pick them all
    // up. Using one energy takes 40 to 39, which starts the refill countdown at 5:00.
    UserData::AddToken(25);
    UserData::AddCoin(0.05f);
    UserData::PhysicalConsume();
    host.Step();
    EXPECT_TRUE(Shows("Tokens 25")) << overlay->Text();
    EXPECT_TRUE(Shows("Dollars 0.05")) << overlay->Text();
    EXPECT_TRUE(Shows("Energy 39/40")) << overlay->Text();
    EXPECT_TRUE(Shows("+1 in 5:00")) << "the refill clock starts below 40: " << overlay->Text();
    host.StepFor(1.0);
    EXPECT_TRUE(Shows("+1 in 4:59")) << overlay->Text();
}

TEST_F(BoardDebugOverlayTest, ANoticeShowsForItsSecondsAndTheStripTakesNoPointer) {
    ASSERT_EQ(BoardDebugOverlay::Instance(), overlay);
    overlay->ShowNotice("UIPhysicalPanel (panels come later)", 1.0f);
    host.Step();
    EXPECT_TRUE(Shows("UIPhysicalPanel")) << overlay->Text();
    // 1.1 s is just past the notice's 1.0 s.
    host.StepFor(1.1);
    EXPECT_FALSE(Shows("UIPhysicalPanel")) << overlay->Text();
    std::vector<Graphic*> graphics;
    overlay->Owner().GetComponentsInChildren<Graphic>(graphics);
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(graphics.empty());
    for (Graphic* g : graphics) EXPECT_FALSE(g->raycastTarget) << g->Owner().name;
}

}  // namespace
}  // namespace tumbla
