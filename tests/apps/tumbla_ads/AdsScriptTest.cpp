// Rewarded videos in the real game, headless, on a scratch data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

// Outcome of one launch of the game. The status stays -1 unless the process exits by itself, so a
// check for 0 also catches a run that was killed.
struct GameRun {
    int status = -1;
    std::vector<nlohmann::json> steps;  // every result line

    std::vector<nlohmann::json> Of(const std::string& op) const {
        std::vector<nlohmann::json> out;
        for (const auto& s : steps)
            if (s.value("op", "") == op) out.push_back(s);
        return out;
    }
    // The state of every dump step, in order.
    std::vector<nlohmann::json> Dumps() const {
        std::vector<nlohmann::json> out;
        for (const auto& s : Of("dump")) out.push_back(s["state"]);
        return out;
    }
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `env` is "NAME=value ..." put before the command; the script has no quotes.
GameRun RunGame(const fs::path& data, const std::string& script, const std::string& env = "") {
    // The output files are named by adding to the folder's path, so folder "a" gets "a.out" and
    // "a.err" beside it, and the data folder itself holds none of the harness's files.
    fs::create_directories(data);
    const fs::path out = data.string() + ".out";
    // The single quotes keep the shell from splitting the script at its spaces and semicolons. The
    // error stream goes to its own file so that it cannot mix with the result lines parsed below.
    const std::string command = "env " + env + " TUMBLA_DATA_DIR=" + data.string() + "/ " + TUMBLA_EXE +
                                " --headless --auto '" + script + "' > " + out.string() + " 2> " +
                                data.string() + ".err";
    GameRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. The code can be read from it only after
    // a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(ReadAll(out));
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not JSON parses to a discarded value. That is not an
        // object, so plain text among the results is skipped.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("op")) run.steps.push_back(j);
    }
    return run;
}

// GoogleTest builds a new fixture for each test, so each one has its own temporary folder, and
// runs within a test are kept apart by subfolder names.
class AdsScript : public ::testing::Test {
protected:
    test::TempDir dir;
};

// While the video plays the game is paused, so the script counts frames.
constexpr const char* kWatchAndSkip =
    "wait 4; dump; ad show GetToken; frames 60; dump; frames 900; ad close; frames 5; dump; "
    "wait 3; ad show Wall; frames 120; click AdVideo/closeBtn; frames 5; dump; quit";

// The script dumps four times: before the first video, 60 frames into it, after it was closed at
// 960 frames, and after a second video was closed at only 120 frames.
TEST_F(AdsScript, AWatchedVideoPaysTheCallerAndLuckyEnergyAndAnEarlyCloseSkips) {
    GameRun run = RunGame(dir.Path() / "a", kWatchAndSkip);
    ASSERT_EQ(run.status, 0);
    const auto dumps = run.Dumps();
    // This must be an ASSERT, because the checks below index the list up to 3.
    ASSERT_EQ(dumps.size(), 4u);
    const nlohmann::json& ready = dumps[0]["ads"];
    EXPECT_TRUE(ready["canShow"]) << "ready within the stand-in's latency: " << ready.dump();

    const nlohmann::json& playing = dumps[1];
    EXPECT_TRUE(playing["ads"]["video"]["open"]);
    EXPECT_FALSE(playing["ads"]["video"]["completed"]);
    EXPECT_EQ(playing["engine"]["timeScale"], 0.0) << "the game is paused under the video";
    EXPECT_EQ(playing["ads"]["caller"]["rewarded"], 0) << "nothing is paid before the close";

    const nlohmann::json& watched = dumps[2]["ads"];
    EXPECT_FALSE(watched["video"]["open"]);
    EXPECT_EQ(watched["caller"]["rewarded"], 1);
    EXPECT_EQ(watched["rewards"], 1);
    EXPECT_EQ(watched["luckyEnergyGrants"], 1);
    EXPECT_EQ(dumps[2]["engine"]["timeScale"], 1.0);

    const nlohmann::json& skipped = dumps[3]["ads"];
    // The counters run over the whole session, so after the skip the rewarded count must still be
    // the 1 from the first video.
    EXPECT_EQ(skipped["caller"]["skipped"], 1);
    EXPECT_EQ(skipped["caller"]["rewarded"], 1);
    EXPECT_EQ(skipped["skips"], 1);
    EXPECT_EQ(skipped["luckyEnergyGrants"], 1) << "a skipped video adds no lucky energy";
    EXPECT_EQ(skipped["shows"], 2);

    // The caller's analytics: start, then success for the watched video and no for the skipped one.
    const std::string analytics = ReadAll(dir.Path() / "a" / "analytics.jsonl");
    // This is a plain text search, so it depends on the order of the keys and on there being no
    // spaces between them in the written line.
    EXPECT_NE(analytics.find(R"("event":"token_ads","params":[{"name":"success")"), std::string::npos);
    EXPECT_NE(analytics.find(R"("event":"wall_ads","params":[{"name":"no")"), std::string::npos);
}

// Both runs share script and environment but start from separate new folders, so nothing saved by
// the first can reach the second.
TEST_F(AdsScript, TwoRunsOfOneScriptGiveTheSameAdsDumps) {
    // A fill below 1 makes the draws matter.
    const std::string env = "TUMBLA_SDK_ADFILLRATE=0.5 TUMBLA_SDK_TARNADSFILLRATE=0.5";
    const std::string script =
        "wait 3; ad show; frames 300; ad close; wait 20; dump; ad show; frames 1000; ad close; wait 30; dump; quit";
    GameRun first = RunGame(dir.Path() / "one", script, env);
    GameRun second = RunGame(dir.Path() / "two", script, env);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    const auto a = first.Dumps(), b = second.Dumps();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // The whole ads subtree is compared, so a counter added to the dump later is covered without a
    // change here.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]["ads"], b[i]["ads"]) << "dump " << i;
    // The replies to the ad steps are compared too, which catches a difference that has evened out
    // by the next dump.
    EXPECT_EQ(first.Of("ad"), second.Of("ad"));
}

TEST_F(AdsScript, WithNoFillTheCallerGetsTheNoVideoToastAndTheMediationRetriesEveryEightSeconds) {
    // The waits add up to 14 s. That leaves room for a failure by 4 s and the retry's by 12 s,
    // while a third would come 8 s after that, past the quit.
    GameRun run = RunGame(dir.Path() / "nofill", "wait 4; ad show; frames 2; dump; wait 10; quit",
                      "TUMBLA_SDK_ADFILLRATE=0");
    ASSERT_EQ(run.status, 0);
    const auto shows = run.Of("ad");
    // Exactly one reply is required before it is indexed. The step itself must answer that no
    // video was shown.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_FALSE(shows[0]["shown"]);
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(dumps[0]["ui"]["toast"]["active"]);
    EXPECT_EQ(dumps[0]["ui"]["toast"]["text"], "No video is available right now. Please try again later.");
    EXPECT_FALSE(dumps[0]["ads"]["video"]["open"]);

    // One failure by 4 s, the retry's failure 8 s later.
    const std::string analytics = ReadAll(dir.Path() / "nofill" / "analytics.jsonl");
    std::vector<long long> failures;
    std::istringstream lines(analytics);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == "ad_reward_fail") failures.push_back(j["time"].get<long long>());
    }
    // The count stands for the retry interval: a faster retry would log more than two failures in
    // the time given, and a missing one would leave a single failure. The file's text is printed
    // when it differs.
    EXPECT_EQ(failures.size(), 2u) << analytics;
}

}  // namespace
}  // namespace tumbla
