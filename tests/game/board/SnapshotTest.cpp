// The board snapshot: what is saved at pause and quit comes back at the next
// start, item by item, with the collectors' lights and tiers.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/GameClock.h"
#include "game/board/CheckWall.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/SceneData.h"
#include "game/board/TNGameSystem.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using test::BoardTest;

// Every item differs from the others in position, kind and scale, and only the first is tagged
// "Player", so a codec that drops a field or mixes up items shows. For i = 1 the item sits at
// (1.5, -26.25, 41) with scale y = 2 and kind Fruit0 + 20.
SceneData Sample() {
    SceneData d;
    for (int i = 0; i < 3; ++i) {
        WigetData w;
        w.pos.Fill({1.5f * i, -26.25f, 40.0f + i});
        w.rotate.Fill(glm::angleAxis(0.3f * i, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f))));
        w.scale.Fill({1.0f, 1.0f + i, 1.0f});
        w.dropType = i == 0 ? TOKEN3 : i == 1 ? Fruit0 + 20 : AmozonCard;
        w.tag = i == 0 ? "Player" : "Untagged";
        d.wigetDatas.push_back(w);
    }
    d.lights = {true, false, true, false, false};
    // The -1 is the value a default record holds in all five slots, so the round trip covers an
    // unset tier between chosen ones.
    d.rewardTypes = {0, 6, 2, -1, 3};
    d.gameStage = 2;
    d.sceneState = 1;
    d.countTime = 37;
    return d;
}

// Floats are compared exactly, with no tolerance, since the record has to keep every bit. The size
// check must come first and be fatal: the loop indexes b by a's length.
void ExpectSame(const SceneData& a, const SceneData& b) {
    ASSERT_EQ(a.wigetDatas.size(), b.wigetDatas.size());
    for (size_t i = 0; i < a.wigetDatas.size(); ++i) {
        const WigetData &x = a.wigetDatas[i], &y = b.wigetDatas[i];
        EXPECT_EQ(x.pos.V3(), y.pos.V3());
        EXPECT_EQ(x.rotate.Q(), y.rotate.Q());
        EXPECT_EQ(x.scale.V3(), y.scale.V3());
        EXPECT_EQ(x.dropType, y.dropType);
        EXPECT_EQ(x.tag, y.tag);
    }
    EXPECT_EQ(a.lights, b.lights);
    EXPECT_EQ(a.rewardTypes, b.rewardTypes);
    EXPECT_EQ(a.gameStage, b.gameStage);
    EXPECT_EQ(a.sceneState, b.sceneState);
    EXPECT_EQ(a.countTime, b.countTime);
}

TEST(SceneData, EncodesAndDecodesEveryFieldExactly) {
    const SceneData d = Sample();
    SceneData back;
    ASSERT_TRUE(SceneData::Decode(SceneData::Encode(d), back));
    ExpectSame(d, back);
    SceneData empty;
    ASSERT_TRUE(SceneData::Decode(SceneData::Encode(SceneData{}), empty));
    EXPECT_EQ(empty.rewardTypes, (std::array<int32_t, 5>{-1, -1, -1, -1, -1}));
}

TEST(SceneData, AnUnreadableRecordIsRefusedAndLeavesTheTargetAlone) {
    test::LogCapture logs;
    const std::string good = SceneData::Encode(Sample());
    SceneData out;
    // The sample holds 37 here, so a decoder that filled the target before noticing the damage
    // would leave 37 or a default instead of 99.
    out.countTime = 99;
    for (const std::string& bad : {std::string("not a record"), good.substr(0, good.size() / 2), std::string()}) {
        EXPECT_FALSE(SceneData::Decode(bad, out));
        EXPECT_EQ(out.countTime, 99);
    }
}

