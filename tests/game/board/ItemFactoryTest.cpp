// The item factory: kinds, names, default places, the drop sound and the
// credit of an item that reaches the scoring edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/ScenePhysics.h"
#include "game/board/CheckWall.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using test::BoardTest;

// Checks how items are made, pooled, sounded, shaken and credited on a small test board. Two plain
// tests cover the mapping tables; the others use the BoardTest fixture, where Step and StepFor
// move game time on, hooks and server record what the board asked for, and queue feeds the
// collectors. Items come from Creat or CreatTower and go back through Recycle, and several tests
// count on the pool handing out the same object again. Bodies appear during a step, so the Step
// calls between an action and its check matter.
TEST(DropTypeExtension, MapsEveryKindToItsFamilyAndIndex) {
    struct Case {
        int32_t dropType;
        ItemTypeIndex expected;
    };
    // Fruits start at drop type 14, so 34 is fruit 20. Values outside the known kinds (-1,
    // DropTypeMAX, 1000) fall back to token 0, which a caller cannot tell from a real TOKEN0.
    const Case cases[] = {
        {TOKEN0, {ItemType::Token, 0}},  {TOKEN6, {ItemType::Token, 6}},      {COIN0, {ItemType::Coin, 0}},
        {COIN6, {ItemType::Coin, 6}},    {Fruit0, {ItemType::Fruit, 0}},      {34, {ItemType::Fruit, 20}},
        {Fruit37, {ItemType::Fruit, 37}}, {AmozonCard, {ItemType::AmazonCard, 0}},
        {DropTypeMAX, {ItemType::Token, 0}}, {-1, {ItemType::Token, 0}},     {1000, {ItemType::Token, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(DropTypeExtension::ToItemType(c.dropType), c.expected) << c.dropType;
}

TEST(ItemCreatArea, PoolNamesAndPathsFollowTheKind) {
    struct Case {
        ItemType type;
        int32_t index;
        const char* path;
    };
    // Thirteen fruits share one template, picked by whole division: 12 / 13 gives Fruit0, 13 / 13
    // Fruit1 and 37 / 13 Fruit2. Tower indexes count from 0 but their file names from 1, so index
    // 10 is tower11.
    const Case cases[] = {
        {ItemType::Token, 3, "common/token/Token3"},     {ItemType::Coin, 0, "common/coin/Coin0"},
        {ItemType::Fruit, 0, "common/fruit/Fruit0"},     {ItemType::Fruit, 12, "common/fruit/Fruit0"},
        {ItemType::Fruit, 13, "common/fruit/Fruit1"},    {ItemType::Fruit, 37, "common/fruit/Fruit2"},
        {ItemType::AmazonCard, 0, "common/amazoncard/AmazonCard"}, {ItemType::Tower, 10, "common/tower/tower11"},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemCreatArea::ResourcePath(c.type, c.index), c.path);
}

// Fruit 20 uses the template Fruit1 (20 / 13 = 1), so the object's name does not say which fruit
// it is; dropType must carry that, as 14 + 20 = 34.
TEST_F(BoardTest, AFruitSharesItsTemplateButKeepsItsOwnKind) {
    ItemCreatArea& factory = MakeFactory();
    GameObject* fruit = factory.Creat(ItemType::Fruit, 20, DropSound::Silent, {1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(fruit);
    EXPECT_EQ(fruit->name, "Fruit1");
    EXPECT_EQ(fruit->GetComponent<DropWiget>()->dropType, 34);
    EXPECT_EQ(fruit->transform.Position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(factory.Creat(ItemType::Tower, 0, DropSound::Silent), nullptr) << "towers come from CreatTower";
}

TEST_F(BoardTest, ItemsWithoutAPlaceGoToTheirFamilysDefaultPlace) {
    ItemCreatArea& factory = MakeFactory();
    // The places vary from draw to draw, hence many rounds. No time passes in the loop, and at
    // most five of the 20 points can lie 4 apart, so these 80 fruits and cards cannot all be kept
    // apart; the factory must still return one of its points.
    for (int i = 0; i < 40; ++i) {
        for (ItemType type : {ItemType::Fruit, ItemType::AmazonCard}) {
            GameObject* o = factory.Creat(type, 0, DropSound::Silent);
            ASSERT_TRUE(o);
            // Taking the family's centre away leaves the bare offset: -10 stands for (-10, 30, 42)
            // and 9 for (9, 49, 61). Whole numbers this small are exact in a float, so plain
            // equality works below.
            const glm::vec3 d = o->transform.Position() - glm::vec3(0.0f, 40.0f, 52.0f);
            // One of the 20 points on the diagonal: the same whole offset on all axes, -10 to 9.
            EXPECT_EQ(d.x, d.y);
            EXPECT_EQ(d.y, d.z);
            EXPECT_EQ(d.x, std::round(d.x));
            EXPECT_GE(d.x, -10.0f);
            EXPECT_LE(d.x, 9.0f);
        }
        GameObject* token = factory.Creat(ItemType::Coin, 2, DropSound::Silent);
        ASSERT_TRUE(token);
        const glm::vec3 p = token->transform.Position();
        EXPECT_GE(p.x, -10.0f);
        EXPECT_LE(p.x, 10.0f);
        EXPECT_EQ(p.y, 20.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST_F(BoardTest, FruitsAndCardsMadeWithinASecondKeepApartInTheAir) {
    ItemCreatArea& factory = MakeFactory();
    struct Made {
        int step;
        double time;
    };
    std::vector<Made> made;
    std::set<int> used;
    double now = 0.0;
    // Bursts of three (the spacing always leaves room for a third), a
    // fifth of a second apart, then a pause; 40 rounds.
    for (int round = 0; round < 40; ++round) {
        // An earlier spawn rules out its own step and three on either side, 7 at most, so two rule
        // out at most 14 of the 20 and a third spawn has at least 6 left.
        for (int k = 0; k < 3; ++k) {
            const ItemType type = (round + k) % 2 ? ItemType::Fruit : ItemType::AmazonCard;
            GameObject* o = factory.Creat(type, 0, DropSound::Silent);
            ASSERT_TRUE(o);
            const int step = static_cast<int>(std::lround(o->transform.Position().x));
            for (const Made& m : made) {
                // Only spawns of the same burst get past this: they are 0.2 or 0.4 s apart, while
                // the last one of the burst before is already 1.2 s old.
                if (now - m.time >= 0.99) continue;
                // A bottle and a card closer than 4 steps overlap.
                EXPECT_GE(std::abs(step - m.step), 4)
                        << "round " << round << ": step " << step << " next to " << m.step << " made " << now - m.time << " s before";
            }
            made.push_back({step, now});
            used.insert(step);
            StepFor(0.2);
            now += 0.2;
        }
        StepFor(1.0);
        now += 1.0;
    }
    // Still any of the 20 points over time.
    EXPECT_EQ(used.size(), 20u);
    // Twenty different steps with -10 and 9 as the ends mean each whole step between was used, so
    // the spacing shuts no point out for good.
    EXPECT_EQ(*used.begin(), -10);
    EXPECT_EQ(*used.rbegin(), 9);
}

// A tower is never credited or recycled as a whole: its pieces leave one by
// one and the empty tower object stays where it was. That is harmless: it
// has no body, holds no item the snapshot could save, and the next tower of
// the kind comes full from the pool (the empty one is not handed out again).
TEST_F(BoardTest, AnEmptiedTowerLeavesNothingThatMatters) {
    ItemCreatArea& factory = MakeFactory();
    Step();
    ScenePhysics& physics = ScenePhysics::Of(host->GetWorld());
    const int bodiesBefore = physics.BodyCount();
    GameObject* tower = factory.CreatTower(10);
    ASSERT_TRUE(tower);
    Step();
    std::vector<DropWiget*> pieces;
    tower->GetComponentsInChildren<DropWiget>(pieces);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(physics.BodyCount(), bodiesBefore + 3);
    // The pieces were gathered first because recycling takes each one out of the tower, whose
    // child list shrinks meanwhile.
    for (DropWiget* piece : pieces) ItemCreatArea::Recycle(piece->Owner());
    Step();
    EXPECT_EQ(tower->transform.ChildCount(), 0);
    EXPECT_TRUE(tower->ActiveSelf());
    EXPECT_EQ(physics.BodyCount(), bodiesBefore) << "the empty tower has no body of its own";
    EXPECT_TRUE(TNGameSystem::ItemsOnBoard().empty()) << "nothing for the snapshot";
    // The emptied tower was never recycled itself and is still active, so the pool has to supply
    // another object.
    GameObject* next = factory.CreatTower(10);
    ASSERT_TRUE(next);
    EXPECT_NE(next, tower);
    std::vector<DropWiget*> nextPieces;
    next->GetComponentsInChildren<DropWiget>(nextPieces);
    EXPECT_EQ(nextPieces.size(), 3u);
    EXPECT_EQ(TNGameSystem::ItemsOnBoard().size(), 3u);
}

TEST_F(BoardTest, ARecycledItemComesBackClearedOfItsPastLife) {
    ItemCreatArea& factory = MakeFactory();
    GameObject* first = factory.Creat(ItemType::Token, 0, DropSound::Silent, {0.0f, 5.0f, 0.0f});
    ASSERT_TRUE(first);
    first->tag = "Player";
    first->transform.SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(1.0f, 0.0f, 0.0f)));
    ItemCreatArea::Recycle(*first);
    GameObject* again = factory.Creat(ItemType::Token, 0, DropSound::Silent, {0.0f, 6.0f, 0.0f});
    // This must be an ASSERT: with a new object the checks below would pass without proving that
    // the old tag and the turn of 1 radian were cleared.
    ASSERT_EQ(again, first) << "the pool hands back the same object";
    EXPECT_EQ(again->tag, "Untagged");
    EXPECT_EQ(again->transform.LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(again->ActiveSelf());
}

TEST_F(BoardTest, EachDropSoundFollowsItsOwnDropByFourFifthsOfASecond) {
    ItemCreatArea& factory = MakeFactory();
    Step();
    factory.Creat(ItemType::Token, 0, DropSound::Play, {0.0f, 5.0f, 0.0f});
    StepFor(0.3);
    factory.Creat(ItemType::Token, 0, DropSound::Play, {1.0f, 5.0f, 0.0f});
    // Made together with the second sounding drop, so a sound from it would show up as a third
    // count at 1.15 s.
    factory.Creat(ItemType::Token, 0, DropSound::Silent, {2.0f, 5.0f, 0.0f});
    // The prefix is 11 characters long, so a match has exactly one more, a digit from 0 to 3;
    // which of the four played does not matter. The test never clears the list, so the counts are
    // running totals.
    auto drops = [&] {
        int n = 0;
        for (const auto& s : hooks.sounds) n += s.rfind("sounds/drop", 0) == 0 && s.size() == 12 && s[11] >= '0' && s[11] <= '3';
        return n;
    };
    StepFor(0.45);  // 0.75 s after the first drop
    EXPECT_EQ(drops(), 0);
    StepFor(0.1);  // 0.85 s
    // The second drop is only 0.55 s old here. A single timer restarted by each drop would still
    // give 0.
    EXPECT_EQ(drops(), 1);
    StepFor(0.3);  // 0.85 s after the second
    EXPECT_EQ(drops(), 2);
    StepFor(2.0);
    EXPECT_EQ(drops(), 2) << "a silent creation plays nothing";
}

TEST_F(BoardTest, AShakePulseKicksEveryItemOnTheBoardThatAllowsIt) {
    ItemCreatArea& factory = MakeFactory();
    GameObject* kicked = factory.Creat(ItemType::Coin, 0, DropSound::Silent, {0.0f, 50.0f, 0.0f});
    GameObject* steady = factory.Creat(ItemType::Coin, 0, DropSound::Silent, {5.0f, 50.0f, 0.0f});
    GameObject* parked = factory.Creat(ItemType::Coin, 0, DropSound::Silent, {-5.0f, 50.0f, 0.0f});
    for (GameObject* o : {kicked, steady, parked}) {
        o->GetComponent<Rigidbody>()->SetUseGravity(false);
        o->GetComponent<DropWiget>()->shakeForce = {0.0f, 0.0f, 4.0f};
    }
    steady->GetComponent<DropWiget>()->isEnableShake = false;
    ItemCreatArea::Recycle(*parked);
    Step();
    EventCenter::PostDispatchEvent(EventID::SHAKE);
    Step();
    EXPECT_NEAR(kicked->GetComponent<Rigidbody>()->Velocity().z, 4.0f, 0.1f) << "an impulse of 4 on mass 1";
    EXPECT_NEAR(steady->GetComponent<Rigidbody>()->Velocity().z, 0.0f, 1e-4);
    GameObject* again = factory.Creat(ItemType::Coin, 0, DropSound::Silent, {-5.0f, 50.0f, 0.0f});
    // Only the same object can show that a recycled item missed the pulse and did not keep the
    // kick for its next use.
    ASSERT_EQ(again, parked);
    Step();
    EXPECT_NEAR(again->GetComponent<Rigidbody>()->Velocity().z, 0.0f, 1e-4) << "it was in the pool at the time";
}

TEST_F(BoardTest, CreditingAnItemPaysThePlayerAndTheServerCopyFollows) {
    struct Case {
        int32_t dropType;
        float score;
    };
    UserData::SetCoin(1.0f);
    const Case cases[] = {{TOKEN0, 1.0f}, {TOKEN3, 100.0f}, {COIN2, 0.05f}, {COIN0, 0.01f}, {Fruit0 + 5, 0.0f},
                          {AmozonCard, 0.0f}, {DropTypeMAX, 7.0f}};
    auto& item = host->GetWorld().CreateObject("item").AddComponent<DropWiget>();
    for (const Case& c : cases) {
        // Totals carry over between cases, so the checks work on the difference from here. A kind
        // outside every family must change nothing: DropTypeMAX has a score of 7 and still pays 0.
        const int32_t tokens = UserData::Token();
        const float coins = UserData::Coin();
        const int32_t cards = UserData::AmazonCard();
        const int32_t fruits = (*UserData::Fruit())[5];
        const int32_t cardsInScene = hooks.cardsInScene;
        item.dropType = c.dropType;
        item.score = c.score;
        item.GetScore();
        SCOPED_TRACE(c.dropType);
        EXPECT_EQ(UserData::Token() - tokens, DropTypeExtension::IsToken(c.dropType) ? static_cast<int32_t>(c.score) : 0);
        EXPECT_NEAR(UserData::Coin() - coins, DropTypeExtension::IsCoin(c.dropType) ? c.score : 0.0f, 1e-5);
        EXPECT_EQ(UserData::AmazonCard() - cards, c.dropType == AmozonCard ? 1 : 0);
        EXPECT_EQ(hooks.cardsInScene - cardsInScene, c.dropType == AmozonCard ? -1 : 0);
        EXPECT_EQ((*UserData::Fruit())[5] - fruits, c.dropType == Fruit0 + 5 ? 1 : 0);
        EXPECT_EQ(server->token, UserData::Token());
        // Hundredths, rounded to the cent the player sees.
        EXPECT_EQ(server->chips, std::lround(UserData::Coin() * 100.0));
    }
    EXPECT_NEAR(UserData::Coin(), 1.06f, 1e-5);
    EXPECT_EQ(server->chips, 106);
    EXPECT_EQ(server->cards, 1);
    EXPECT_EQ(server->fruitAdds, std::vector<int32_t>{5});
}

TEST_F(BoardTest, ACreditedItemVibratesOnlyWhileVibrationIsOn) {
    int buzzes = 0;
    struct Buzz : BoardSoundDoor {
        int* n;
        // Install takes ownership of the door, so the count is kept in the test and reached
        // through this pointer.
        explicit Buzz(int* count) : n(count) {}
        void Vibrate() override { ++*n; }
    };
    BoardSoundDoor::Install(std::make_unique<Buzz>(&buzzes));
    auto& item = host->GetWorld().CreateObject("item").AddComponent<DropWiget>();
    item.dropType = TOKEN0;
    item.score = 1.0f;
    UserData::SetVibrateFlag(0);  // the default: on
    item.GetScore();
    EXPECT_EQ(buzzes, 1);
    UserData::SetVibrateFlag(1);  // switched off in the settings
    item.GetScore();
    EXPECT_EQ(buzzes, 1);
}

TEST_F(BoardTest, TheCoinCountNeverGoesBelowZeroAndARaiseRedrawsTheCollectors) {
    // A collector's exIdx shows the tier it drew, and two collectors take two entries per draw: 1
    // and 2 at the start, 3 and 4 on the next. The values thus tell whether a redraw took place.
    queue->coinIds = {2, 3, 4, 5, 6};  // tiers 1-5 in order
    MakeBoard(2);
    Step();  // first start: the collectors draw tiers 1 and 2
    ASSERT_EQ(collectors[1]->exIdx, 2);
    CoinInSceneListener& coins = CoinInSceneListener::instance();
    coins.SetCoinCountInScene(-3);
    EXPECT_EQ(coins.coinCountInScene(), 0);
    EXPECT_FALSE(coins.isUseCoinMult());
    EXPECT_EQ(collectors[1]->exIdx, 2) << "no change, no redraw";
    coins.SetCoinCountInScene(50);
    EXPECT_TRUE(coins.isUseCoinMult());
    EXPECT_EQ(collectors[0]->exIdx, 3);
    EXPECT_EQ(collectors[1]->exIdx, 4);
}

}  // namespace
}  // namespace tumbla
