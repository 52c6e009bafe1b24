// The social account in the built game, driven by scripts against the
// embedded stand-ins: the login stand-in answers from its settings (the run
// is headless), the picture comes from the stand-in's avatar page, the
// account entry remembers the binding across a restart, a failed check ends
// with "Login error", and a cover takes over the remote stand-in's record.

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

using test::GameRun;

class SocialScript : public ::testing::Test {
protected:
    GameRun Run(const std::string& script) { return test::RunGame(TUMBLA_EXE, Data(), {"--headless", "--auto", script}); }
    fs::path Data() const { return dir.Path() / "data"; }
    test::TempDir dir;
};

TEST_F(SocialScript, ALoginShowsTheProfileWithItsPictureAndARestartOpensTheAccountPanelDirectly) {
    GameRun first = Run("frames 10; social entry; frames 30; social login; frames 60; dump; quit");
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    std::vector<nlohmann::json> dumps = first.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << first.out;
    const nlohmann::json& social = dumps[0]["social"];
    EXPECT_EQ(social["bound"], true);
    EXPECT_EQ(social["name"], "Robin Tumbler");
    EXPECT_EQ(social["panels"]["account"]["name"], "Robin Tumbler");
    EXPECT_EQ(social["panels"]["account"]["picturesShown"], 1) << "downloaded from the avatar page";
    EXPECT_FALSE(social["panels"].contains("facebook"));

    GameRun second = Run("frames 10; social entry; frames 60; dump; quit");
    ASSERT_EQ(second.status, 0) << second.err << second.out;
    dumps = second.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << second.out;
    EXPECT_EQ(dumps[0]["social"]["checks"], 0) << "no new login";
    EXPECT_EQ(dumps[0]["social"]["panels"]["account"]["name"], "Robin Tumbler");
    EXPECT_EQ(dumps[0]["social"]["panels"]["account"]["picturesShown"], 1)
        << "the picture of the earlier run's address still arrives";
}

TEST_F(SocialScript, AFailedCheckShowsNetErrorThenLoginError) {
    GameRun run = Run("frames 10; social fail check; social entry; frames 30; social login; frames 60; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    const nlohmann::json& social = dumps[0]["social"];
    EXPECT_EQ(social["toasts"], nlohmann::json({"Net error", "Login error"}));
    EXPECT_EQ(social["bound"], false);
    EXPECT_EQ(social["panels"], nlohmann::json::object()) << "the login panel has closed";
    EXPECT_EQ(dumps[0]["ui"]["toast"]["text"], "Login error");
}

TEST_F(SocialScript, CoveringTakesOverTheRemoteRecord) {
    GameRun run = Run(
        "frames 10; social entry; frames 30; social login; frames 60; panel close UIAccountPanel; frames 30;"
        "set tokens 500; set dollars 3; social cover; frames 30; social yes; frames 60;"
        "dump; quit");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<nlohmann::json> dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_GT(dumps[0]["social"]["userId"].get<int>(), 0) << "the stand-in made the record on first use";
    // A new remote record holds nothing: what the board credited since is all that is left.
    EXPECT_LT(dumps[0]["player"]["tokens"].get<int>(), 500) << "its balance replaced the device's";
    EXPECT_EQ(dumps[0]["player"]["dollars"], 0.0);
    EXPECT_EQ(dumps[0]["player"]["energy"], 0) << "and so did its energy slots";
    EXPECT_EQ(dumps[0]["social"]["panels"], nlohmann::json::object());
}

}  // namespace
}  // namespace tumbla
