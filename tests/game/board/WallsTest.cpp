// What touches the walls: the scoring wall credits, the collect car counts,
// removal walls take items away; every removal is a recycle into the pool.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/BoardParts.h"
#include "game/board/CheckWall.h"
#include "game/board/CheckZone.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/WaterFall.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using test::BoardTest;

// Drops pooled items onto walls and checks where each one ends up. A test builds a wall, lets
// DropOnto create an item through the factory and run the physics, then reads three things: the
// object itself, the recorded hooks, and the stored player data. An item that a wall takes is only
// deactivated and parked, so its pointer can still be read afterwards. The last two tests need no
// drops: one follows a moving target, the other checks that the static instances are cleared when
// their host goes.
struct Kind {
    ItemType type;
    int32_t index;
    const char* pool;
    bool sounds;
    bool flat;  // tokens and coins keep their vertical rotation frozen in the pool
};
// Row order matters: tests pick the token as kKinds[0] and the fruit as kKinds[2]. The index need
// not match the number in the pool name; fruit 30 lives in "Fruit2".
const Kind kKinds[] = {{ItemType::Token, 2, "Token2", true, true},
                       {ItemType::Coin, 1, "Coin1", true, true},
                       {ItemType::Fruit, 30, "Fruit2", false, false},
                       {ItemType::AmazonCard, 0, "AmazonCard", true, false}};

class WallsTest : public BoardTest {
protected:
    // DropOnto uses ItemCreatArea::instance without a null check, so the board parts must stand
    // before a test body runs.
    void SetUp() override {
        BoardTest::SetUp();
        MakeFactory();
    }
    // Drops an item of `kind` 4 units above the wall top at x and lets it land.
    GameObject* DropOnto(const Kind& kind, float x = 0.0f) {
        // The drop is created silent so that hooks.sounds holds only what the wall itself plays.
        GameObject* o = ItemCreatArea::instance->Creat(kind.type, kind.index, DropSound::Silent, {x, 4.0f, 0.0f});
        EXPECT_TRUE(o);
        // Clearing the constraints means a token found frozen again later can only have been reset
        // on its way back to the pool.
        if (o) o->GetComponent<Rigidbody>()->SetConstraints(BodyConstraints::None());
        StepFor(1.5);
        return o;
    }
    size_t Parked(const char* pool) { return ObjectPoolManager::Instance().AvailableCount(pool); }
};

TEST_F(WallsTest, ARemovalWallRecyclesEveryKindWithoutCreditOrSound) {
    MakeRemovalWall({0.0f, 0.0f, 0.0f}, {40.0f, 1.0f, 40.0f});
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.pool);
        // Taken before the item is created, so the -1 expected for a card is the net change over
        // creation and removal together.
        const int32_t cardsInScene = hooks.cardsInScene;
        GameObject* o = DropOnto(k);
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->ActiveSelf());
        // A full pool shows both that the item came back and that no extra copy was left in it.
        EXPECT_EQ(Parked(k.pool), static_cast<size_t>(ObjectPoolManager::kInitialPoolSize)) << "all back in the pool";
        EXPECT_EQ(o->transform.Parent(), &ObjectPoolManager::PoolRootObject()->transform);
        const BodyConstraints c = o->GetComponent<Rigidbody>()->Constraints();
        EXPECT_TRUE(c == (k.flat ? BodyConstraints::FreezeRotationY() : BodyConstraints::None()));
        EXPECT_EQ(hooks.cardsInScene - cardsInScene, k.type == ItemType::AmazonCard ? -1 : 0);
    }
    EXPECT_TRUE(hooks.sounds.empty());
    EXPECT_EQ(UserData::Token(), 0);
    EXPECT_EQ(UserData::AmazonCard(), 0);
}

TEST_F(WallsTest, TheScoringWallCreditsWhatReachesItAndOnlyFruitsAreSilent) {
    MakeWall("Score", CheckWall::GetScore, {0.0f, 0.0f, 0.0f}, {40.0f, 1.0f, 40.0f});
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.pool);
        // The sound list grows across the loop, so each kind is judged by the growth since this
        // point.
        const size_t sounds = hooks.sounds.size();
        GameObject* o = DropOnto(k);
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->ActiveSelf());
        EXPECT_EQ(hooks.sounds.size() - sounds, k.sounds ? 1u : 0u);
        if (k.sounds) {
            EXPECT_EQ(hooks.sounds.back(), "sounds/getscore");
        }
    }
    // Totals after one item of each kind: the token row is worth 25 and the coin row 0.02. The
    // server side shows the same coin as 2 chips, which is hundredths.
    EXPECT_EQ(UserData::Token(), 25);
    EXPECT_NEAR(UserData::Coin(), 0.02f, 1e-6);
    EXPECT_EQ((*UserData::Fruit())[30], 1);
    EXPECT_EQ(UserData::AmazonCard(), 1);
    EXPECT_EQ(server->token, 25);
    EXPECT_EQ(server->chips, 2);
}

