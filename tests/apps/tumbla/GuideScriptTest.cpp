// The tutorial in the built game: a new player meets it at the first step,
// five taps end its first part, and the part opened again at step five runs
// over the live board to the end; `guide 7` skips it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

class GuideScript : public ::testing::Test {
protected:
    test::GameRun Run(const std::string& script) { return test::RunGame(TUMBLA_EXE, Data(), {"--auto", script}); }
    fs::path Data() const { return dir.Path() / "data"; }
    test::TempDir dir;
};

// Low on the screen, away from every step's hole.
constexpr const char* kTap = "tap 270 900; wait 0.3; ";

TEST_F(GuideScript, ANewPlayerTapsThroughBothPartsOfTheTutorial) {
    std::string first = "wait 1; dump; ";
    for (int i = 0; i < 5; ++i) first += kTap;
    first += "wait 0.5; dump; quit";
    test::GameRun run = Run(first);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    const nlohmann::json& start = dumps[0]["guide"];
    EXPECT_EQ(start["step"], 0);
    EXPECT_EQ(start["open"], true);
    EXPECT_EQ(start["shown"], "step1");
    EXPECT_EQ(start["mask"]["mode"], 6);
    EXPECT_EQ(start["mask"]["target"], "GuideTargets/Drop");
    EXPECT_EQ(start["mask"]["finger"], true);
    EXPECT_EQ(dumps[1]["guide"]["step"], 5);
    EXPECT_EQ(dumps[1]["guide"]["open"], false);

    // The next start leaves it closed; opened at step five (as the first
    // collection stage does) it has no overlay, and two taps end it.
    std::string second = "wait 1; dump; panel show UIGuidePanel; wait 0.5; dump; ";
    second += kTap;
    second += kTap;
    second += "wait 0.5; dump; quit";
    run = Run(second);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_EQ(dumps[0]["guide"]["open"], false);
    EXPECT_EQ(dumps[1]["guide"]["shown"], "step6");
    EXPECT_TRUE(dumps[1]["guide"]["mask"].is_null());
    EXPECT_EQ(dumps[2]["guide"]["step"], 7);
    EXPECT_EQ(dumps[2]["guide"]["open"], false);
}

TEST_F(GuideScript, GuideSevenLeavesANewPlayersBoardFree) {
    test::GameRun run = Run("guide 7; wait 1; hold 270 600 2; wait 0.5; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    ASSERT_EQ(run.Dumps().size(), 1u) << run.out;
    const nlohmann::json d = run.Dumps()[0];
    EXPECT_EQ(d["guide"]["open"], false);
    EXPECT_GE(d["player"]["drops"].get<int>(), 5);
    // Refused before the game starts: a step outside the tutorial.
    EXPECT_EQ(Run("guide 9; quit").status, 2);
}

}  // namespace
}  // namespace tumbla