TEST(SceneData, ARecordWhoseWholeNumbersAreNotWholeOrTooBigIsRefused) {
    // Editing the parsed record and packing it again keeps the CBOR well formed, so a refusal has
    // to come from checking the value, not from the parser.
    const nlohmann::json good = nlohmann::json::from_cbor(SceneData::Encode(Sample()));
    // Each value would be lost or changed by a plain cast to a 32-bit integer. 4294967296 is 2^32
    // and would wrap to 0, a believable stage; 18446744073709551615 is 2^64 - 1 and would wrap to
    // -1. 2.5 would lose its fraction, 1e20 and -1e300 fit no integer type, and null is no number
    // at all.
    const std::pair<nlohmann::json::json_pointer, nlohmann::json> cases[] = {
        {nlohmann::json::json_pointer("/wigetDatas/0/dropType"), 1e20},
        {nlohmann::json::json_pointer("/wigetDatas/1/dropType"), 2.5},
        {nlohmann::json::json_pointer("/rewardTypes/2"), -1e300},
        {nlohmann::json::json_pointer("/gameStage"), 4294967296LL},
        {nlohmann::json::json_pointer("/sceneState"), nlohmann::json(nullptr)},
        {nlohmann::json::json_pointer("/countTime"), 18446744073709551615ULL},
    };
    for (const auto& [where, value] : cases) {
        test::LogCapture logs;
        // A fresh copy for each case keeps exactly one bad field in the record.
        nlohmann::json bad = good;
        bad[where] = value;
        const std::vector<uint8_t> cbor = nlohmann::json::to_cbor(bad);
        SceneData out;
        out.countTime = 99;
        EXPECT_FALSE(SceneData::Decode(std::string(cbor.begin(), cbor.end()), out)) << where.to_string();
        EXPECT_EQ(out.countTime, 99);
        EXPECT_TRUE(logs.Contains("unreadable board snapshot")) << where.to_string();
    }
}

class SnapshotTest : public BoardTest {
protected:
    // A board on a floor with a few items of every family resting on it.
    void BuildBoard() {
        GameObject& floor = host->GetWorld().CreateObject("floor");
        // A slab 1 high centred at y = -0.5 has its top at y = 0, so items created at y = 1 or 2
        // drop onto it, while the starting tower at y = -26.3 is already below it.
        floor.transform.SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<BoxCollider>().SetSize({200.0f, 1.0f, 200.0f});
        board = &MakeBoard();
        knobs.sceneState = 0;
    }
    // Null until BuildBoard sets it. A test that uses the board after Restart has to call
    // BuildBoard again first, because the pointer belongs to the earlier run.
    TNGameSystem* board = nullptr;
};

TEST_F(SnapshotTest, TheFirstStartPlacesOnlyTheStartingTowerAndMarksTheSetup) {
    BuildBoard();
    Step();
    EXPECT_EQ(PlayerPrefs::GetInt("isFirstSetup", 0), 1);
    ASSERT_EQ(hooks.stateChanges.size(), 1u);
    EXPECT_EQ(hooks.stateChanges[0].state, 0);
    EXPECT_EQ(hooks.stateChanges[0].countTime, 0);
    EXPECT_FALSE(hooks.stateChanges[0].restoring);
    int towers = 0;
    for (Transform* c : ObjectPoolManager::PoolRootObject()->transform.Children()) {
        // Inactive children of the pool root are not in play. The tower counts once here, as a
        // direct child, while later tests count its three pieces as separate items.
        if (!c->Owner().ActiveSelf()) continue;
        ++towers;
        EXPECT_EQ(c->Owner().name, "tower11");
        EXPECT_EQ(c->Position(), glm::vec3(8.0f, -26.3f, 34.1f));
    }
    EXPECT_EQ(towers, 1);
}

