// The remote game configuration, the A/B report and the local reminders in
// the built game: scripted runs on a scratch data folder with the stand-in
// backends' configuration files in a folder of the test's own.
#include <fcntl.h>
#include <sqlite3.h>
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

void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The game, headless and verbose (the stand-ins' lines on standard error),
// on `dataDir`, with `env` added to this process's environment.
GameRun RunGame(const fs::path& dataDir, const std::string& script, const std::map<std::string, std::string>& env) {
    return test::RunGame(TUMBLA_EXE, dataDir, {"--verbose", "--auto", script}, env);
}

// Rows of the stand-in's A/B table as "test_no test_name test_group test_group_name".
std::vector<std::string> AbRows(const fs::path& db) {
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT test_no, test_name, test_group, test_group_name FROM ab_test_tags ORDER BY test_no",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < 4; ++c) {
                if (c) row += ' ';
                row += reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

std::vector<int> Ids(const nlohmann::json& push) {
    std::vector<int> ids = push["ids"].get<std::vector<int>>();
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> ids;
    for (int i = from; i <= to; ++i) ids.push_back(i);
    return ids;
}

class RemoteConfigScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The stand-in serves a copy of its own configuration files.
        fs::copy(fs::path(TUMBLA_BUILT_ASSETS) / "devserver" / "config", ConfigDir(),
                 fs::copy_options::recursive);
    }
    fs::path Data() const { return dir.Path() / "data"; }
    fs::path ConfigDir() const { return dir.Path() / "hostconfig"; }
    fs::path Settings() const { return dir.Path() / "xdg-config" / "tumbla2" / "settings.json"; }
    // The stand-in's own settings for this test (the country it answers).
    void UseStandInSettings(const nlohmann::json& devserver) {
        nlohmann::json settings{{"devserver", devserver}};
        settings["devserver"]["configDir"] = ConfigDir().string();
        WriteAll(Settings(), settings.dump());
    }
    std::map<std::string, std::string> Env() const {
        return {{"XDG_CONFIG_HOME", (dir.Path() / "xdg-config").string()},
                {"XDG_STATE_HOME", (dir.Path() / "xdg-state").string()}};
    }
    test::TempDir dir;
};

TEST_F(RemoteConfigScript, TheHostsBalloonGroupWinsAndOutlivesTheHostGoingDown) {
    WriteAll(ConfigDir() / "gameconfig.json",
             "{\r\n  \"ab_test\": [ { \"name\": \"AB_Balloon\", \"state\": 2 } ],\r\n"
             "  \"default_result\": [ { \"name\": \"roulette\", \"value\": [1, 2, 3, 4] },\r\n"
             "    { \"name\": \"slots\", \"value\": [5, 6, 7, 8] } ]\r\n}\r\n");
    UseStandInSettings(nlohmann::json::object());

    GameRun first = RunGame(Data(), "wait 60; dump; quit", Env());
    ASSERT_EQ(first.status, 0) << first.err;
    auto dumps = first.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << first.out;
    const nlohmann::json config = dumps[0]["config"];
    EXPECT_EQ(config["groups"]["AB_BALLOON"], "B") << config.dump();
    EXPECT_EQ(config["isDefaultConfig"], false);
    EXPECT_EQ(config["default_result"]["slots"], nlohmann::json({5, 6, 7, 8}));
    EXPECT_EQ(config["requests"], 1);

    // The A/B report five seconds after start, in the analytics log and the
    // stand-in's table, with the group's name.
    const std::string analytics = ReadAll(Data() / "analytics.jsonl");
    EXPECT_NE(analytics.find("\"ab_test__balloon_B\""), std::string::npos) << analytics;
    const std::string drawnAd = config["drawn"]["AB_PHYSICAL_AD_LIMIT"];
    EXPECT_NE(analytics.find("\"ab_test__physical_ad_limit_" + drawnAd + "\""), std::string::npos) << analytics;
    const auto rows = AbRows(Data() / "devserver" / "devserver.sqlite");
    EXPECT_EQ(rows, (std::vector<std::string>{"2 ab_physical_ad_limit " + drawnAd + " " + drawnAd,
                                              "3 ab_balloon B B"}));

    // Second start with the host down: the stored copy is in force, the
    // three attempts all fail and change nothing.
    auto down = Env();
    down["TUMBLA_BACKEND_MODE"] = "off";
    down["TUMBLA_BACKEND_CONFIGBASEURL"] = "http://127.0.0.1:1/config/";
    down["TUMBLA_BACKEND_MAKERBASEURL"] = "http://127.0.0.1:1";
    down["TUMBLA_BACKEND_GAMEBASEURL"] = "http://127.0.0.1:1/api";
    GameRun second = RunGame(Data(), "wait 20; dump; quit", down);
    ASSERT_EQ(second.status, 0) << second.err;
    dumps = second.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << second.out;
    const nlohmann::json& kept = dumps[0]["config"];
    EXPECT_EQ(kept["isDefaultConfig"], false) << kept.dump();
    EXPECT_EQ(kept["groups"]["AB_BALLOON"], "B");
    EXPECT_EQ(kept["drawn"], config["drawn"]) << "the drawn groups are kept";
    EXPECT_EQ(kept["default_result"]["slots"], nlohmann::json({5, 6, 7, 8}));
    EXPECT_EQ(kept["requests"], 3);
    EXPECT_EQ(kept["lastFetch"], "request failed");
}

