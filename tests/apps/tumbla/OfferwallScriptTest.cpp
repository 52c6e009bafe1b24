// Offerwalls and desktop reminders in the built game: scripted runs on a
// scratch data folder, the stand-in backends' configuration files in a
// folder of the test's own, and a message bus of the test's own.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "PrivateBus.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

using test::GameRun;

// Replaces the file if it exists and creates its folders if they do not. Binary mode writes line
// ends exactly as given, and the temporary stream closes before the function returns, so a game
// started next reads the whole text.
void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The worth reports the stand-in maker backend received, as "tokens source".
std::vector<std::string> WorthRows(const fs::path& db) {
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    // Opened read-only, so a missing database is not created; it gives an empty list, which the
    // callers' comparisons then report.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT tokens, source FROM offerwall_worths ORDER BY rowid", -1,
                               &stmt, nullptr) == SQLITE_OK) {
            // The text pointer is valid only until the next step, so each row is copied into a
            // string at once.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows.push_back(std::to_string(sqlite3_column_int(stmt, 0)) + " " +
                               reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        }
        sqlite3_finalize(stmt);
    }
    // SQLite can hand out a handle even when opening fails, so the close stands outside the test;
    // closing a null handle does nothing.
    sqlite3_close(handle);
    return rows;
}

class OfferwallScript : public ::testing::Test {
protected:
    // Each test gets its own copy of the backend configuration, which it may rewrite or delete
    // without touching the built assets. The settings file sends the game to that copy. It is
    // found only because Env() sets XDG_CONFIG_HOME to the same xdg-config folder, so the two
    // paths must change together.
    void SetUp() override {
        fs::copy(fs::path(TUMBLA_BUILT_ASSETS) / "devserver" / "config", ConfigDir(),
                 fs::copy_options::recursive);
        nlohmann::json settings{{"devserver", {{"configDir", ConfigDir().string()}}}};
        WriteAll(dir.Path() / "xdg-config" / "tumbla2" / "settings.json", settings.dump());
    }
    fs::path Data() const { return dir.Path() / "data"; }
    fs::path ConfigDir() const { return dir.Path() / "hostconfig"; }
    std::map<std::string, std::string> Env() const {
        return {{"XDG_CONFIG_HOME", (dir.Path() / "xdg-config").string()},
                {"XDG_STATE_HOME", (dir.Path() / "xdg-state").string()}};
    }
    GameRun Run(const std::string& script, std::map<std::string, std::string> extra = {}) {
        auto env = Env();
        // insert keeps entries that are already there, so extra can add variables but cannot
        // replace the two folders from Env().
        env.insert(extra.begin(), extra.end());
        // A player past the tutorial (its panel would take the taps).
        return test::RunGame(TUMBLA_EXE, Data(), {"--verbose", "--auto", "guide 7; " + script}, env);
    }
    test::TempDir dir;
};

constexpr const char* kListButton =
    "UIRoot/Canvas/Layer1/UIOfferwallListPanel/Content/OfferwallList/btnTapjoy";