TEST_F(SnapshotTest, ASavedBoardComesBackInTheNextRunItemByItem) {
    BuildBoard();
    Step();
    ItemCreatArea& factory = *ItemCreatArea::instance;
    factory.Creat(ItemType::Token, 0, DropSound::Silent, {-6.0f, 1.0f, 0.0f});
    factory.Creat(ItemType::Coin, 4, DropSound::Silent, {-2.0f, 1.0f, 0.0f});
    factory.Creat(ItemType::Fruit, 27, DropSound::Silent, {3.0f, 2.0f, 0.0f});
    factory.Creat(ItemType::AmazonCard, 0, DropSound::Silent, {8.0f, 1.0f, 5.0f});
    // The item records carry a tag but no constraints, so the restored body has to be freed on the
    // strength of its "Player" tag; the twin check below relies on that.
    GameObject* converted = factory.Creat(ItemType::Token, 5, DropSound::Silent, {0.0f, 1.0f, 8.0f});
    converted->tag = "Player";
    converted->GetComponent<Rigidbody>()->SetConstraints(BodyConstraints::None());
    collectors[1]->SetIsLightOn(true);
    collectors[3]->SetRewardType(4);
    board->GameStage = 3;
    // Gives the dropped items time to land and come to rest; recorded in mid-fall, they could not
    // pass the "settled where it was" check at the end.
    StepFor(2.0);

    // Holds copies of the values, because the objects themselves do not outlast Restart.
    struct Seen {
        int32_t dropType;
        glm::vec3 pos;
        std::string tag;
    };
    std::vector<Seen> before;
    for (GameObject* o : ItemsOnBoard())
        before.push_back({o->GetComponent<DropWiget>()->dropType, o->transform.Position(), o->tag});
    ASSERT_EQ(before.size(), 8u) << "three tower pieces and five items";
    // The request is acted on in the next step. The positions were read before it and must later
    // match within 1e-4, so the save has to happen before that step moves the falling tower
    // pieces.
    host->Host().RequestPause(true);
    Step();

    Restart();
    ASSERT_EQ(SceneData::Load().wigetDatas.size(), before.size()) << "the snapshot is in the player file";
    ASSERT_EQ(PlayerPrefs::GetInt("isFirstSetup", 0), 1);
    // A draw of 7 would give tier 6, by the mapping the last test checks, so finding 4 on
    // collector 3 proves the tier came from the snapshot and not from this queue.
    queue->coinIds = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    BuildBoard();
    Step();
    EXPECT_FALSE(ObjectPoolManager::PoolRootObject()->ActiveSelf()) << "restored items wait 0.2 s";
    // Each saved item has its twin: same kind and tag, same place.
    std::vector<GameObject*> restored = ItemsOnBoard();
    ASSERT_EQ(restored.size(), before.size());
    // Twins are found by kind, tag and place, so the test does not depend on the order of
    // restoring. The tight 1e-4 works only because the items are still waiting and physics has not
    // moved them.
    std::vector<GameObject*> twin(before.size(), nullptr);
    for (size_t i = 0; i < before.size(); ++i) {
        for (GameObject* o : restored)
            if (o->GetComponent<DropWiget>()->dropType == before[i].dropType && o->tag == before[i].tag &&
                glm::distance(o->transform.Position(), before[i].pos) < 1e-4f)
                twin[i] = o;
        ASSERT_TRUE(twin[i]) << "item " << i << " of kind " << before[i].dropType;
        if (before[i].tag == "Player") {
            EXPECT_TRUE(twin[i]->GetComponent<Rigidbody>()->Constraints() == BodyConstraints::None());
        }
    }
    EXPECT_TRUE(collectors[1]->isLightOn);
    EXPECT_FALSE(collectors[0]->isLightOn);
    EXPECT_EQ(collectors[3]->exIdx, 4);
    EXPECT_EQ(collectors[4]->index, 4);
    EXPECT_EQ(board->GameStage, 3);
    ASSERT_FALSE(hooks.stateChanges.empty());
    EXPECT_TRUE(hooks.stateChanges.back().restoring);

    // A pause while the restored items still wait saves them all again.
    board->SaveSceneData();
    EXPECT_EQ(SceneData::Load().wigetDatas.size(), before.size());

    StepFor(0.25);
    EXPECT_TRUE(ObjectPoolManager::PoolRootObject()->ActiveSelf());
    // A second of live physics would push apart or drop anything restored in a wrong pose. The
    // tolerance widens to 0.1 because resting bodies may shift slightly.
    StepFor(1.0);
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].pos.y < -1.0f) continue;  // the tower pieces, falling past the floor
        EXPECT_LT(glm::distance(twin[i]->transform.Position(), before[i].pos), 0.1f) << "settled where it was";
    }
}

