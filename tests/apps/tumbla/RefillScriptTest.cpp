// The energy refill panels in the built game, driven by scripts: an empty
// energy opens the refill panel, a watched stand-in video refills it, the
// count panel counts to the next grant and the offline panel tells the
// time away.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

using test::GameRun;

class RefillScript : public ::testing::Test {
protected:
    // A player past the tutorial (its panel would take the board taps), on a
    // configuration host whose offerwalls stay off: with offerwalls shown the
    // board opens their variants of the refill panels instead.
    GameRun Run(const std::string& script) {
        const fs::path config = dir.Path() / "config";
        if (!fs::exists(config)) {
            fs::copy(fs::path(TUMBLA_EXE).parent_path() / "../../assets/devserver/config", config);
            std::ofstream(config / "offerwall.json", std::ios::trunc) << R"({ "time": -1 })";
        }
        return test::RunGame(TUMBLA_EXE, Data(), {"--auto", "guide 7; " + script},
                             {{"TUMBLA_DEVSERVER_CONFIGDIR", config.string()}});
    }
    fs::path Data() const { return dir.Path() / "data"; }
    // The last panel of layer 1, as {name, closing}.
    static std::pair<std::string, bool> TopPanel(const nlohmann::json& state) {
        const nlohmann::json& layer = state["ui"]["layers"]["Layer1"];
        if (layer.empty()) return {"", false};
        return {layer.back()["name"].get<std::string>(), layer.back()["closing"].get<bool>()};
    }
    test::TempDir dir;
};

TEST_F(RefillScript, HoldingUntilTheEnergyIsGoneOpensTheRefillPanelAndAWatchedVideoRefillsForty) {
    GameRun run = Run(
        "clock 2027-01-04T09:00:00; frames 20; set energy 3; hold 270 600 3; frames 2; dump;"
        "click UIRoot/Canvas/Layer1/UIPhysicalPanel/Content/btnNormalVideo; frames 2; dump;"
        "frames 960; ad close; frames 60; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;

    EXPECT_EQ(TopPanel(dumps[0]), std::make_pair(std::string("UIPhysicalPanel"), false));
    EXPECT_EQ(dumps[0]["refill"]["energy"], 0);
    EXPECT_EQ(dumps[0]["refill"]["videoRefills"], 30);
    EXPECT_EQ(dumps[0]["refill"]["refillPanel"]["remaining"], "Video refills left today: 30");

    EXPECT_EQ(TopPanel(dumps[1]).second, true) << "the panel closes as the video starts";
    EXPECT_EQ(dumps[1]["ads"]["video"]["open"], true);

    EXPECT_EQ(dumps[2]["refill"]["energy"], 40);
    EXPECT_EQ(dumps[2]["refill"]["videoRefills"], 29);
    EXPECT_EQ(dumps[2]["ads"]["rewards"], 1);
    EXPECT_EQ(dumps[2]["player"]["energy"], 40);
}

TEST_F(RefillScript, WithNoVideoRefillLeftTheCountPanelCountsToTenOClockAndCloses) {
    GameRun run = Run(
        "clock 2027-01-04T09:59:50; frames 20; set energy 0; set videoTokens 0; tap 270 600; frames 2; dump;"
        "wait 5; dump; wait 5; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_EQ(TopPanel(dumps[0]), std::make_pair(std::string("UICountPanel"), false));
    EXPECT_EQ(dumps[0]["refill"]["countPanel"],
              (nlohmann::json{{"name", "UICountPanel"}, {"hour", "0"}, {"min", "0"}, {"sec", "9"}}));
    EXPECT_EQ(dumps[1]["refill"]["countPanel"]["sec"], "4");
    EXPECT_NE(TopPanel(dumps[2]), std::make_pair(std::string("UICountPanel"), false)) << "closed at 10:00";
}

TEST_F(RefillScript, AfterADayAndAnHourAwayTheOfflinePanelReadsTotalHours) {
    GameRun first = Run("clock 2027-01-04T09:00:00; frames 20; set energy 10; quit");
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    GameRun back = Run("clock 2027-01-04T09:00:00; clock +90061; frames 30; dump; quit");
    ASSERT_EQ(back.status, 0) << back.err << back.out;
    const std::vector<nlohmann::json> dumps = back.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << back.out;
    EXPECT_EQ(TopPanel(dumps[0]), std::make_pair(std::string("UIOfflinePanel"), false));
    EXPECT_EQ(dumps[0]["refill"]["offlineTime"], 90061);
    EXPECT_EQ(dumps[0]["refill"]["offlineToken"], 30) << "the energy left (10) refilled to 40";
    const std::string hint = dumps[0]["refill"]["offlinePanel"]["hint"];
    EXPECT_NE(hint.find("<color=#458FFF>25:01:01</color>"), std::string::npos) << hint;
    EXPECT_NE(hint.find("<color=#FFAE00>30</color>"), std::string::npos) << hint;
}

}  // namespace
}  // namespace tumbla