TEST_F(OfferwallScript, ATaskOnTheFirstWallPaysItsCoinsOnceAsEnergyOnBothSides) {
    // Goes through the real buttons: main screen, wall list, first task, close. The wait of 3
    // before the second dump leaves time for the coins to be fetched, spent and credited.
    GameRun run = Run(
        std::string(
            "wait 1.1; dump; wait 2; click UIRoot/Canvas/Layer1/UIMainPanel/Content/offerwallBtn; frames 30;"
            "click ") +
        kListButton +
        "; frames 2; click Offerwall/Tasks/task0/doBtn; frames 2; click Offerwall/closeBtn;"
        "wait 3; dump; quit");
    // The message is evaluated only when the check fails, so Failures()[0] is never read from an
    // empty list.
    ASSERT_TRUE(run.Failures().empty()) << run.Failures()[0];
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    const nlohmann::json before = dumps[0]["offerwall"];
    EXPECT_EQ(before["time"], 0);
    EXPECT_EQ(before["mainButton"], "shown") << "within 1 s of the login, with time 0";
    const nlohmann::json after = dumps[1]["offerwall"];
    EXPECT_EQ(after["tapjoy"]["completed"], nlohmann::json({"puzzle-level-5"}));
    EXPECT_EQ(after["tapjoy"]["balance"], 0) << "spent whole";
    EXPECT_EQ(after["credits"], nlohmann::json({{"count", 1}, {"total", 37}}));
    // Exact, since the script does nothing else that changes energy between the two dumps.
    EXPECT_EQ(after["energy"].get<int>(), before["energy"].get<int>() + 37);
    EXPECT_EQ(after["serverEnergy"], after["energy"]) << "the server's copy follows the player's";
    EXPECT_EQ(after["rewardPanel"]["num"], "37") << after.dump();
    EXPECT_EQ(WorthRows(Data() / "devserver" / "devserver.sqlite"), std::vector<std::string>({"37 tapjoy"}));

    // A later start finds nothing left to pay: the spent coins are gone from the wall's store.
    GameRun again = Run("wait 4; dump; quit");
    ASSERT_EQ(again.status, 0) << again.err;
    dumps = again.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << again.out;
    // The count covers one run of the game and starts at 0, so anything above 0 would be a second
    // payment.
    EXPECT_EQ(dumps[0]["offerwall"]["credits"]["count"], 0);
    EXPECT_EQ(dumps[0]["offerwall"]["energy"], after["energy"]);
    EXPECT_EQ(WorthRows(Data() / "devserver" / "devserver.sqlite").size(), 1u);
}

