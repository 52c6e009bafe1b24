// A new player's first sitting played whole by the built game on a fresh data
// folder: every milestone's dump checked as the run goes, then a quit and a
// restart that must bring the player back as they were. With a display the
// run is windowed and each milestone leaves a screenshot, gathered into one
// contact sheet. The same journey in Japanese must miss no language key and
// draw no missing-glyph box.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "Journey.h"
#include "engine/base/Image.h"
#include "engine/image/ImageCodec.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::GameRun;

constexpr const char* kFixedCode = "424242";
// The local server's reward draws are seeded, so every run of the journey
// meets the same prizes and plays the same board.
constexpr const char* kServerSeed = "1225";
constexpr int kRestartDumpFrames = 40;

// Under the sanitizers the game runs several times slower: the two whole
// journeys (minutes each in the plain build) do not fit the suite's time
// there, and the plain suite plays them.
#if defined(TUMBLA_JOURNEY_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The result lines of the run split at each dump: the failed steps that
// came before each milestone's dump.
std::vector<std::vector<std::string>> FailedStepsBeforeEachDump(const std::string& out) {
    std::vector<std::vector<std::string>> failed(1);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const json j = json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        if (!j.value("ok", true)) failed.back().push_back(line);
        if (j.value("op", "") == "dump") failed.emplace_back();
    }
    return failed;
}

class Journey : public ::testing::Test {
protected:
    struct Played {
        GameRun run;
        journey::Script script;
        std::vector<json> dumps;
    };

