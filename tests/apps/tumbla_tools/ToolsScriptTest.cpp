// The tool panels, the spin-again offers and the balloon boost in the built
// game, headless, each run on a scratch data folder. Every script starts
// past the tutorial (guide step 5), so the panels open on Layer2.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

using test::GameRun;
using test::ReadAll;

// These prefixes end in a slash so that a child's name can be appended to make the full scene path
// a click step takes. A renamed or moved panel breaks the clicks built on them.
const std::string kMain = "UIRoot/Canvas/Layer1/UIMainPanel/Content/";
const std::string kPanels = "UIRoot/Canvas/Layer2/";
const std::string kBalloon = kMain + "flyBuffBtn/img";
// A video plays 15 s; the game is paused under it, so scripts count frames.
const std::string kWatchVideo = "frames 960; ad close; frames 2; ";

// Runs one whole game process on `data` and returns once it has ended. Calling it again with the
// same folder continues the saved player, which the boost's restart test relies on; entries in
// `env` change the game's settings for that run alone.
GameRun Play(const fs::path& data, const std::string& script, const std::map<std::string, std::string>& env = {}) {
    return test::RunGame(TUMBLA_EXE, data, {"--auto", script}, env);
}

// The names of the open panels, every layer.
std::vector<std::string> OpenPanels(const nlohmann::json& dump) {
    // The names are gathered layer by layer and duplicates are kept, so counting a name shows
    // whether a panel was opened twice.
    std::vector<std::string> names;
    for (const auto& [layer, panels] : dump["ui"]["layers"].items())
        for (const auto& p : panels) names.push_back(p["name"]);
    return names;
}

bool IsOpen(const nlohmann::json& dump, const std::string& panel) {
    const auto names = OpenPanels(dump);
    return std::find(names.begin(), names.end(), panel) != names.end();
}

// GoogleTest builds a new fixture for each test, so each has its own scratch folder. Within one
// test, `Data` with different names gives separate players, while the same name gives the same
// player again.
class ToolsScript : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path Data(const std::string& name = "data") const { return dir.Path() / name; }
    // Reads the whole event log as text. The tests look for a piece of compact JSON in it, so a
    // match depends on the order of the keys and on there being no spaces between them.
    std::string Analytics(const std::string& name = "data") const { return ReadAll(Data(name) / "analytics.jsonl"); }
};

TEST_F(ToolsScript, AFreeUseStartsTheWallAtOnceAndTheWallCountsDownToZero) {
    // The dumps fall 1, 179 and 180 s after the tool starts. With a 180 s wall they read 179, 1
    // and 0, which pins both the length and the last tick.
    const GameRun run = Play(Data(), "tools guide 5; wait 2; set freeTools 1; click " + kMain + "wallBtn; wait 1; dump; click " +
                                        kPanels + "UIWallPanel/Content/btnVideoADBtn; wait 1; dump; wait 178; dump; "
                                        "wait 1; dump; quit");
    // The exit status comes first because a run that broke off makes the later checks meaningless.
    // The streamed `Failures()[0]` is evaluated only when its assertion fails, so it does not
    // index an empty list.
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto dumps = run.Dumps();
    // This has to be a fatal assertion: the lines below index the dumps directly, and reading past
    // the end of the vector is undefined.
    ASSERT_EQ(dumps.size(), 4u);

    EXPECT_TRUE(IsOpen(dumps[0], "UIWallPanel"));
    EXPECT_EQ(dumps[0]["tools"]["panels"]["wall"]["freeCount"], 1);
    EXPECT_FALSE(dumps[0]["main"]["tools"]["wall"]["clickFlag"]) << "the button waits for its panel";

    const nlohmann::json& started = dumps[1];
    EXPECT_FALSE(IsOpen(started, "UIWallPanel"));
    EXPECT_EQ(started["main"]["tools"]["wall"]["count"], 179);
    EXPECT_TRUE(started["main"]["tools"]["wall"]["clickFlag"]) << "the closed panel gives the button back";
    EXPECT_EQ(started["player"]["freeTools"]["wall"], 0);
    EXPECT_EQ(started["tools"]["hints"]["wall"]["step"], 2);
    EXPECT_EQ(started["ads"]["shows"], 0) << "a free use plays no video";

    EXPECT_EQ(dumps[2]["main"]["tools"]["wall"]["count"], 1);
    EXPECT_EQ(dumps[3]["main"]["tools"]["wall"]["count"], 0);
}