TEST_F(SnapshotTest, ADamagedPreferencesFileDoesNotWipeASavedBoard) {
    BuildBoard();
    Step();
    ItemCreatArea::instance->Creat(ItemType::Coin, 3, DropSound::Silent, {-4.0f, 1.0f, 0.0f});
    ItemCreatArea::instance->Creat(ItemType::Token, 1, DropSound::Silent, {4.0f, 1.0f, 0.0f});
    host->Host().RequestPause(true);
    Step();
    const size_t saved = SceneData::Load().wigetDatas.size();
    ASSERT_EQ(saved, 5u) << "three tower pieces and two items";
    // The second round starts from what the first one saved, so the count must survive two damaged
    // starts in a row. Size 0 leaves an empty file.
    for (const std::uintmax_t size : {std::uintmax_t{4096}, std::uintmax_t{0}}) {
        SCOPED_TRACE(size);
        Restart();
        logs.Expect("was unreadable");  // the preferences store sets the damaged file aside
        const std::filesystem::path prefs = data.Path() / PlayerPrefs::kFileName;
        ASSERT_TRUE(std::filesystem::exists(prefs));
        // The damage falls between Restart and BuildBoard, so the new board starts without a
        // readable isFirstSetup mark and must still choose restoring over a fresh tower.
        std::filesystem::resize_file(prefs, size);
        BuildBoard();
        Step();
        EXPECT_EQ(ItemsOnBoard().size(), saved) << "the saved board, not a fresh tower";
        ASSERT_FALSE(hooks.stateChanges.empty());
        EXPECT_TRUE(hooks.stateChanges.back().restoring);
        // Runs past the 0.2 s wait, so this save sees the items live, unlike the save made during
        // the wait in the test above.
        StepFor(0.3);
        host->Host().RequestPause(true);
        Step();
        EXPECT_EQ(SceneData::Load().wigetDatas.size(), saved) << "the next save keeps it";
    }
}

TEST_F(SnapshotTest, QuitWritesTheBoardAndTheEnergyClockToTheFile) {
    BuildBoard();
    Step();
    ItemCreatArea::instance->Creat(ItemType::Coin, 3, DropSound::Silent, {0.0f, 1.0f, 0.0f});
    const int64_t quitAt = GameClock::FromCivil(2026, 12, 24, 10, 30, 0);
    GameClock::SetNowForTests(quitAt);
    UserData::SaveData();  // a throttled save a moment before: the quit's own one is skipped
    host->Host().RequestQuit();
    Step();
    Restart();
    // Read after Restart, so the time has to come from stored data; the fixed clock makes an exact
    // comparison possible.
    EXPECT_EQ(UserData::PhysicalTime(), quitAt);
    EXPECT_EQ(SceneData::Load().wigetDatas.size(), 4u) << "three tower pieces and the coin";
}

TEST_F(SnapshotTest, ASnapshotWithoutChosenTiersFillsAllFiveFromTheCoinQueue) {
    SceneData d;
    d.lights = {false, true, false, false, false};
    // Stored directly, with rewardTypes left at -1 in all five slots. No earlier start has run in
    // this test, so the setup mark is set by hand too.
    SceneData::Store(d);
    PlayerPrefs::SetInt("isFirstSetup", 1);
    queue->coinIds = {2, 3, 4, 5, 6, 7};
    BuildBoard();
    Step();
    // Each collector takes the next queued id less one: 2 gives tier 1 and 6 gives tier 5, leaving
    // 7 unused.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(collectors[i]->exIdx, i + 1);
    // The drawn tiers are already in the store after the first step, with no pause or quit, so a
    // later start finds them chosen.
    EXPECT_EQ(SceneData::Load().rewardTypes, (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(collectors[1]->isLightOn);
    EXPECT_TRUE(hooks.stateChanges.back().restoring);
}

}  // namespace
}  // namespace tumbla
