// The built game run twice on one data folder: what the cycle keeps across
// a quit (the collection stage, its count, the lucky energy's catch-up).

#include <gtest/gtest.h>

#include "GameProcess.h"
#include "support/TestSupport.h"

namespace tumbla::test {
namespace {

nlohmann::json LastCycle(const GameRun& run) {
    const std::vector<nlohmann::json> dumps = run.Dumps();
    return dumps.empty() ? nlohmann::json() : dumps.back().value("cycle", nlohmann::json());
}

class CycleScript : public ::testing::Test {
protected:
    GameRun Run(const std::string& script) {
        // A player past the tutorial (its panel would take the taps).
        GameRun run = RunGame(TUMBLA_EXE, dir.Path() / "data", {"--auto", "guide 7; " + script});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.Failures().empty()) << run.out;
        return run;
    }
    TempDir dir;
};

TEST_F(CycleScript, AQuitMidCollectionComesBackInTheCollectionStageWithItsCount) {
    const nlohmann::json before = LastCycle(Run("wait 1; cycle lights; wait 10; cycle collect 1; dump; quit"));
    ASSERT_EQ(before.value("stage", -1), 1) << before;
    EXPECT_EQ(before.value("count", -1), 49);
    EXPECT_EQ(before.value("collected", -1), 1);

    const nlohmann::json after = LastCycle(Run("wait 1; dump; quit"));
    EXPECT_EQ(after.value("state", ""), "DAY") << after;
    EXPECT_EQ(after.value("stage", -1), 1);
    // Past the tutorial the restored count (49) resumes: one second later it shows 48.
    EXPECT_EQ(after.value("count", -1), 48) << "the count shown at the quit is restored and runs on";
    EXPECT_EQ(after.value("lightsLit", -1), 5);
    EXPECT_TRUE(after.value("hint", false));
}

TEST_F(CycleScript, TheLuckyEnergyCatchesUpAtBoardStartAfterAClockJump) {
    EXPECT_EQ(LastCycle(Run("wait 1; dump; quit")).value("luckyPower", -1), 50);
    EXPECT_EQ(LastCycle(Run("clock +12960; wait 1; dump; quit")).value("luckyPower", -1), 80);
}

TEST_F(CycleScript, ACrazyNightFromAFullJarEmptiesItAndStartsTheNight) {
    // Five steps of the clock fill the new jar at board start.
    const nlohmann::json night = LastCycle(Run("clock +21600; wait 1; cycle crazynight; wait 2.5; dump; quit"));
    EXPECT_EQ(night.value("state", ""), "NIGHT") << night;
    EXPECT_EQ(night.value("luckyPower", -1), 0);
    EXPECT_EQ(night.value("crazyNightsToday", -1), 1);
}

TEST_F(CycleScript, TheJarsOverTheBoardAreClickedByPathAndOpenTheirPanelsWithoutADrop) {
    struct Case {
        const char* button;
        const char* panel;
    } cases[] = {{"btnLuckyEnergy", "UILuckyEnergyPanel"}, {"btnLightHouse", "UILightHousePanel"}};
    for (const Case& c : cases) {
        const GameRun run = Run(std::string("wait 3; click UIRoot/Canvas/Layer1/UIBoardAnchors/") + c.button +
                                "; wait 0.5; dump; quit");
        const std::vector<nlohmann::json> dumps = run.Dumps();
        ASSERT_FALSE(dumps.empty());
        bool open = false;
        for (const auto& p : dumps.back()["ui"]["layers"]["Layer1"]) open = open || p.value("name", "") == c.panel;
        EXPECT_TRUE(open) << c.button << ": " << dumps.back()["ui"].dump();
        EXPECT_EQ(dumps.back()["player"].value("drops", -1), 0) << c.button;
    }
}

}  // namespace
}  // namespace tumbla::test
