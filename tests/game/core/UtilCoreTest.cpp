/*
 * Checks two helpers of Util: the equipment code that is kept in the preferences, and the starting
 * of coroutines through the GameManager component. The preferences live in a temporary directory,
 * and the static state behind the helpers is reset after each test.
 */
#include "game/core/UtilCore.h"

#include <gtest/gtest.h>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/DataHub.h"
#include "game/core/GameManager.h"
#include "game/core/GameSeams.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

class UtilCoreTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::OpenAt((dir.Path() / "prefs.sqlite3").string()); }
    void TearDown() override {
        PlayerPrefs::Reset();
        DataHub::ResetForTests();
        GameSeams::ResetForTests();
    }
    test::TempDir dir;
    test::LogCapture logs;
};

TEST_F(UtilCoreTest, TheEquipmentCodeIsMadeOnceAndKept) {
    const std::string first = Util::GetEquipmentCode();
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(PlayerPrefs::GetString(Util::kEquipmentCodeKey), first);
    EXPECT_EQ(Util::GetEquipmentCode(), first);

    // A stored value of another length comes back untouched, so the preferences decide and not a
    // copy in memory.
    ASSERT_TRUE(PlayerPrefs::SetString(Util::kEquipmentCodeKey, "kept-code"));
    EXPECT_EQ(Util::GetEquipmentCode(), "kept-code");
}

// Counts before it waits, so the count goes up as soon as the body first runs.
Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame{};
    }
}

TEST_F(UtilCoreTest, StartCorRunsOnTheGameManagerOrRefusesWithoutOne) {
    TestHost host;
    int frames = 0;
    logs.Expect("no GameManager");
    // Generation 0 marks a refused start; the body has not run at all.
    EXPECT_EQ(Util::StartCor(CountFrames(&frames)).generation, 0u);
    EXPECT_EQ(frames, 0);
    DataHub::ResetForTests();  // the missed look-up is kept; start afresh

    struct Quiet : IGameStartup {
        bool SilenceLogs() override { return false; }
    };
    GameSeams::Current().startup = std::make_shared<Quiet>();
    host.GetWorld().CreateObject("GameManager").AddComponent<GameManager>();
    EXPECT_NE(Util::StartCor(CountFrames(&frames)).generation, 0u);
    host.StepFrames(3);
    // One count from the start itself plus one for each of the three frames.
    EXPECT_EQ(frames, 4);
}

}  // namespace
}  // namespace tumbla
