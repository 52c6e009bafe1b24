// Tap handling: a held pointer drops a token every 0.3 s at the pointer's x,
// paid with energy; no energy opens a refill panel instead.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/SceneCamera.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using test::BoardTest;

constexpr glm::vec2 kScreenCentre{270.0f, 480.0f};

// Runs a real board and counts its drops by the sounds they start. Most tests hold the pointer and
// let frames pass, so the 0.3 s rhythm applies; others call Spwan or DropPoint directly and step
// no frames.
class DropTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        MakeBoard();
        Step();  // start: places the starting tower (one TOKEN0, one TOKEN1, one COIN0)
        // Read after the first Step, once the tower stands; its TOKEN0 would otherwise be taken
        // for a drop.
        startTokens = CountOnBoard(TOKEN0);
    }
    // The starting tower adds nothing to this counter, so it begins at 0 in each test.
    int Drops() const { return ItemCreatArea::dropSoundsStarted; }
    int startTokens = 0;
};

TEST_F(DropTest, HoldingThePointerDropsOneTokenEveryThreeTenthsOfASecondAndEachCostsOneEnergy) {
    // Far more than the ten drops that fit into 3 s, so the hold can't end for lack of energy.
    UserData::PhysicalAdd(0, 30);
    HoldPointer(kScreenCentre);
    StepFor(3.0);
    // Drops at 0, 0.3, ... 2.7 s; a frame of rounding may push the last one out.
    EXPECT_GE(Drops(), 9);
    EXPECT_LE(Drops(), 10);
    // Compared with the counted drops and not a fixed number, since nine and ten are both
    // accepted: ten drops leave 20.
    EXPECT_EQ(UserData::PhysicalCount(), 30 - Drops());
    EXPECT_EQ(CountOnBoard(TOKEN0) - startTokens, Drops());
    EXPECT_EQ(TNGameSystem::Instance->dropCount, Drops());
    ReleasePointer();
    const int held = Drops();
    // Long enough for three more drops if the release were missed.
    StepFor(1.0);
    EXPECT_EQ(Drops(), held) << "nothing drops once the pointer is up";
}

TEST_F(DropTest, APointerOverTheInterfaceNeverDrops) {
    UserData::PhysicalAdd(0, 30);
    // There is energy to spend, so the interface flag is the one thing holding the drop back. The
    // empty panel list shows the tap is not taken for a refill request either.
    knobs.overUi = true;
    HoldPointer(kScreenCentre);
    StepFor(2.0);
    EXPECT_EQ(Drops(), 0);
    EXPECT_EQ(UserData::PhysicalCount(), 30);
    EXPECT_TRUE(hooks.panels.empty());
}

TEST_F(DropTest, WithoutEnergyATapOpensTheOneRefillPanelTheRulesPickAndCostsNothing) {
    struct Case {
        bool offerwall;
        int32_t videosLeft;
        const char* panel;
    };
    // The offerwall flag picks the pair of panels, and whether videos are left picks within it:
    // with the flag on, 2 videos give UIFreePhysicalPanel and 0 give UICountOfferwallPanel.
    const Case cases[] = {{true, 2, "UIFreePhysicalPanel"},
                          {true, 0, "UICountOfferwallPanel"},
                          {false, 1, "UIPhysicalPanel"},
                          {false, 0, "UICountPanel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        hooks.panels.clear();
        knobs.offerwall = c.offerwall;
        UserData::SetGetTokenByVideoCount(c.videosLeft);
        HoldPointer(kScreenCentre);
        Step();
        ReleasePointer();
        // Outlasts the 0.3 s between drops, so the next case's tap is not held up by this one, and
        // a second panel opening late would be caught below.
        StepFor(0.5);
        EXPECT_EQ(hooks.panels, std::vector<std::string>{c.panel});
        EXPECT_EQ(Drops(), 0);
        EXPECT_EQ(UserData::PhysicalCount(), 0);
    }
}

TEST_F(DropTest, DuringFreeTimeDropsGoOnWithoutEnergyAndCostNothing) {
    // Two energy could pay for two drops at most, so four or more within 1.5 s must have been
    // free.
    UserData::PhysicalAdd(0, 2);
    knobs.freeTime = true;
    HoldPointer(kScreenCentre);
    StepFor(1.5);
    EXPECT_GE(Drops(), 4);
    EXPECT_EQ(UserData::PhysicalCount(), 2);
    EXPECT_TRUE(hooks.panels.empty());
}

TEST_F(DropTest, TheBalloonDropsCoinsUnlessTheServerIsLimited) {
    struct Case {
        bool balloon, limited;
        int32_t expected;
    };
    // All four combinations: a coin falls only with the balloon on and the server not limited.
    const Case cases[] = {{false, false, TOKEN0}, {true, false, COIN0}, {true, true, TOKEN0}, {false, true, TOKEN0}};
    UserData::PhysicalAdd(0, 10);
    for (const Case& c : cases) {
        knobs.balloon = c.balloon;
        knobs.limited = c.limited;
        const int tokens = CountOnBoard(TOKEN0), coins = CountOnBoard(COIN0);
        // Called directly, four times with no frame between, so the wait between held drops plays
        // no part.
        TNGameSystem::Instance->Spwan(kScreenCentre);
        EXPECT_EQ(CountOnBoard(TOKEN0) - tokens, c.expected == TOKEN0 ? 1 : 0) << c.balloon << c.limited;
        EXPECT_EQ(CountOnBoard(COIN0) - coins, c.expected == COIN0 ? 1 : 0) << c.balloon << c.limited;
    }
    // Four drops from 10 leave 6, so a balloon coin costs one energy just like a token.
    EXPECT_EQ(UserData::PhysicalCount(), 6);
}

TEST_F(DropTest, TheDropPointFollowsThePointerAndIsClampedToTheChute) {
    GameObject& camera = host->GetWorld().CreateObject("Camera");
    camera.tag = "MainCamera";
    camera.transform.SetPosition({0.0f, 20.0f, 100.0f});
    camera.AddComponent<SceneCamera>();
    TNGameSystem& board = *TNGameSystem::Instance;
    board.factor = 100.0f;  // at 100 units the view is far wider than the chute's 40
    const glm::vec3 centre = board.DropPoint(kScreenCentre);
    EXPECT_NEAR(centre.x, 0.0f, 0.1f);
    EXPECT_EQ(centre.y, 20.0f);
    EXPECT_EQ(centre.z, 0.0f);
    const float left = board.DropPoint({0.0f, 480.0f}).x;
    const float right = board.DropPoint({540.0f, 480.0f}).x;
    // Taking the smaller and the larger leaves open which screen edge lands on which side; it
    // matters only that both ends stop exactly at the limits.
    EXPECT_EQ(std::min(left, right), -20.0f);
    EXPECT_EQ(std::max(left, right), 20.0f);
    // 30 pixels off the centre must land strictly between the middle and the limit, which shows
    // the pointer is followed and not just snapped to three places.
    const float inside = board.DropPoint({300.0f, 480.0f}).x;
    EXPECT_GT(std::abs(inside), 0.5f);
    EXPECT_LT(std::abs(inside), 20.0f);

    // One energy for the one Spwan below, whose stored position must match the clamped DropPoint.
    UserData::PhysicalAdd(0, 1);
    board.Spwan({540.0f, 480.0f});
    EXPECT_EQ(board.spwanPos.x, right);
}

}  // namespace
}  // namespace tumbla