    fs::path Data() const { return dir.Path() / "data"; }
    fs::path Log() const { return dir.Path() / "xdg-state" / "tumbla2" / "tumbla.log"; }
    std::map<std::string, std::string> Env(const std::string& country) const {
        std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", (dir.Path() / "xdg-config").string()},
                                               {"XDG_STATE_HOME", (dir.Path() / "xdg-state").string()},
                                               {"TUMBLA_DEVSERVER_FIXEDVERIFYCODE", kFixedCode},
                                               {"TUMBLA_SERVER_SEED", ServerSeed()},
                                               // In a window only the milestones' frames are drawn.
                                               {"TUMBLA_APP_AUTOMATIONDRAW", "shots"}};
        // The stand-in backends answer the country by the caller's address.
        const fs::path settings = dir.Path() / "xdg-config" / "tumbla2" / "settings.json";
        fs::create_directories(settings.parent_path());
        std::ofstream(settings, std::ios::trunc)
            << json{{"devserver", {{"countryByAddress", {{"127.0.0.1", country.empty() ? "US" : country}}}}}}
                   .dump();
        return env;
    }
    // TUMBLA_JOURNEY_SERVER_SEED plays another path (to try the checks on it).
    static std::string ServerSeed() {
        const char* seed = std::getenv("TUMBLA_JOURNEY_SERVER_SEED");
        return seed && *seed ? seed : kServerSeed;
    }
    static bool Windowed() {
        const char* display = std::getenv("DISPLAY");
        return display && *display && !std::getenv("TUMBLA_JOURNEY_HEADLESS");
    }

    // Plays the journey file, checking each milestone as it comes; the
    // screenshots go to `shotDir` when there is a window.
    Played Play(const std::string& country, const fs::path& shotDir) {
        Played p;
        const bool windowed = Windowed();
        if (windowed) {
            fs::remove_all(shotDir);
            fs::create_directories(shotDir);
        }
        p.script = journey::Expand(test::ReadAll(TUMBLA_JOURNEY_SCRIPT), windowed ? shotDir : fs::path());
        const fs::path steps = dir.Path() / "journey-steps.txt";
        std::ofstream(steps) << p.script.steps;
        p.run = test::RunGame(TUMBLA_EXE, Data(), {"--verbose", "--script", steps.string()}, Env(country),
                              !windowed);
        p.dumps = p.run.Dumps();
        EXPECT_EQ(p.run.status, 0) << p.run.err.substr(p.run.err.size() > 4000 ? p.run.err.size() - 4000 : 0);

        const auto failedSteps = FailedStepsBeforeEachDump(p.run.out);
        size_t played = 0;
        json previous;
        bool stuckNightNoted = false;
        for (const journey::Milestone& m : p.script.milestones) {
            if (!m.pending.empty()) {
                std::cout << "[journey] skipped milestone \"" << m.name << "\": " << m.pending << "\n";
                continue;
            }
            if (played >= p.dumps.size()) {
                ADD_FAILURE() << "milestone \"" << m.name << "\" was never reached (the run stopped after "
                              << p.dumps.size() << " dumps)\n"
                              << p.run.err.substr(p.run.err.size() > 4000 ? p.run.err.size() - 4000 : 0);
                break;
            }
            const json& dump = p.dumps[played];
            std::vector<std::string> problems = journey::Check(m.name, dump, previous);
            for (const std::string& step : failedSteps[played]) problems.push_back("a step failed: " + step);
            if (!problems.empty()) {
                std::string list;
                for (const auto& problem : problems) list += "\n  - " + problem;
                ADD_FAILURE() << "milestone \"" << m.name << "\" does not hold:" << list
                              << "\ndump: " << dump.dump();
            }
            // A night past its countdown with nothing left to spin should turn to day.
            const json& cycle = dump["cycle"];
            if (!stuckNightNoted && cycle["state"] == "NIGHT" && cycle["stage"] == 4 &&
                cycle["slotsQueued"] == 0 && cycle["slotsRunning"] == false) {
                stuckNightNoted = true;
                std::cout << "[journey] noticed at \"" << m.name
                          << "\": the night's countdown ran out with no spin "
                          << "left, yet it is still night (spin-again offer pending: "
                          << dump["main"]["againFlags"]["slots"] << ")\n";
            }
            previous = dump;
            ++played;
        }
        const std::vector<std::string> errors = journey::ErrorLines(test::ReadAll(Log()));
        EXPECT_TRUE(errors.empty()) << "error lines in the log, the first: "
                                    << (errors.empty() ? "" : errors[0]);
        return p;
    }

    // Quits (the journey's last step did) and starts again on the same data
    // folder at the time the journey ended: the player must come back as
    // they left, apart from what a restart does not keep.
    void Restart(const Played& p, const std::string& country) {
        ASSERT_FALSE(p.dumps.empty());
        const json& before = p.dumps.back();
        const std::string clock = before["player"]["clock"].get<std::string>();
        // A dump every frame until the board has surely opened: the first with
        // the board up is compared, before its first physics step moves it.
        std::string steps = "clock " + clock.substr(0, 10) + "T" + clock.substr(11);
        for (int frame = 0; frame < kRestartDumpFrames; ++frame) steps += "; dump; frames 1";
        // The cycle a few seconds on; the cash history is the server's: its panel asks for it.
        steps +=
            "; wait 3; dump; panel show UIConvertPanel; wait 1; click "
            "UIRoot/Canvas/Layer1/UIConvertPanel/Content/historyBtn; wait 2; dump; quit";
        GameRun again = test::RunGame(TUMBLA_EXE, Data(), {"--auto", steps}, Env(country));
        ASSERT_EQ(again.status, 0) << again.err;
        const auto dumps = again.Dumps();
        ASSERT_EQ(dumps.size(), static_cast<size_t>(kRestartDumpFrames) + 2) << again.out.substr(0, 4000);
        size_t opened = 0;
        while (opened < static_cast<size_t>(kRestartDumpFrames) &&
               !(dumps[opened]["player"]["phase"] == "Ready" && !dumps[opened]["board"]["items"].empty() &&
                 dumps[opened]["cycle"]["state"] != "none"))
            ++opened;
        ASSERT_LT(opened, static_cast<size_t>(kRestartDumpFrames))
            << "milestone \"restart\": the board did not open within " << kRestartDumpFrames << " frames";
        std::cout << "[journey] restart: the board opened at dump " << opened << " (frame "
                  << dumps[opened]["engine"]["frame"] << ")\n";
        json after = dumps[opened];
        after["cash"]["history"] = dumps.back()["cash"]["history"];
        std::vector<std::string> differ = journey::CompareAcrossRestart(before, after);
        for (const std::string& d : journey::CompareSettledCycle(before, dumps[kRestartDumpFrames]))
            differ.push_back(d);
        std::string list;
        for (const auto& d : differ) list += "\n  - " + d;
        EXPECT_TRUE(differ.empty()) << "milestone \"restart\": the player did not come back as they left:"
                                    << list << "\nbefore: " << before.dump() << "\nafter: " << after.dump();
        std::cout << "[journey] not kept across a restart:\n";
        for (const auto& [what, why] : journey::NotKeptAcrossRestart())
            std::cout << "  " << what << ": " << why << "\n";
    }

    void Sheet(const Played& p, const fs::path& out) {
        if (p.script.shots.empty()) {
            std::cout << "[journey] no display: no screenshots and no contact sheet\n";
            return;
        }
        const std::string error = journey::WriteContactSheet(p.script.shots, out);
        EXPECT_EQ(error, "");
        std::cout << "[journey] contact sheet of " << p.script.shots.size() << " milestones: " << out << "\n";
    }

    test::TempDir dir;
};