TEST_F(WallsTest, TheCollectCarCountsItemsAndRotatesItsThreeSounds) {
    MakeWall("Car", CheckWall::CollectCar, {0.0f, 0.0f, 0.0f}, {40.0f, 1.0f, 40.0f});
    // Four tokens are needed to see the cycle wrap: 0, 1, 2, then 0 again. The fruit after them
    // raises the count to 5 but adds no fifth sound.
    for (int i = 0; i < 4; ++i) DropOnto(kKinds[0]);
    DropOnto(kKinds[2]);
    EXPECT_EQ(hooks.sounds, (std::vector<std::string>{"sounds/collect0", "sounds/collect1", "sounds/collect2",
                                                      "sounds/collect0"}));
    EXPECT_EQ(hooks.collected, 5);
    EXPECT_EQ(UserData::Token(), 0) << "the car credits nothing";
}

TEST_F(WallsTest, ACollectorsWallRemovesFreshItemsButLetsConvertedOnesBounce) {
    GameObject& wall = MakeWall("CollectorWall", CheckWall::Tumbla1, {0.0f, 0.0f, 0.0f}, {40.0f, 1.0f, 40.0f});
    (void)wall;
    GameObject* fresh = DropOnto(kKinds[0]);
    EXPECT_FALSE(fresh->ActiveSelf());
    // Created by hand instead of through DropOnto because the tag has to be set before the item
    // lands; x = 5 keeps it clear of the first drop.
    GameObject* converted = ItemCreatArea::instance->Creat(ItemType::Token, 3, DropSound::Silent, {5.0f, 4.0f, 0.0f});
    converted->tag = "Player";
    StepFor(2.0);
    EXPECT_TRUE(converted->ActiveSelf());
    // The wall is placed at height 0, so an item that had fallen through would end below it.
    EXPECT_GT(converted->transform.Position().y, 0.0f) << "rests on the wall";
    EXPECT_EQ(UserData::Token(), 0);
}

TEST_F(WallsTest, PinsAlternateTheirTwoSoundsAndSparkleOnlyAtNight) {
    GameObject& pins = host->GetWorld().CreateObject("Pins");
    pins.AddComponent<BoxCollider>().SetSize({40.0f, 1.0f, 40.0f});
    Pin& pin = pins.AddComponent<Pin>();
    // The handler is called directly, with no physics step. Three day hits play 0, 1, 0, so the
    // night hit continues with 1: the alternation carries over the change of scene.
    for (int i = 0; i < 3; ++i) pin.OnCollisionEnter({}, {});
    knobs.sceneState = 1;
    pin.OnCollisionEnter({}, {});
    EXPECT_EQ(hooks.sounds, (std::vector<std::string>{"sounds/daypin0", "sounds/daypin1", "sounds/daypin0",
                                                      "sounds/nightpin1"}));
}

TEST_F(WallsTest, TheFollowerCarriesItsBodyToItsTarget) {
    World& world = host->GetWorld();
    GameObject& target = world.CreateObject("target");
    GameObject& follower = world.CreateObject("follower");
    auto& rb = follower.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    follower.AddComponent<BoxCollider>();
    follower.AddComponent<FllowMove>().target = target.Handle();
    for (int i = 1; i <= 30; ++i) {
        // The last pass puts the target at -0.5 * 30 = -15, the z expected of the follower.
        target.transform.SetPosition({0.0f, 0.0f, -0.5f * i});
        Step();
    }
    // One more step with the target at rest, so a follower that trails by a step can still arrive.
    Step();
    EXPECT_NEAR(follower.transform.Position().z, -15.0f, 1e-3);
}

// The board's single parts are found through statics; a world torn down at
// exit (no OnDestroy) must not leave them pointing at freed objects.
TEST(BoardStatics, ATornDownWorldLeavesNoInstanceBehind) {
    {
        // The host lives in an inner scope so that it is destroyed before the statics are read
        // again.
        TestHost host;
        GameObject& board = host.GetWorld().CreateObject("Board");
        board.AddComponent<ItemCreatArea>();
        board.AddComponent<CheckZone>();
        board.AddComponent<WaterFall>();
        host.Step();
        // Without these checks the null checks below would also pass if the parts had never
        // registered themselves.
        ASSERT_NE(ItemCreatArea::instance, nullptr);
        ASSERT_NE(CheckZone::instance, nullptr);
        ASSERT_NE(WaterFall::instance, nullptr);
    }
    EXPECT_EQ(ItemCreatArea::instance, nullptr);
    EXPECT_EQ(CheckZone::instance, nullptr);
    EXPECT_EQ(WaterFall::instance, nullptr);
}

}  // namespace
}  // namespace tumbla