TEST_F(ToolsScript, WithoutAFreeUseOrAVideoTheToastShowsAndThePanelStaysUntilClosed) {
    const std::string panel = kPanels + "UIShakePanel/Content/";
    // With no free use left and a fill rate of 0, neither way to the tool is open. The button is
    // tapped twice, with a dump two frames after each tap, and the panel must be in the same state
    // both times; only then is it closed.
    const GameRun run = Play(Data(),
                            "tools guide 5; wait 2; set freeTools 0; click " + kMain + "shakeBtn; wait 1; click " + panel +
                                "btnVideoADBtn; frames 2; dump; wait 0.5; click " + panel + "btnVideoADBtn; frames 2; dump; wait 0.5; click " +
                                panel + "closeBtn; wait 1; dump; quit",
                            {{"TUMBLA_SDK_ADFILLRATE", "0"}});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    // Both refused taps must leave the same state; the trace tells which of the two dumps failed.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsOpen(dumps[i], "UIShakePanel"));
        EXPECT_TRUE(dumps[i]["tools"]["panels"]["shake"]["btnFlag"]) << "the tap guard is set again";
        EXPECT_TRUE(dumps[i]["ui"]["toast"]["active"]);
        EXPECT_EQ(dumps[i]["ui"]["toast"]["text"], "No video is available right now. Please try again later.");
    }
    EXPECT_FALSE(IsOpen(dumps[2], "UIShakePanel"));
    EXPECT_TRUE(dumps[2]["main"]["tools"]["shake"]["clickFlag"]) << "closing without the tool gives the button back";
    EXPECT_EQ(dumps[2]["main"]["tools"]["shake"]["count"], 0);
    // The pattern includes the closing quote after `no`, so only that exact value matches, while
    // further parameters may follow it.
    EXPECT_NE(Analytics().find(R"("event":"shake_ads","params":[{"name":"no")"), std::string::npos);
}