TEST_F(Journey, ANewPlayersFirstSittingHoldsAtEveryMilestoneAndComesBackAfterARestart) {
    if (kSanitized)
        GTEST_SKIP()
            << "the whole journey is played by the plain build's suite (too slow under the sanitizers)";
    const fs::path shots = fs::path(TUMBLA_JOURNEY_OUT) / "shots";
    const Played p = Play("", shots);
    ASSERT_FALSE(p.dumps.empty());
    EXPECT_EQ(p.dumps[0]["lang"]["language"], "English");
    Sheet(p, fs::path(TUMBLA_JOURNEY_OUT) / "contact-sheet.png");
    Restart(p, "");
}

TEST_F(Journey, TheSameJourneyInJapaneseMissesNoKeyAndDrawsNoMissingGlyphBox) {
    if (kSanitized)
        GTEST_SKIP()
            << "the whole journey is played by the plain build's suite (too slow under the sanitizers)";
    const fs::path shots = fs::path(TUMBLA_JOURNEY_OUT) / "shots-ja";
    const Played p = Play("JP", shots);
    ASSERT_FALSE(p.dumps.empty());
    // The country is looked up a few seconds after the start: from then on the texts are Japanese.
    for (size_t n = 1; n < p.dumps.size(); ++n)
        EXPECT_EQ(p.dumps[n]["lang"]["language"], "Chinese") << "the file chosen for Japan, dump " << n;
    EXPECT_EQ(p.run.Count("Key not exits:"), 0u);
    Sheet(p, fs::path(TUMBLA_JOURNEY_OUT) / "contact-sheet-ja.png");
    Restart(p, "JP");

    // Every text the Japanese file can show, drawn as the game draws it.
    std::vector<std::string> texts;
    std::istringstream lines(test::ReadAll(p.dumps.back()["lang"]["file"].get<std::string>()));
    for (std::string line; std::getline(lines, line, '\n');) {
        const size_t stx = line.find('\x02');
        if (stx != std::string::npos) texts.push_back(line.substr(stx + 1));
    }
    ASSERT_GT(texts.size(), 100u);
    std::string error;
    const auto boxes = journey::MissingGlyphs(texts, &error);
    ASSERT_EQ(error, "");
    std::string list;
    for (const auto& b : boxes) list += " " + b;
    EXPECT_TRUE(boxes.empty()) << "drawn as the missing-glyph box:" << list;
}

// The checks themselves, on dumps made by hand: a fault shows at its milestone.
TEST(JourneyChecks, AFaultNamesWhatDoesNotHold) {
    const json good = json::parse(R"({
        "player": {"tokens": 5, "serverTokens": 5, "dollars": 0.5, "cards": 0, "energy": 40, "spins": 0},
        "offerwall": {"serverEnergy": 40, "credits": {"count": 1, "total": 37}},
        "lang": {"missingKeys": []},
        "roulette": {"running": false, "spinsPlayed": 2, "lastType": 5, "freeTime": 0},
        "cycle": {"state": "NIGHT", "collected": 0},
        "tools": {"board": {"coins": 12, "tokens": 50}}
    })");
    json before = good;
    before["roulette"]["spinsPlayed"] = 1;
    before["tools"]["board"]["coins"] = 2;
    before["offerwall"]["credits"] = {{"count", 0}, {"total", 0}};
    before["player"]["energy"] = 3;
    before["offerwall"]["serverEnergy"] = 3;
    EXPECT_EQ(journey::Check("roulette prize", good, before), std::vector<std::string>{});
    EXPECT_EQ(journey::Check("night", good, before), std::vector<std::string>{});

    struct Case {
        const char* milestone;
        const char* path;
        json value;
        const char* expected;  // a piece of the problem reported
    } cases[] = {
        {"roulette prize", "/tools/board/coins", 3, "tools/board/coins went from 2 to 3"},
        {"roulette prize", "/player/serverTokens", 4, "the server's tokens 4 differ"},
        {"roulette prize", "/player/cards", -1, "player/cards is -1"},
        {"roulette prize", "/offerwall/serverEnergy", 41, "the server's energy 41 differs"},
        {"roulette prize", "/lang/missingKeys", json::array({7211}), "language keys missing: [7211]"},
        {"night", "/cycle/state", "DAY", "cycle/state is \"DAY\", expected \"NIGHT\""},
        {"offerwall credit", "/player/energy", 3, "energy 3 after 3 and an offerwall credit of 37"},
        {"no such milestone", "/player/tokens", 5, "no checks are known"},
    };
    for (const Case& c : cases) {
        json bad = good;
        bad[json::json_pointer(c.path)] = c.value;
        if (std::string(c.path) == "/player/energy") bad["offerwall"]["serverEnergy"] = c.value;
        const auto problems = journey::Check(c.milestone, bad, before);
        std::string all;
        for (const auto& problem : problems) all += problem + "; ";
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.milestone << " " << c.path << ": " << all;
    }
}

