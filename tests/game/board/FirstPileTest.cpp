// The pile a new board opens with: made once, on the very first start, after
// the starting tower, as ordinary pooled items that the snapshot carries.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/SceneData.h"
#include "game/board/TNGameSystem.h"

namespace tumbla::test {
namespace {

class FirstPileTest : public BoardTest {
protected:
    // Called again after Restart, because the world and its floor are gone by then. The same pile
    // is handed over each time, so its absence on a restored board can't come from an empty list.
    void Build() {
        GameObject& floor = host->GetWorld().CreateObject("floor");
        // Half a unit down with a height of 1 puts the floor's top at y 0.
        floor.transform.SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<BoxCollider>().SetSize({200.0f, 1.0f, 200.0f});
        ItemCreatArea& factory = MakeFactory();
        const glm::quat tilted = glm::angleAxis(0.2f, glm::vec3(1, 0, 0));
        // Two pieces at y 0.5 and a tilted third at 1.5, midway between them in x. The pile is
        // filled in before the board is made and its first frame runs.
        factory.firstPile = {{0, {-12.0f, 0.5f, 40.0f}, glm::quat(1, 0, 0, 0)},
                             {1, {-4.0f, 0.5f, 40.0f}, glm::quat(1, 0, 0, 0)},
                             {0, {-8.0f, 1.5f, 40.0f}, tilted}};
        MakeBoard();
    }
    int Count(int32_t dropType) {
        int n = 0;
        for (GameObject* o : ItemsOnBoard())
            if (o->GetComponent<DropWiget>()->dropType == dropType) ++n;
        return n;
    }
};

TEST_F(FirstPileTest, TheFirstStartAddsThePileAfterTheTowerAndARestoredStartDoesNot) {
    Build();
    Step();
    const auto items = ItemsOnBoard();
    ASSERT_EQ(items.size(), 3u + 3u) << "the tower's three pieces and the pile";
    GameObject* tilted = nullptr;
    // Looked up after a single frame, before the piece can move far: its height of 1.5 sets it
    // apart.
    for (GameObject* o : items)
        if (o->transform.Parent() == &ObjectPoolManager::PoolRootObject()->transform &&
            std::abs(o->transform.Position().y - 1.5f) < 0.05f)
            tilted = o;
    ASSERT_TRUE(tilted) << "a pile item is a direct child of the pool root, where it was written";
    EXPECT_EQ(tilted->name, "Token0");
    EXPECT_NEAR(glm::angle(tilted->transform.LocalRotation()), 0.2f, 0.01f);
    EXPECT_EQ(Count(TOKEN1), 1 + 1) << "the pile's one and the tower's";

    StepFor(1.0);
    // The pause gets one frame to take effect before the snapshot is read back.
    host->Host().RequestPause(true);
    Step();
    const size_t saved = SceneData::Load().wigetDatas.size();
    EXPECT_EQ(saved, 6u) << "the pile is in the snapshot like any item";

    Restart();
    Build();
    Step();
    // Time for a pile that came late to show up in the count.
    StepFor(0.5);
    EXPECT_EQ(ItemsOnBoard().size(), saved) << "the restored board, without a second pile";
}

TEST_F(FirstPileTest, ThePileIsReadFromTheSceneAndBadEntriesAreSkipped) {
    ItemCreatArea& factory = MakeFactory();
    // An entry is a tier, three position numbers and four for rotation. The second is too short
    // and the third has text in place of a number, so both are dropped; the first and fourth stay.
    const auto fields = nlohmann::json::parse(R"({"firstPile": [
        [2, 1.5, -29.5, 30.25, 0, 0, 0, 1],
        [0, 1, 2],
        [0, "x", 0, 0, 0, 0, 0, 1],
        [0, 4, -29.5, 31, 0, 0, 0, 0]
    ]})");
    factory.ReadFields(fields, TemplateContext({}, true));
    // An assert, as the lines below index both entries. Entry 1 is the fourth one of the JSON,
    // moved up past the two skipped.
    ASSERT_EQ(factory.firstPile.size(), 2u);
    EXPECT_EQ(factory.firstPile[0].tier, 2);
    EXPECT_EQ(factory.firstPile[0].pos, glm::vec3(1.5f, -29.5f, 30.25f));
    EXPECT_EQ(factory.firstPile[1].rot, glm::quat(1, 0, 0, 0)) << "a zero rotation becomes none";
    EXPECT_TRUE(logs.Contains("first-pile entry"));
}

}  // namespace
}  // namespace tumbla::test
