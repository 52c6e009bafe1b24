// The login screen, the settings and the contact mail in the built game,
// run as a player's process on a scratch data folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Both prefixes end in a slash, so a click step only has to append the path of a button below the
// panel's content.
constexpr const char* kNet4 = "UIRoot/Canvas/Layer4/UINetPanel/Content/";
constexpr const char* kSettings = "UIRoot/Canvas/Layer1/UISettingPanel/Content/";
// Nobody listens on the discard port of loopback.
const std::map<std::string, std::string> kMakerDown = {{"TUMBLA_BACKEND_MAKERBASEURL", "http://127.0.0.1:9"}};

class LoginScript : public ::testing::Test {
protected:
    // Every run of one test uses the same data folder, so a second call acts as a restart of the
    // same player. The fixture, and its folder with it, is new for each test, which makes the
    // first run a new player's.
    GameRun Run(const std::string& steps, const std::map<std::string, std::string>& env = {}) {
        return test::RunGame(TUMBLA_EXE, Data(), {"--auto", steps}, env);
    }
    fs::path Data() const { return dir.Path() / "data"; }
    // The names come in the order of the dump, and the tests compare that order too. The layer
    // must be present in the dump, because reading a missing key of a const json is not allowed.
    static std::vector<std::string> Panels(const nlohmann::json& dump, const std::string& layer) {
        std::vector<std::string> names;
        for (const auto& p : dump["ui"]["layers"][layer]) names.push_back(p["name"]);
        return names;
    }
    test::TempDir dir;
};

TEST_F(LoginScript, AFreshStartShowsTheBarThenHandsOverToTheMainScreen) {
    // The first two dumps fall at frames 4 and 10, while the login is still open, so the bar can
    // be compared between them; the third comes three seconds later, after the hand-over.
    GameRun run = Run("frames 4; dump; frames 6; dump; wait 3; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_EQ(Panels(dumps[0], "Layer1"), std::vector<std::string>{"UILoginPanel"});
    EXPECT_TRUE(dumps[0]["ui"]["login"]["open"].get<bool>());
    const double early = dumps[0]["ui"]["login"]["bar"].get<double>();
    const double later = dumps[1]["ui"]["login"]["bar"].get<double>();
    EXPECT_GT(later, early) << "the bar moves on";
    EXPECT_EQ(dumps[2]["player"]["phase"], "Ready");
    // A new player: the tutorial opens over the main screen.
    EXPECT_EQ(Panels(dumps[2], "Layer1"), (std::vector<std::string>{"UIMainPanel", "UICoinFlyPanel", "UIGuidePanel"}));
    EXPECT_FALSE(dumps[2]["ui"]["login"]["open"].get<bool>());
}

TEST_F(LoginScript, WithoutTheMakerBackendAFirstRunWaitsOnTheNetPanelUntilClosedThenQuitsWithItsSaves) {
    std::string steps = "wait 1; dump; ";
    // Each retry must end on the same panel in the same phase. With the dump before the loop that
    // makes the four dumps checked below.
    for (int i = 0; i < 3; ++i) steps += std::string("click ") + kNet4 + "retryBtn; wait 1; dump; ";
    steps += std::string("click ") + kNet4 + "closeBtn; wait 1; dump";
    GameRun run = Run(steps, kMakerDown);
    // The game quits on its own one frame after the close: the script's last
    // wait is cut short, and its dump never runs.
    ASSERT_EQ(run.status, 1) << run.err << run.out;
    ASSERT_EQ(run.Failures().size(), 1u) << run.out;
    EXPECT_NE(run.Failures()[0].find("the app quit"), std::string::npos) << run.Failures()[0];
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 4u) << run.out;
    for (const auto& d : dumps) {
        EXPECT_EQ(Panels(d, "Layer4"), std::vector<std::string>{"UINetPanel"});
        EXPECT_EQ(d["player"]["phase"], "LoggingIn");
    }
    EXPECT_TRUE(fs::exists(Data() / "config")) << "the player file was saved on the way out";
    EXPECT_TRUE(fs::exists(Data() / "serverConfig"));
}

TEST_F(LoginScript, AReturningPlayerLogsInAtOnceWhileTheMakerBackendIsDown) {
    // This run has the maker backend up and leaves a logged-in player in the data folder; without
    // it the next run would be a first run and wait on the net panel.
    ASSERT_EQ(Run("wait 2; quit").status, 0);
    GameRun run = Run("wait 1; dump; quit", kMakerDown);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["player"]["phase"], "Ready");
    EXPECT_TRUE(Panels(dumps[0], "Layer4").empty());
}