TEST(JourneyChecks, TheScriptsMilestonesAndPendingStepsBecomeDumpsAndSkips) {
    const journey::Script s = journey::Expand(
        "wait 1\n# pending: login: the login screen is not in the game yet\n# milestone: first one\r\n"
        "# a comment\ntap 1 2\n# milestone: second\nquit\n",
        "/tmp/shots");
    EXPECT_EQ(s.steps,
              "wait 1\ndump\nscreenshot /tmp/shots/02-first-one.png\ntap 1 2\ndump\n"
              "screenshot /tmp/shots/03-second.png\nquit\n");
    ASSERT_EQ(s.milestones.size(), 3u);
    EXPECT_EQ(s.milestones[0].name, "login");
    EXPECT_EQ(s.milestones[0].pending, "the login screen is not in the game yet");
    EXPECT_EQ(s.milestones[1].name, "first one");
    EXPECT_EQ(s.milestones[1].pending, "");
    EXPECT_EQ(journey::Expand("# milestone: a\n").steps, "dump\n");
}

TEST(JourneyChecks, ARestartThatLosesAFieldOrMovesTheBoardTooFarIsReported) {
    const json before = json::parse(R"({"player": {"tokens": 9, "dollars": 1.25, "itemsOnBoard": 3},
        "board": {"items": [[0, 1.0, -28.65, 40.0], [0, 5.0, -28.65, 40.0], [7, -3.0, -29.55, 60.0]]},
        "cycle": {"state": "DAY", "stage": 1, "count": 30, "lightsLit": 5, "slotsQueued": 0},
        "guide": {"step": 7}, "cash": {"history": [{"id": 1}]}})");
    EXPECT_EQ(journey::CompareAcrossRestart(before, before), std::vector<std::string>{});
    json after = before;
    after["player"]["dollars"] = 1.252;
    after["board"]["items"] =
        json::parse("[[0, 5.01, -28.65, 40.0], [7, -3.0, -29.55, 60.02], [0, 1.0, -28.66, 40.0]]");
    after["cycle"]["count"] = 29;  // a resumed countdown shows one less first
    EXPECT_EQ(journey::CompareAcrossRestart(before, after), std::vector<std::string>{}) << "within tolerance";

    struct Case {
        const char* path;
        json value;
        const char* expected;  // the start of the difference reported
    } cases[] = {
        {"/cash/history", json::array(), "cash/history: before [{\"id\":1}], after []"},
        {"/board/items", json::parse("[[0, 1.0, -28.65, 40.0], [0, 5.0, -28.65, 40.0]]"),
         "board/items: 1 of kind 7 lost"},
        {"/board/items",
         json::parse("[[0, 1.0, -28.65, 40.0], [8, 5.0, -28.65, 40.0], [7, -3.0, -29.55, 60.0]]"),
         "board/items: 1 of kind 0 lost"},
        {"/board/items",
         json::parse("[[0, 1.0, -28.65, 40.0], [0, 5.0, -28.65, 45.0], [7, -3.0, -29.55, 60.0]]"),
         "board/items: 1 of 3 not within 0.35 of where they lay, the first: kind 0 at (5, -28.65, 40) is 5 "
         "away"},
        {"/cycle/stage", 0, "cycle/stage: before 1, after 0"},
        {"/cycle/count", 0, "cycle/count: before 30, after 0"},
    };
    for (const Case& c : cases) {
        json bad = before;
        bad[json::json_pointer(c.path)] = c.value;
        const auto differ = journey::CompareAcrossRestart(before, bad);
        ASSERT_FALSE(differ.empty()) << c.path;
        EXPECT_EQ(differ[0].rfind(c.expected, 0), 0u) << json(differ).dump();
    }
}

