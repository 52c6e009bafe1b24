/*
 * Runs the built game headless with a list of scripted steps and judges it by its exit status, its
 * output and the JSON states its dump steps print. Each test starts the game through RunGame or
 * the shared harness, asserts the status and the number of dumps, then indexes the dumps in script
 * order. The status tells three outcomes apart: 0 when the script ran through, 1 when a step
 * failed while running, 2 when the script was refused before its first step. Runs given the same
 * data folder share a save, so tests that compare runs either rely on that or give each run its
 * own folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

using test::GameRun;
using test::ReadAll;

// The game, headless, on `dataDir`, with its output in files beside it.
GameRun RunGame(const fs::path& dataDir, std::vector<std::string> args) {
    return test::RunGame(TUMBLA_EXE, dataDir, std::move(args));
}

// Name -> (bytes, modification time) of every file under `dir`.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& dir) {
    // Keyed by the path relative to the folder, so two snapshots compare equal only if the same
    // files exist with the same bytes and times. The time matters: a file rewritten with identical
    // contents still shows as a change. Directories are not recorded.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).string()] = {ReadAll(entry.path()),
                                                               entry.last_write_time()};
    }
    return files;
}

// GoogleTest builds a new fixture for each test, so no save carries over from one test to the
// next, while runs within a test that pass Data() continue the same one.
class TumblaScript : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path Data() const { return dir.Path() / "data"; }
};

TEST_F(TumblaScript, AMisspeltStepIsRefusedBeforeTheFirstFrameAndTheSaveIsUntouched) {
    GameRun first = RunGame(Data(), {"--auto", "wait 1; quit"});
    ASSERT_EQ(first.status, 0) << first.err;
    // Proves that the first run really left a save; without one the later comparisons would have
    // nothing to protect.
    ASSERT_TRUE(fs::exists(Data() / "config"));
    const auto before = Snapshot(Data());

    GameRun bad = RunGame(Data(), {"--auto", "wait 1; hodl 270 600 1; quit"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("step 2"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("hodl"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("did you mean \"hold\""), std::string::npos) << bad.err;
    // Step 1 is valid, yet prints nothing: the whole script is checked before any of it runs.
    EXPECT_EQ(bad.out, "") << "no step may run";
    EXPECT_EQ(Snapshot(Data()), before);

    // A script file names the line; the bad values of a game step are caught as well.
    const fs::path script = dir.Path() / "bad.txt";
    std::ofstream(script) << "# comment\nwait 1\n\nset tokens lots\nquit\n";
    GameRun badFile = RunGame(Data(), {"--script", script.string()});
    EXPECT_EQ(badFile.status, 2);
    EXPECT_NE(badFile.err.find("step 2 (line 4)"), std::string::npos) << badFile.err;
    EXPECT_NE(badFile.err.find("tokens needs a whole number"), std::string::npos) << badFile.err;
    EXPECT_EQ(Snapshot(Data()), before);
}

TEST_F(TumblaScript, TheTenOClockGrantIsPaidOnTheScriptedClock) {
    // At 09:59:50 the login's first check hands out today's grants; the script
    // spends them, and the check after 10:00 (checks run every 30 s) refills them.
    GameRun run =
        RunGame(Data(), {"--auto",
                         "clock 2026-03-01T09:59:50; frames 20; set freeTools 0; set videoTokens 0; dump;"
                         "wait 20; dump; wait 15; dump; quit"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    const nlohmann::json& spent = dumps[0]["player"];
    EXPECT_EQ(spent["phase"], "Ready");
    EXPECT_EQ(spent["freeTools"]["wall"], 0);
    EXPECT_EQ(spent["videoTokens"], 0);
    // Sixteen characters end at the minute, leaving the seconds free.
    EXPECT_EQ(spent["clock"].get<std::string>().substr(0, 16), "2026-03-01 09:59");
    EXPECT_EQ(spent["serverTime"], spent["clock"]) << "the server counts on the device's base";

    const nlohmann::json& before = dumps[1]["player"];
    // The clock stands near 10:00:10 here, 20 s after the start; the next check falls near
    // 10:00:20, and the last dump near 10:00:25 comes just after it.
    EXPECT_EQ(before["clock"].get<std::string>().substr(0, 17), "2026-03-01 10:00:");
    EXPECT_EQ(before["freeTools"]["wall"], 0) << "no check has run since 10:00";

    const nlohmann::json& paid = dumps[2]["player"];
    EXPECT_EQ(paid["freeTools"], (nlohmann::json{{"wall", 1}, {"shake", 1}, {"noBaffle", 1}}));
    EXPECT_EQ(paid["videoTokens"], 10);
    EXPECT_EQ(paid["serverTime"], paid["clock"]);
}

// The start lies past ten o'clock, so the first check pays the day's grants and the script then
// zeroes them. The 65 s wait spans two further 30 s checks, neither of which may pay again. The
// ten frames must come before the set steps, or that first payment would land after them.
TEST_F(TumblaScript, NoGrantWithoutACheckTimePassing) {
    GameRun run = RunGame(Data(), {"--auto",
                                   "clock 2026-03-01T10:30:00; frames 10; set freeTools 0; set videoTokens 0;"
                                   "wait 65; dump; quit"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["player"]["freeTools"]["wall"], 0);
    EXPECT_EQ(dumps[0]["player"]["videoTokens"], 0);
}

TEST_F(TumblaScript, ClockJumpsAndBalanceSetsReachBothSides) {
    GameRun run =
        RunGame(Data(), {"--auto",
                         "clock 2026-03-01T08:00:00; frames 10; set tokens 1000000; set dollars 12.5;"
                         "set cards 3; set energy 0; set spins 2; dump; clock +4320; dump;"
                         "clock 2026-03-01T08:00:00; quit"});
    // The last clock step goes back in time and fails; everything before it ran.
    ASSERT_EQ(run.status, 1) << run.err << run.out;
    std::vector<std::string> failures = run.Failures();
    ASSERT_EQ(failures.size(), 1u) << run.out;
    EXPECT_NE(failures[0].find("only moves forward"), std::string::npos) << failures[0];

    std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    const nlohmann::json& set = dumps[0]["player"];
    EXPECT_EQ(set["tokens"], 1000000);
    EXPECT_EQ(set["serverTokens"], 1000000) << "the local server's store agrees";
    EXPECT_DOUBLE_EQ(set["dollars"].get<double>(), 12.5);
    EXPECT_EQ(set["cards"], 3);
    EXPECT_EQ(set["energy"], 0);
    EXPECT_EQ(set["spins"], 2);
    EXPECT_EQ(set["clock"], "2026-03-01 08:00:00");  // ten frames are a sixth of a second

    const nlohmann::json& jumped = dumps[1]["player"];
    // 4320 s is 1 h 12 min, so 08:00:00 becomes 09:12:00 on both the device's and the server's
    // clock.
    EXPECT_EQ(jumped["clock"], "2026-03-01 09:12:00");
    EXPECT_EQ(jumped["serverTime"], "2026-03-01 09:12:00");
}

TEST_F(TumblaScript, PanelStepsMoveTheMaskAndTheNewestToastWins) {
    GameRun run = RunGame(
        Data(), {"--auto",
                 "wait 0.5; panel show UISettingPanel; wait 0.6; panel show UIRewardPanel; wait 0.6; dump;"
                 "panel close UIRewardPanel; wait 0.6; dump; panel close UISettingPanel; wait 0.5; dump;"
                 "toast first; toast second; dump; panel show UICollectionPanel; wait 0.5; dump; quit"});
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    // In order: both panels open, the newer closed, both closed, two toasts shown, a third panel
    // opened.
    std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 5u) << run.out;
    EXPECT_EQ(dumps[0]["ui"]["mask"]["owner"], "UIRewardPanel") << "under the newer panel";
    EXPECT_NEAR(dumps[0]["ui"]["mask"]["alpha"].get<double>(), 0.7, 1e-3);
    EXPECT_EQ(dumps[1]["ui"]["mask"]["owner"], "UISettingPanel") << "back under the older one";
    EXPECT_FALSE(dumps[2]["ui"]["mask"]["active"].get<bool>()) << "the 0.3 s close, then a 0.15 s fade";
    EXPECT_EQ(dumps[3]["ui"]["toast"]["text"], "second");
    EXPECT_EQ(dumps[4]["ui"]["records"].back(), "UICollectionPanel");

    // A name the panel table does not declare is refused before the first frame.
    GameRun unknown = RunGame(Data(), {"--auto", "wait 0.5; panel show UINoSuchPanel; quit"});
    EXPECT_EQ(unknown.status, 2) << unknown.out;
    EXPECT_NE(unknown.err.find("not a declared panel"), std::string::npos) << unknown.err;
}

TEST_F(TumblaScript, TheSameScriptMovesTheSameItemsInEveryRun) {
    // Past the login screen, without the tutorial, whose first step would take the hold.
    const std::vector<std::string> script{"--auto", "guide 7; frames 20; hold 270 300 4; wait 3; dump; quit"};
    std::vector<nlohmann::json> runs;
    fs::create_directories(Data());  // the runs' folders and output files go in it
    for (int i = 0; i < 2; ++i) {
        // Each run gets a folder of its own, so the second does not start from the first one's
        // save.
        GameRun run = RunGame(Data() / ("run" + std::to_string(i)), script);
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        ASSERT_EQ(run.Dumps().size(), 1u) << run.out;
        runs.push_back(run.Dumps()[0]["player"]);
    }
    // Without a drop the comparisons below would hold trivially.
    EXPECT_GT(runs[0]["drops"].get<int>(), 0);
    EXPECT_EQ(runs[0]["drops"], runs[1]["drops"]);
    EXPECT_EQ(runs[0]["energy"], runs[1]["energy"]);
    EXPECT_EQ(runs[0]["itemsOnBoard"], runs[1]["itemsOnBoard"]) << "the board's draws are seeded";
}

TEST_F(TumblaScript, ASeededReplayMeetsTheSameServerDrawsAndAnotherSeedOthers) {
    // The collectors' tiers come from the local server's reward queues: a few
    // seconds of holding draw hundreds of them.
    auto play = [&](const std::string& name, const std::string& seed) {
        GameRun run = test::RunGame(
            TUMBLA_EXE, dir.Path() / name,
            {"--auto", "clock 2027-01-04T09:00:00; wait 1; guide 7; hold 270 600 8; wait 4; dump; quit"},
            {{"TUMBLA_SERVER_SEED", seed}});
        // An ASSERT would not compile here, since it returns void from a lambda that returns a
        // value.
        EXPECT_EQ(run.status, 0) << run.err;
        const auto dumps = run.Dumps();
        return dumps.empty() ? nlohmann::json() : dumps[0];
    };
    const nlohmann::json a = play("a", "41"), b = play("b", "41"), c = play("c", "42");
    // Two null values would compare equal, so the draws must be shown to exist first.
    ASSERT_TRUE(a["server"]["draws"].is_object()) << a.dump();
    EXPECT_EQ(a["server"]["draws"], b["server"]["draws"]);
    EXPECT_EQ(a["board"]["items"], b["board"]["items"]);
    EXPECT_EQ(a["player"]["tokens"], b["player"]["tokens"]);
    // Shows that the seed takes effect; equal draws under one seed would also come from a server
    // that ignored it.
    EXPECT_NE(a["server"]["draws"], c["server"]["draws"]);
}

}  // namespace
}  // namespace tumbla