TEST_F(ToolsScript, AWatchedVideoStartsTheToolAndAddsASavedCoin) {
    // The first dump is taken two frames after the tap, with the video still open, and the second
    // one second after it was closed. Comparing them shows that the tool starts on the close and
    // not on the tap.
    const GameRun run = Play(Data(), "tools guide 5; wait 4; set freeTools 0; click " + kMain + "noBaffleBtn; wait 1; click " +
                                        kPanels + "UINoBafflePanel/Content/btnVideoADBtn; frames 2; dump; " + kWatchVideo +
                                        "wait 1; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(dumps[0]["ads"]["video"]["open"]);
    EXPECT_EQ(dumps[0]["main"]["tools"]["noBaffle"]["count"], 0) << "nothing before the video closes";
    // A 60 s tool read one second after its start. The count would be lower if it had been running
    // under the video.
    EXPECT_EQ(dumps[1]["main"]["tools"]["noBaffle"]["count"], 59);
    EXPECT_FALSE(IsOpen(dumps[1], "UINoBafflePanel"));
    // The exact text can be expected because the data folder is new, so this video's coin is the
    // first one saved.
    EXPECT_EQ(dumps[1]["main"]["jars"]["saved"], "1/6");
    const std::string analytics = Analytics();
    EXPECT_NE(analytics.find(R"("event":"clear_ads","params":[{"name":"start")"), std::string::npos);
    EXPECT_NE(analytics.find(R"("event":"clear_ads","params":[{"name":"success")"), std::string::npos);
}

TEST_F(ToolsScript, TwoEmptySlotResultsMakeOneOfferWhoseCloseButtonComesAfterThreeSeconds) {
    // The offer is dumped about 1 s and then 3.1 s after it is asked for, one on each side of the
    // three seconds. The click on the close button comes after the second dump because the button
    // is not shown before then.
    const GameRun run = Play(Data(), "tools guide 5; wait 2; tools again slots; tools again slots; wait 1; dump; wait 2.1; "
                                    "dump; click " + kPanels + "UISlotsAgainPanel/Content/closeBtn; wait 1; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u);
    const auto open = OpenPanels(dumps[0]);
    // `IsOpen` would also pass with two offers stacked on each other, so the name is counted
    // instead.
    EXPECT_EQ(std::count(open.begin(), open.end(), "UISlotsAgainPanel"), 1);
    EXPECT_FALSE(dumps[0]["tools"]["panels"]["slotsAgain"]["closeVisible"]);
    EXPECT_TRUE(dumps[1]["tools"]["panels"]["slotsAgain"]["closeVisible"]);
    EXPECT_FALSE(IsOpen(dumps[2], "UISlotsAgainPanel"));
    EXPECT_FALSE(dumps[2]["main"]["againFlags"]["slots"]);
    EXPECT_NE(Analytics().find(R"("event":"slotsx2_ads","params":[{"name":"no")"), std::string::npos);
}

// The video is closed after 60 frames, far short of the 960 that `kWatchVideo` waits, so no reward
// has been earned. The offer must still end as if it had been refused, with its panel closed and
// its flag lowered.
TEST_F(ToolsScript, AnOfferWhoseVideoClosesBeforeItsRewardIsDeclined) {
    // A flag left up would keep a night waiting on the offer for good.
    const GameRun run = Play(Data(), "tools guide 5; wait 4; tools again slots; wait 1; click " + kPanels +
                                        "UISlotsAgainPanel/Content/confirmBtn; frames 60; ad close; wait 1; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_FALSE(dumps[0]["ads"]["video"]["open"]);
    EXPECT_FALSE(IsOpen(dumps[0], "UISlotsAgainPanel"));
    EXPECT_FALSE(dumps[0]["main"]["againFlags"]["slots"]);
    EXPECT_EQ(dumps[0]["player"]["spins"], 0) << "no reward, no spin";
}

TEST_F(ToolsScript, TheRouletteOfferWaitsForTheVideosCloseAndPaysASpin) {
    // The panel is looked at under the open video and again after the close, since the offer may
    // only be settled once the video has gone.
    const GameRun run = Play(Data(), "tools guide 5; wait 4; tools again roulette; wait 1; click " + kPanels +
                                        "UIRouletteAgainPanel/Content/confirmBtn; frames 2; dump; " + kWatchVideo +
                                        "wait 1; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_TRUE(dumps[0]["ads"]["video"]["open"]);
    EXPECT_TRUE(IsOpen(dumps[0], "UIRouletteAgainPanel")) << "it stays under the video";
    EXPECT_FALSE(IsOpen(dumps[1], "UIRouletteAgainPanel"));
    EXPECT_EQ(dumps[1]["main"]["jars"]["saved"], "1/6");
    EXPECT_NE(Analytics().find(R"("event":"roulettex2_ads","params":[{"name":"success")"), std::string::npos);
}

// The balloon flies only once the first minute is over, with the tutorial
// past step 4, a video ready and the server's dollars under the day's limit.
TEST_F(ToolsScript, TheBalloonDescendsOnlyWhenEverythingItWaitsForHolds) {
    // `name` labels the failure and also names the case's data folder, so it must be unique; a
    // repeated name would start from the player the earlier case left behind.
    struct Case {
        const char* name;
        std::string setup;
        std::map<std::string, std::string> env;
        bool descends;
    };
    // The first case meets every condition and is the control. Each of the others breaks just one:
    // the tutorial step, the dollar limit or the video. A balloon that stays up can therefore be
    // put down to that one cause.
    const std::vector<Case> cases = {
        {"ready", "tools guide 5", {}, true},
        {"tutorial", "tools guide 4", {}, false},
        {"limited", "tools guide 5; set dollars 90", {}, false},
        {"noVideo", "tools guide 5", {{"TUMBLA_SDK_ADFILLRATE", "0"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dumps come at 59.5 s, just inside the first minute, and at 69.5 s, which leaves the
        // balloon time to be seen on its way down.
        const GameRun run = Play(Data(c.name), c.setup + "; wait 59.5; dump; wait 10; dump; quit", c.env);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto dumps = run.Dumps();
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_FALSE(dumps[0]["tools"]["balloon"]["descending"]) << "never in the first minute";
        EXPECT_EQ(dumps[1]["tools"]["balloon"]["descending"], c.descends);
        if (c.descends) {
            // A `y` below zero shows that the balloon has really moved, not merely that its flag
            // was set.
            EXPECT_LT(dumps[1]["tools"]["balloon"]["y"].get<double>(), 0.0);
        }
        // An empty `env` stands for "a video is available", because the only case that sets a
        // variable is the one that turns videos off. A new case with some other variable would
        // need its own field for this.
        EXPECT_EQ(dumps[1]["tools"]["balloon"]["imageEnabled"], c.env.empty()) << "tappable only with a video";
    }
}

// A tapped balloon and a watched video: 120 s of coins, the balloon music,
// the colours switching at 60 and 15 s left, and the end after 120 ticks.
TEST_F(ToolsScript, AWatchedBalloonGivesTwoMinutesOfCoinDrops) {
    // The waits are added up from the video's close, when 120 s are left. Closing the panel takes
    // 2 s, the hold 3 s and the pause 0.5 s; another 53.5 s make 59, so the fifth dump reads 61.
    // The steps of 1, 44, 1, 14 and 1 s then give 60, 16, 15, 1 and 0. Changing any wait shifts
    // all the later readings.
    const GameRun run = Play(Data(),
                            "tools guide 5; wait 61; dump; click " + kBalloon + "; " + kWatchVideo + "dump; wait 1; click " +
                                kPanels + "UIFlyBuffPanel/Content/closeBtn; wait 1; dump; hold 270 600 3; wait 0.5; dump; "
                                "wait 53.5; dump; wait 1; dump; wait 44; dump; wait 1; dump; wait 14; dump; wait 1; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    const auto d = run.Dumps();
    ASSERT_EQ(d.size(), 10u);
    EXPECT_TRUE(d[0]["tools"]["balloon"]["descending"]);

    const nlohmann::json& watched = d[1];
    EXPECT_FALSE(watched["tools"]["balloon"]["descending"]) << "the tap put the balloon back";
    EXPECT_EQ(watched["tools"]["boost"]["leftTime"], 120);
    EXPECT_EQ(watched["tools"]["boost"]["color"], "GREEN");
    EXPECT_TRUE(watched["tools"]["boost"]["visible"]);
    EXPECT_TRUE(watched["tools"]["boost"]["doorBalloonOn"]);
    EXPECT_EQ(watched["sound"]["music"], "sounds/balloon");
    EXPECT_TRUE(IsOpen(watched, "UIFlyBuffPanel"));
    EXPECT_EQ(watched["main"]["jars"]["saved"], "1/6");

    // Ten drops, ten coins more on the board, no token more.
    const int64_t drops = d[3]["player"]["drops"].get<int64_t>() - d[2]["player"]["drops"].get<int64_t>();
    // The 3 s hold must give exactly ten drops. The coins on the board must then grow by the same
    // number, which holds only while no coin has left the board between the two dumps.
    EXPECT_EQ(drops, 10);
    EXPECT_EQ(d[3]["tools"]["board"]["coins"].get<int>() - d[2]["tools"]["board"]["coins"].get<int>(), drops);
    // Tokens may fall off during the hold, so their number may go down but not up.
    EXPECT_LE(d[3]["tools"]["board"]["tokens"], d[2]["tools"]["board"]["tokens"]);

    // Each change of colour is checked on both sides: 61 is still green and 60 orange, 16 still
    // orange and 15 red.
    const std::vector<std::pair<int, const char*>> colours = {{61, "GREEN"}, {60, "ORANGE"}, {16, "ORANGE"},
                                                               {15, "RED"}, {1, "RED"}};
    for (size_t i = 0; i < colours.size(); ++i) {
        // Row `i` belongs to dump `4 + i`, so the rows must stay in the order of the script's
        // dumps. A new row also needs its own dump and moves the final one from index 9.
        const nlohmann::json& boost = d[4 + i]["tools"]["boost"];
        EXPECT_EQ(boost["leftTime"], colours[i].first);
        EXPECT_EQ(boost["color"], colours[i].second) << colours[i].first << " s left";
        EXPECT_EQ(boost["text"], std::to_string(colours[i].first) + "s");
    }
    const nlohmann::json& ended = d[9];
    EXPECT_EQ(ended["tools"]["boost"]["leftTime"], 0);
    EXPECT_FALSE(ended["tools"]["boost"]["balloonFlag"]);
    EXPECT_FALSE(ended["tools"]["boost"]["visible"]);
    // The board's own music comes back: the day's, or the night's when the
    // drops meanwhile lit the collectors and filled the car.
    EXPECT_NE(ended["sound"]["music"], "sounds/balloon");
    // Only the day has one expected track here; if night has fallen, the check above that the
    // balloon music has stopped is all that is asked.
    if (ended["cycle"]["state"] == "DAY") {
        EXPECT_EQ(ended["sound"]["music"], "sounds/bgm");
    }
}

TEST_F(ToolsScript, ABoostLeftAtFiftySecondsResumesOrangeAfterARestart) {
    // After 70.5 s the boost has ticked 70 times, leaving 120 - 70 = 50. The extra half second
    // keeps the dump away from the edge of a tick.
    const GameRun first = Play(Data(), "tools guide 5; wait 61; click " + kBalloon + "; " + kWatchVideo +
                                          "wait 70.5; dump; quit");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(first.Failures().empty()) << first.Failures()[0];
    // `at(0)` throws if the run left no dump, which fails the test instead of reading past the
    // end.
    ASSERT_EQ(first.Dumps().at(0)["tools"]["boost"]["leftTime"], 50);

    // The boost resumes with the main screen, after the login (whose length
    // in game time varies with how fast the build runs): 3 s on, it has
    // counted at most those seconds.
    const GameRun second = Play(Data(), "wait 3; dump; wait 35; dump; quit");
    // The script sets no guide step and no boost, so what the dumps show comes from the data
    // folder the first run left.
    ASSERT_EQ(second.status, 0) << second.err;
    const auto d = second.Dumps();
    ASSERT_EQ(d.size(), 2u);
    // A missing `leftTime` becomes -1, which falls outside the range below and is reported as an
    // ordinary failure.
    const int resumed = d[0]["tools"]["boost"].value("leftTime", -1);
    EXPECT_GE(resumed, 47);
    EXPECT_LE(resumed, 50);
    EXPECT_EQ(d[0]["tools"]["boost"]["color"], "ORANGE");
    EXPECT_TRUE(d[0]["tools"]["boost"]["counting"]);
    EXPECT_TRUE(d[0]["tools"]["boost"]["visible"]);
    EXPECT_EQ(d[0]["sound"]["music"], "sounds/balloon");
    // The second reading is compared with the first, not with a fixed number, so the login's
    // length cancels out. From 47 to 50 it comes to 12 to 15, which is red throughout, so the
    // colour can be checked exactly.
    EXPECT_EQ(d[1]["tools"]["boost"].value("leftTime", -1), resumed - 35);
    EXPECT_EQ(d[1]["tools"]["boost"]["color"], "RED");
}

}  // namespace
}  // namespace tumbla
