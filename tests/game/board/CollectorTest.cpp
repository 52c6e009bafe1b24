// Collectors: a token falling through one turns into the collector's tier,
// lights it and draws a new tier; all five lit tells the day/night cycle.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/CheckWall.h"
#include "game/board/CheckZone.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/SceneData.h"
#include "game/board/TNGameSystem.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using test::BoardTest;

// Starts each test with a running board whose token queue answers a single tier, so a freshly
// drawn tier can be told from one set by hand. Tests either let a token fall through a collector
// under real physics or call the trigger directly with Pass, which needs no frames.
class CollectorTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Queue ids count from 1 and exIdx from 0, so id 6 reads back as 5. It is set before the
        // board is made, since anything drawn earlier would carry the default id 4, tier 3.
        queue->tokenIds = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6};  // tier 5
        MakeBoard();
        Step();
    }
    // Runs the collector's pass for `item` as the physics step would.
    void Pass(CheckWall& wall, GameObject& item) { wall.OnTriggerEnter(item.Handle(), {}); }
    // Made silently, so that dropSoundsStarted counts the converted item and not the one a test
    // puts in.
    GameObject* Make(ItemType type, int index, glm::vec3 pos) {
        return ItemCreatArea::instance->Creat(type, index, DropSound::Silent, pos);
    }
};

TEST_F(CollectorTest, AFallingTokenBecomesTheCollectorsTierAndKeepsItsMotion) {
    // Index 2 also picks the slot in the saved lights and reward tiers that is checked below. The
    // token starts ten units above and has to fall in.
    CheckWall& wall = MakeCollector(2, 3, {0.0f, 10.0f, 0.0f});
    GameObject* token = Make(ItemType::Token, 0, {0.0f, 20.0f, 0.0f});
    ASSERT_TRUE(token);
    Rigidbody* made = nullptr;
    glm::vec3 before{0.0f};
    const float x = token->transform.Position().x;  // the drop line spreads drops a little
    // The conversion is checked first, and the speed is noted only while it has not happened.
    // `before` therefore ends as the token's last speed ahead of the swap.
    ASSERT_TRUE(host->StepUntil(
        [&] {
            if (CountOnBoard(TOKEN3) == 1) return true;
            if (auto* rb = token->GetComponent<Rigidbody>()) before = rb->Velocity();
            return false;
        },
        200));
    for (GameObject* o : ItemsOnBoard())
        if (o->GetComponent<DropWiget>()->dropType == TOKEN3) made = o->GetComponent<Rigidbody>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Owner().tag, "Player");
    EXPECT_EQ(made->Owner().name, "Token3");
    EXPECT_TRUE(made->Constraints() == BodyConstraints::None());
    EXPECT_NEAR(made->Owner().transform.Position().x, x, 0.01f);
    EXPECT_NEAR(made->Owner().transform.Position().y, 10.0f, 1.0f) << "appears where the token was";
    Step();
    // Falling speeds are negative, so "less than" means faster: with -20 before, the new item must
    // be below -18. The tenth leaves room for a small loss in the swap.
    EXPECT_LT(made->Velocity().y, before.y * 0.9f) << "still falling at least as fast";
    EXPECT_FALSE(token->ActiveSelf()) << "the token went back to its pool";
    EXPECT_EQ(CountOnBoard(TOKEN0), 1) << "only the starting tower's";

    EXPECT_TRUE(wall.isLightOn);
    // The collector was made with tier 3; after the pass it holds the newly drawn id 6, which is
    // tier 5.
    EXPECT_EQ(wall.exIdx, 5);
    const SceneData data = SceneData::Load();
    EXPECT_TRUE(data.lights[2]);
    EXPECT_EQ(data.rewardTypes[2], 5);
    EXPECT_EQ(hooks.Count("sounds/lightgain"), 1);
    EXPECT_EQ(ItemCreatArea::dropSoundsStarted, 1) << "the new item drops with sound";

    // A converted item passes the next collector unchanged and leaves it dark.
    CheckWall& lower = MakeCollector(3, 1, {0.0f, 0.0f, 0.0f});
    StepFor(1.0);
    EXPECT_EQ(CountOnBoard(TOKEN3), 1);
    EXPECT_EQ(CountOnBoard(TOKEN1), 1) << "the tower's";
    EXPECT_FALSE(lower.isLightOn);
}

TEST_F(CollectorTest, OnlyTheFifthLightTellsTheDayNightCycle) {
    // No frame runs in this loop: the tokens hang at y 50 and each pass is called by hand, so the
    // count can be read right after each collector.
    for (int i = 0; i < 5; ++i) {
        GameObject* token = Make(ItemType::Token, 0, {0.0f, 50.0f, 0.0f});
        Pass(*collectors[i], *token);
        EXPECT_EQ(hooks.checkLights, i == 4 ? 1 : 0) << "after collector " << i;
    }
    // Passing a lit collector again asks again: the cycle decides what it means.
    Pass(*collectors[0], *Make(ItemType::Token, 0, {0.0f, 50.0f, 0.0f}));
    EXPECT_EQ(hooks.checkLights, 2);
}