TEST_F(LoginScript, TheSoundSwitchSetsBothVolumesAndARestartKeepsThem) {
    // The click flips the switch, so the same script turns the sound off in the first run and on
    // again in the third. The run between them does not click and shows only what was saved.
    const std::string open = std::string("wait 1; panel show UISettingPanel; wait 0.5; click ") + kSettings +
                             "voiceRow/btnVoice; wait 0.3; dump; quit";
    GameRun off = Run(open);
    ASSERT_EQ(off.status, 0) << off.err;
    ASSERT_EQ(off.Dumps().size(), 1u) << off.out;
    EXPECT_EQ(off.Dumps()[0]["sound"]["effectVol"], 0.0);
    EXPECT_EQ(off.Dumps()[0]["sound"]["bgmVol"], 0.0);
    EXPECT_EQ(off.Dumps()[0]["ui"]["settings"]["voice"], "set_voice_off");

    // Nothing here touches the switch, so volume 0 can only come from the data folder.
    GameRun kept = Run("wait 1; panel show UISettingPanel; wait 0.5; dump; quit");
    ASSERT_EQ(kept.Dumps().size(), 1u) << kept.out;
    EXPECT_EQ(kept.Dumps()[0]["sound"]["effectVol"], 0.0);
    EXPECT_EQ(kept.Dumps()[0]["ui"]["settings"]["voice"], "set_voice_off");

    GameRun on = Run(open);
    ASSERT_EQ(on.Dumps().size(), 1u) << on.out;
    EXPECT_EQ(on.Dumps()[0]["sound"]["effectVol"], 1.0);
    EXPECT_EQ(on.Dumps()[0]["sound"]["bgmVol"], 1.0);
    EXPECT_EQ(on.Dumps()[0]["ui"]["settings"]["voice"], "set_voice_on");
}

TEST_F(LoginScript, SettingsInfoShowsTheTipsAndTheProbabilityPageTheLiveOdds) {
    // The button opens the tips, type 0; the info step then brings up the probability page, and
    // each page has its own dump.
    GameRun run = Run(std::string("wait 1; panel show UISettingPanel; wait 0.5; click ") + kSettings +
                      "btnInfo; wait 0.5; dump; info probability; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    EXPECT_EQ(dumps[0]["ui"]["info"]["type"], 0);
    EXPECT_EQ(dumps[0]["ui"]["info"]["title"], "Tips");
    const std::string odds = dumps[1]["ui"]["info"]["probability"];
    // A new player: the first roulette is fixed, the slot tables of variant A apply.
    for (const char* part : {"Roulette, next spin", "30 tokens  100%  (fixed result)", "Golden 777 pays",
                             "Today's limits: dollars $0.00 of $80.00, gift cards 0 of 4", "A token through a collector becomes",
                             "1 tokens  45.6%"})
        EXPECT_NE(odds.find(part), std::string::npos) << part << "\n" << odds;
}

TEST_F(LoginScript, TheContactButtonOpensOneEncodedSupportMail) {
    const fs::path opened = dir.Path() / "opened.txt";
    const fs::path script = dir.Path() / "opener";
    // Stands in for the desktop's opener and appends its first argument as one line, so the number
    // of lines is the number of openings. The address is passed to printf as data, not as the
    // format, because its percent codes would otherwise be read as conversions. The stream is a
    // temporary that closes at the end of this statement, so the script is complete before the
    // game starts it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    // The file is created without execute permission, and the opener could not be started without
    // it.
    fs::permissions(script, fs::perms::owner_all);
    GameRun run = Run(std::string("wait 1; panel show UISettingPanel; wait 0.5; click ") + kSettings +
                          "contactBtn; wait 1; quit",
                      {{"TUMBLA_APP_URLOPENER", script.string()}});
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(opened);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 tests for a prefix. In the encoded text %5B and %5D are the square
    // brackets and %20 is a space, so the subject reads [Tumbla] [Android].
    EXPECT_EQ(lines[0].rfind("mailto:support@tumbla.invalid?subject=%5BTumbla%5D%20%5BAndroid%5D&body=%5BTumbla%20", 0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[0].find(' '), std::string::npos) << "every space encoded";
}

}  // namespace
}  // namespace tumbla