TEST(JourneyChecks, ANightComesBackRunningAndEndsOnlyWhenItsCountRanOutWithNoSpinQueued) {
    const json night = json::parse(R"({"cycle": {"state": "NIGHT", "stage": 3, "count": 20, "lightsLit": 5,
        "slotsQueued": 0}, "board": {"items": []}})");
    json back = night;
    back["cycle"]["count"] = 19;
    EXPECT_EQ(journey::CompareAcrossRestart(night, back), std::vector<std::string>{});
    json asDay = back;
    asDay["cycle"]["state"] = "DAY";
    EXPECT_EQ(journey::CompareAcrossRestart(night, asDay).size(), 1u);
    EXPECT_EQ(journey::CompareSettledCycle(night, asDay).size(), 1u)
        << "a running night does not end by the restart";
    EXPECT_EQ(journey::CompareSettledCycle(night, back), std::vector<std::string>{});

    // Its countdown over, the spins played: entered again, it ends as day.
    json over = night;
    over["cycle"]["stage"] = 4;
    over["cycle"]["count"] = 0;
    json day = json::parse(R"({"cycle": {"state": "DAY", "stage": 0, "lightsLit": 0}})");
    EXPECT_EQ(journey::CompareSettledCycle(over, day), std::vector<std::string>{});
    EXPECT_EQ(journey::CompareSettledCycle(over, over).size(), 1u) << "still a night a few seconds on";
    day["cycle"]["lightsLit"] = 3;  // lit again by items still falling
    EXPECT_EQ(journey::CompareSettledCycle(over, day), std::vector<std::string>{});
    over["cycle"]["slotsQueued"] = 2;  // queued spins keep the night until they are played
    EXPECT_EQ(journey::CompareSettledCycle(over, over), std::vector<std::string>{});
}

TEST(JourneyChecks, OnlyErrorAndAssertLinesOfTheLogCount) {
    const std::string log =
        "12-25 10:00:00.000 I [app] started\n"
        "12-25 10:00:00.001 E [render] cannot open font\n"
        "12-25 10:00:00.002 W/Vesk-Ads no video\n"
        "12-25 10:00:00.003 A/Vesk-Boot broken\n"
        "12-25 10:00:00.004 I Error: in a message is no error line\n";
    EXPECT_EQ(journey::ErrorLines(log),
              (std::vector<std::string>{"12-25 10:00:00.001 E [render] cannot open font",
                                        "12-25 10:00:00.003 A/Vesk-Boot broken"}));
}

TEST(JourneyChecks, TheContactSheetTilesTheShrunkPictures) {
    test::TempDir dir;
    std::vector<fs::path> shots;
    for (int n = 0; n < 3; ++n) {
        Image image;
        image.width = 6;
        image.height = 9;
        image.rgba.assign(6 * 9 * 4, static_cast<std::uint8_t>(n * 100));
        shots.push_back(dir.Path() / ("s" + std::to_string(n) + ".png"));
        ASSERT_TRUE(ImageCodec::SavePng(image, shots.back().string()));
    }
    const fs::path out = dir.Path() / "sheet.png";
    ASSERT_EQ(journey::WriteContactSheet(shots, out, 2, 3), "");
    const ImagePtr sheet = ImageCodec::Load(out.string());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width, 2 * (2 + 4) + 4);
    EXPECT_EQ(sheet->height, 2 * (3 + 4) + 4);
    auto red = [&](int x, int y) { return sheet->rgba[(static_cast<size_t>(y) * sheet->width + x) * 4]; };
    EXPECT_EQ(red(4, 4), 0);
    EXPECT_EQ(red(10, 4), 100) << "second picture, first row";
    EXPECT_EQ(red(4, 11), 200) << "third picture, second row";
    EXPECT_EQ(journey::WriteContactSheet({dir.Path() / "none.png"}, out)
                  .rfind((dir.Path() / "none.png").string(), 0),
              0u);
}

TEST(JourneyChecks, ACharacterNoFontHasIsFoundAsAMissingGlyphBox) {
    std::string error;
    const auto boxes =
        journey::MissingGlyphs({"Tokens 100", "\xE3\x83\x88\xE3\x83\xBC\xE3\x82\xAF\xE3\x83\xB3",
                                "\xF3\xBF\xBF\xBD"},  // U+FFFFD, a private-use code point
                               &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(boxes, std::vector<std::string>{"\xF3\xBF\xBF\xBD (U+FFFFD)"});
}

}  // namespace
}  // namespace tumbla