TEST_F(CollectorTest, APlayerTaggedItemIsNeverConvertedAgain) {
    GameObject* token = Make(ItemType::Token, 4, {0.0f, 50.0f, 0.0f});
    // The tag a converted item gets, as the first test checks, set by hand here. It alone keeps
    // the collector from acting.
    token->tag = "Player";
    Pass(*collectors[0], *token);
    EXPECT_TRUE(token->ActiveSelf());
    EXPECT_EQ(token->GetComponent<DropWiget>()->dropType, TOKEN4);
    EXPECT_FALSE(collectors[0]->isLightOn);
}

TEST_F(CollectorTest, TheLastCoinThroughACollectorMakesEveryCollectorDrawAgain) {
    queue->coinIds = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2};  // tier 1
    CoinInSceneListener::instance().SetCoinCountInScene(1);  // raised: all draw coin tiers
    for (CheckWall* w : collectors) ASSERT_EQ(w->exIdx, 1);
    // From here the three possible sources differ: a kept tier would be 1, a new coin draw 3 and a
    // token draw 5.
    queue->coinIds = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4};  // tier 3, for the next top-up
    // Empties the coin tiers already queued; leftovers of tier 1 would otherwise be drawn ahead of
    // the new answer.
    UserData::CoinMulQueue()->clear();
    GameObject* coin = Make(ItemType::Coin, 0, {0.0f, 50.0f, 0.0f});
    // Set by hand to a tier no queue gives, so the COIN2 found below can only come from this
    // collector.
    collectors[2]->exIdx = 2;
    Pass(*collectors[2], *coin);
    EXPECT_EQ(CountOnBoard(COIN2), 1);
    EXPECT_EQ(CoinInSceneListener::instance().coinCountInScene(), 0);
    // Back to token tiers for everyone (the coin count ran out).
    for (CheckWall* w : collectors) EXPECT_EQ(w->exIdx, 5) << w->index;
}

TEST_F(CollectorTest, ARewardTierIsNeverNegativeAndIsSavedAtOnce) {
    // Negative tiers are raised to 0 in the field and in the saved data alike, while 6 goes
    // through unchanged. Loading straight after the call, with no frame between, is what proves
    // the immediate save.
    collectors[1]->SetRewardType(-4);
    EXPECT_EQ(collectors[1]->exIdx, 0);
    EXPECT_EQ(SceneData::Load().rewardTypes[1], 0);
    collectors[1]->SetRewardType(6);
    EXPECT_EQ(SceneData::Load().rewardTypes[1], 6);
}

TEST_F(CollectorTest, TheLightChaseEndsWithEveryLightOnAndASecondChaseOnlyFinishes) {
    std::vector<CheckWall*> walls = collectors;
    int finished = 0, second = 0;
    CheckWall::DoLightFlicker(walls, [&] { ++finished; });
    EXPECT_TRUE(CheckWall::IsDoLightFlicker());
    // Starting the chase darkens every light at once, in the components and in the saved data,
    // before any frame runs.
    for (CheckWall* w : walls) EXPECT_FALSE(w->isLightOn);
    for (bool lit : SceneData::Load().lights) EXPECT_FALSE(lit);
    CheckWall::DoLightFlicker(walls, [&] { ++second; });
    EXPECT_EQ(second, 1) << "runs its own finish at once";
    // 1 + 0.15 + 2 x 9 x 0.08 + 0.15 = 2.74 s
    StepFor(2.6);
    EXPECT_EQ(finished, 0);
    StepFor(0.3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(CheckWall::IsDoLightFlicker());
    for (CheckWall* w : walls) EXPECT_TRUE(w->isLightOn);
    for (bool lit : SceneData::Load().lights) EXPECT_TRUE(lit);
    // Longer than a whole chase, so a second one left waiting, or a finish called twice, would
    // show in the counts.
    StepFor(3.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(CollectorTest, TheCollectionZoneFliesItsLightToTheCarAfterTheChase) {
    World& world = host->GetWorld();
    GameObject& car = world.CreateObject("car");
    car.transform.SetPosition({0.0f, -30.0f, 20.0f});
    GameObject& effect = world.CreateObject("effect");
    effect.transform.SetPosition({0.0f, 10.0f, 0.0f});
    // Inactive at the start, so that its turning active later can be put down to the zone.
    effect.SetActive(false);
    auto& zone = world.CreateObject("zone").AddComponent<CheckZone>();
    zone.car = car.Handle();
    zone.effectGo = effect.Handle();
    for (CheckWall* w : collectors) zone.checkWalls.push_back(ComponentRef<CheckWall>::From(w));
    // Gives the new zone a frame of its own before Show is called.
    Step();
    zone.Show();
    // The same 2.74 s chase runs first: the effect must still be hidden at 2.6 s and flying at 2.9
    // s.
    StepFor(2.6);
    EXPECT_FALSE(effect.ActiveSelf());
    StepFor(0.3);
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_TRUE(zone.IsEffectFlying());
    // Allows the flight 485 frames, about 8 s at 60 frames a second, and fails if it is still
    // going then.
    ASSERT_TRUE(host->StepUntil([&] { return !zone.IsEffectFlying(); }, 8 * 60 + 5));
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(effect.transform.Position(), glm::vec3(0.0f, 10.0f, 0.0f)) << "back at its start";
}

}  // namespace
}  // namespace tumbla