TEST_F(RemoteConfigScript, RemindersFollowTheClockAndTheDollarLimitAndShowWhenDue) {
    UseStandInSettings(nlohmann::json::object());
    GameRun run = RunGame(Data(),
                          "clock 2026-12-24T11:00:00; wait 30; dump; set dollars 95; wait 0.2; dump;"
                          "quit",
                          Env());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    ASSERT_EQ(dumps[0]["player"]["phase"], "Ready");
    std::vector<int> expected = Range(102, 115);
    const std::vector<int> rewards = Range(200, 204);
    expected.insert(expected.end(), rewards.begin(), rewards.end());
    EXPECT_EQ(Ids(dumps[0]["push"]), expected) << dumps[0]["push"].dump();
    EXPECT_EQ(dumps[0]["push"]["schedule"][0]["due"], "2026-12-24 12:00:00");
    EXPECT_EQ(dumps[0]["push"]["banners"].size(), 0u) << "nothing past was sent to fall due at once";
    EXPECT_EQ(Ids(dumps[1]["push"]), Range(102, 115)) << "the dollar reminders go at the limit";
    // The schedule file in the data folder holds the same.
    const auto file = nlohmann::json::parse(ReadAll(Data() / "notifications.json"), nullptr, false);
    ASSERT_TRUE(file.is_array());
    EXPECT_EQ(file.size(), 14u);

    // A reminder due in thirty seconds shows its banner after the clock moves on.
    GameRun due = RunGame(Data(), "clock 2026-12-25T09:59:00; wait 30; dump; clock +40; wait 0.3; dump; quit", Env());
    ASSERT_EQ(due.status, 0) << due.err;
    dumps = due.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << due.out;
    EXPECT_EQ(Ids(dumps[0]["push"]).front(), 101) << dumps[0]["push"].dump();
    EXPECT_EQ(dumps[0]["push"]["banners"].size(), 0u);
    ASSERT_EQ(dumps[1]["push"]["banners"].size(), 1u) << dumps[1]["push"].dump();
    const std::string title = dumps[0]["push"]["schedule"][0]["title"];
    EXPECT_EQ(dumps[1]["push"]["banners"][0].get<std::string>().rfind(title + ": ", 0), 0u) << title;
    EXPECT_EQ(Ids(dumps[1]["push"]).front(), 102);
}

TEST_F(RemoteConfigScript, AMissingCountryFileFallsBackToTheGeneralFileOnTheLastTry) {
    fs::remove(ConfigDir() / "push-br.json");
    UseStandInSettings({{"countryByAddress", {{"127.0.0.1", "BR"}}}});
    // The first start learns the country; the second asks for its file.
    GameRun first = RunGame(Data(), "wait 60; quit", Env());
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_NE(first.err.find("country BR"), std::string::npos) << first.err;
    GameRun run = RunGame(Data(), "wait 60; dump; quit", Env());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["push"]["requested"], nlohmann::json({"push-br.json", "push-br.json", "push.json"}));
    EXPECT_EQ(run.Count("[DevServer] config push-br.json not found"), 2u) << run.err;
    EXPECT_EQ(run.Count("[DevServer] config push.json served"), 1u) << run.err;
    EXPECT_LT(run.err.rfind("config push-br.json not found"), run.err.find("config push.json served"));
    EXPECT_EQ(dumps[0]["push"]["tokenTexts"], 3) << "the general file's texts are in force";
}

}  // namespace
}  // namespace tumbla