TEST_F(OfferwallScript, CoinsEarnedJustBeforeQuittingArePaidOnceAtTheNextStart) {
    // There is no wait between closing the wall and quitting, so the run ends with the 37 coins
    // still in the wall's balance and nothing credited.
    GameRun run = Run("wait 4; offerwall open tasks; offerwall task 0; offerwall close; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["offerwall"]["tapjoy"]["balance"], 37);
    EXPECT_EQ(dumps[0]["offerwall"]["credits"]["count"], 0);
    const int energy = dumps[0]["offerwall"]["energy"];

    GameRun next = Run("wait 4; dump; quit");
    ASSERT_EQ(next.status, 0) << next.err;
    dumps = next.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << next.out;
    EXPECT_EQ(dumps[0]["offerwall"]["credits"]["total"], 37);
    // A lower bound is enough here, because the credited total above already fixes the payment at
    // 37.
    EXPECT_GE(dumps[0]["offerwall"]["energy"].get<int>(), energy + 37);
    EXPECT_EQ(dumps[0]["offerwall"]["serverEnergy"], dumps[0]["offerwall"]["energy"]);
}

TEST_F(OfferwallScript, TheSecondWallCreditsOnCloseAndARepeatedCreditPaysNothing) {
    GameRun run = Run("wait 4; offerwall open wall; offerwall task 3; offerwall close; wait 3; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    const nlohmann::json wall = dumps[0]["offerwall"];
    // One credit of 1234 in the game has to match one row at the backend below. The panel shows
    // the number with a thousands separator, while the wall's paid total is a plain string of
    // digits.
    EXPECT_EQ(wall["credits"], nlohmann::json({{"count", 1}, {"total", 1234}})) << wall.dump();
    EXPECT_EQ(wall["rewardPanel"]["num"], "1,234");
    EXPECT_EQ(wall["ironsource"]["paidTotal"], "1234");
    EXPECT_EQ(WorthRows(Data() / "devserver" / "devserver.sqlite"),
              std::vector<std::string>({"1234 ironsource"}));
}

TEST_F(OfferwallScript, TheGateOpensADayAfterTheFirstLoginInNetworkTime) {
    // 86400 seconds are 24 hours, and the carriage returns check that the file may have Windows
    // line ends.
    WriteAll(ConfigDir() / "offerwall.json", "{\r\n  \"time\": 86400\r\n}\r\n");
    // The clock jumps 82800 seconds, 23 hours, and then 3600 more. The waits add only seconds, so
    // the second dump is still short of the day and the third is just past it.
    GameRun run = Run("wait 2; dump; clock +82800; wait 1.5; dump; clock +3600; wait 1.1; dump; quit");
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_EQ(dumps[0]["offerwall"]["time"], 86400);
    EXPECT_EQ(dumps[0]["offerwall"]["mainButton"], "hidden");
    EXPECT_EQ(dumps[1]["offerwall"]["mainButton"], "hidden") << "23 hours";
    EXPECT_EQ(dumps[2]["offerwall"]["mainButton"], "shown") << dumps[2]["offerwall"].dump();
}

TEST_F(OfferwallScript, AFetchedFileThatIsNotJsonIsStoredAndReportedAtTheNextStart) {
    // Valid text but no JSON: the fetch must report the failure and still store the text for the
    // next start.
    WriteAll(ConfigDir() / "offerwall.json", "time = 0\n");
    GameRun first = Run("wait 2; dump; quit");
    ASSERT_EQ(first.status, 0) << first.err;
    auto dumps = first.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["offerwall"]["lastFetch"], "parse failed");
    EXPECT_EQ(dumps[0]["offerwall"]["mainButton"], "hidden");
    // With the file gone the second start has nothing to fetch in its place, so whatever it reads
    // is the copy stored by the first run.
    fs::remove(ConfigDir() / "offerwall.json");
    GameRun second = Run("wait 2; dump; quit");
    ASSERT_EQ(second.status, 0) << second.err;
    dumps = second.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    // Without a usable configuration the time is -1 and the button stays hidden, unlike time 0,
    // which shows it at once.
    EXPECT_EQ(dumps[0]["offerwall"]["time"], -1);
    EXPECT_EQ(dumps[0]["offerwall"]["mainButton"], "hidden");
    // The log repeats the stored text, which proves that the first run kept it unchanged.
    EXPECT_NE(second.err.find("[Offerwall] [LoadLocalConfig] : json parse error time = 0"), std::string::npos)
        << second.err;
    EXPECT_NE(test::ReadAll(Data() / "analytics.jsonl").find("offerwall_localconfig_fail"),
              std::string::npos);
}

TEST_F(OfferwallScript, ADueReminderReachesTheDesktopAsOneNotifyCall) {
    // A bus of the test's own keeps the notification off the desktop of whoever runs the test, and
    // keeps other programs' calls out of the count.
    test::PrivateBus bus(dir.Path());
    if (bus.Address().empty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    ASSERT_TRUE(bus.StartNotificationServer());
    // The clock stands at about 09:59:30 at the first dump, and the jump of 40 seconds takes it
    // past 10:00 before the second.
    GameRun run = Run("clock 2026-12-25T09:59:00; wait 30; dump; clock +40; wait 0.5; dump; quit",
                      {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}});
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    ASSERT_FALSE(dumps[0]["push"]["schedule"].empty());
    // Taken from the schedule before the jump, so the call is compared with what was planned, not
    // with what was shown.
    const std::string title = dumps[0]["push"]["schedule"][0]["title"];
    // The call is recorded outside the game's process, so the test waits for it, up to the limit
    // given, before it reads the list.
    ASSERT_TRUE(bus.WaitForCalls(1, 5.0)) << run.err;
    const auto calls = bus.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].summary, title);
    EXPECT_EQ(calls[0].appName, "Tumbla");
    ASSERT_EQ(dumps[1]["push"]["banners"].size(), 1u);
    // The banner joins title and body with a colon, so the game and the desktop must have shown
    // the same text.
    EXPECT_EQ(dumps[1]["push"]["banners"][0], title + ": " + calls[0].body);
}

}  // namespace
}  // namespace tumbla
