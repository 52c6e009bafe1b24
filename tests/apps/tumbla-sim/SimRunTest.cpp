// tumbla-sim as a program: a short real run on the built game writes both
// reports and passes its checks; a game whose balances disagree, or whose
// draws hit an impossible outcome, makes the run fail.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

// What one run left behind. `status` stays -1 unless an exit code was read, and `report` stays
// null when no report file was written.
struct SimRun {
    int status = -1;
    nlohmann::json report;
    std::string html;
    std::string out;
};

// A file that cannot be opened gives an empty string, so a failed run shows up in the checks and
// not as an exception here.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the simulator through the shell and collects its exit code, output and reports. `dir` must
// exist, because the shell opens sim.out in it before the program starts. `env` is put in front of
// the command as NAME=value, and `args` goes in unquoted so the shell splits it; callers add their
// own quotes around paths.
SimRun RunSim(const fs::path& dir, const std::string& args, const std::string& env = "") {
    const fs::path out = dir / "report";
    // TMPDIR points temporary files at the test's own folder, and both output streams go to
    // sim.out, so a failure message can show everything the program printed.
    const std::string cmd = env + " TMPDIR='" + dir.string() + "' '" + TUMBLA_SIM_EXE + "' --out '" + out.string() + "' " +
                            args + " > '" + (dir / "sim.out").string() + "' 2>&1";
    SimRun r;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0, 1 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "sim.out");
    // With exceptions off, a damaged report becomes a discarded value, which fails the is_object
    // check.
    if (fs::exists(out / "report.json")) r.report = nlohmann::json::parse(Slurp(out / "report.json"), nullptr, false);
    r.html = Slurp(out / "report.html");
    return r;
}

// Plays the real game once and reads many facts from that single run, because each run is a whole
// process.
TEST(TumblaSim, AShortRunOfTwoPlayersOnTheRealGamePassesItsChecksAndWritesBothReports) {
    test::TempDir dir;
    const SimRun r = RunSim(dir.Path(), "--players 2 --days 1 --short --jobs 2 --style casual");
    ASSERT_EQ(r.status, 0) << r.out;
    // Must stop the test here: looking up a key in a constant value that is not an object would
    // throw.
    ASSERT_TRUE(r.report.is_object()) << r.out;
    EXPECT_EQ(r.report["checks"]["pass"], true) << r.report["checks"].dump();
    EXPECT_EQ(r.report["run"]["complete"], true);
    EXPECT_EQ(r.report["run"]["playersFinished"], 2);
    const nlohmann::json& casual = r.report["styles"]["casual"];
    EXPECT_EQ(casual["players"], 2);
    EXPECT_EQ(casual["returns"]["sessions"], 2);
    EXPECT_GT(casual["returns"]["drops"].get<double>(), 0);
    EXPECT_GT(casual["speed"]["activePlaySpeedup"].get<double>(), 0);
    EXPECT_EQ(casual["timeToCashRule"]["tokens"]["reachable"], true);
    EXPECT_EQ(casual["timeToCashRule"]["dollars"]["reachable"], false) << "dollars stop at 98, the rule asks 100";
    // The token tier batch of each first login: 1,000 draws per player, fitted.
    const nlohmann::json& tokens = r.report["draws"]["TokenMulti"];
    EXPECT_EQ(tokens["draws"], 2000);
    EXPECT_EQ(tokens["enoughData"], true);
    EXPECT_GT(tokens["p"].get<double>(), 0.0);
    EXPECT_GT(r.report["checks"]["serverAudit"]["writes"].get<int64_t>(), 0);
    // Losses and shares are reported; the shares of the credited tokens add up to one.
    EXPECT_TRUE(casual["lostItems"]["bySides"].is_number());
    EXPECT_TRUE(casual["lostItems"]["bySidesPerDrop"].is_number());
    double shares = 0;
    for (const auto& [src, v] : casual["credits"]["shareOfCreditedTokens"].items()) shares += v.get<double>();
    // The shares are rounded doubles, so their sum is compared with a small tolerance and not for
    // equality.
    EXPECT_NEAR(shares, 1.0, 1e-9) << casual["credits"].dump();
    EXPECT_TRUE(casual["credits"]["awardedBySource"].contains("offline")) << "every first login grants offline energy";
    EXPECT_EQ(r.report["checks"]["serverAudit"]["mismatches"], 0);
    // One page that needs nothing else.
    EXPECT_NE(r.html.find("<svg"), std::string::npos);
    EXPECT_EQ(r.html.find("http://"), r.html.find("http://www.w3.org/2000/svg")) << "no outside address";
    EXPECT_EQ(r.html.find("<script"), std::string::npos);
    EXPECT_EQ(r.html.find("src="), std::string::npos);
}

TEST(TumblaSim, ABrokenInvariantInTheGameFailsTheRun) {
    // `fault` is handed to the fake game through FAKE_FAULT; `says` is text the output must
    // contain, so a run that fails for another reason does not pass the test.
    struct Case {
        const char* fault;
        const char* says;
    };
    for (const Case c : {Case{"apart", "player and server differ"}, Case{"draw", "an outcome of weight 0 was drawn"}}) {
        test::TempDir dir;
        const SimRun r = RunSim(dir.Path(), std::string("--players 1 --days 1 --short --jobs 1 --game '") + TUMBLA_FAKE_GAME + "'",
                                std::string("FAKE_FAULT=") + c.fault);
        // Status 1 is a run whose checks failed; a refused command line gives 2.
        EXPECT_EQ(r.status, 1) << c.fault << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.fault << ": " << r.out;
        EXPECT_EQ(r.report["checks"]["pass"], false) << c.fault;
    }
    test::TempDir dir;
    // The control run: the same fake game without a fault must pass, which ties the failures above
    // to the fault and not to the fake game itself.
    const SimRun fine = RunSim(dir.Path(), std::string("--players 1 --days 1 --short --jobs 1 --game '") + TUMBLA_FAKE_GAME + "'",
                               "FAKE_FAULT=none");
    EXPECT_EQ(fine.status, 0) << fine.out;
}

// The report without what depends on the machine's speed.
nlohmann::json WithoutTimings(nlohmann::json r) {
    // Works on its own copy, so the caller's report keeps its timings. The speedups go too, as
    // they change with the time a run takes. A new field that depends on the clock must be added
    // here, or the replay test below will fail from run to run.
    r["run"].erase("wallSeconds");
    for (auto& [name, s] : r["styles"].items())
        for (const char* k : {"wallSeconds", "activePlaySpeedup", "calendarSpeedupPerCore", "wallSecondsPerPlayerDay"})
            s["speed"].erase(k);
    return r;
}

TEST(TumblaSim, OneSeedReplaysTheSameReportAndAnotherSeedDealsOtherDraws) {
    test::TempDir dir;
    const fs::path a = dir.Path() / "a", b = dir.Path() / "b", c = dir.Path() / "c";
    // Each run needs its own folder, since RunSim uses the same file names every time and would
    // overwrite the run before.
    for (const fs::path& p : {a, b, c}) fs::create_directories(p);
    const SimRun first = RunSim(a, "--players 1 --days 1 --short --jobs 1 --seed 5");
    const SimRun again = RunSim(b, "--players 1 --days 1 --short --jobs 1 --seed 5");
    const SimRun other = RunSim(c, "--players 1 --days 1 --short --jobs 1 --seed 6");
    // All three runs must succeed before their reports are compared; otherwise a missing report
    // would hide the real cause.
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(again.status, 0) << again.out;
    ASSERT_EQ(other.status, 0) << other.out;
    EXPECT_EQ(WithoutTimings(first.report), WithoutTimings(again.report));
    // Already part of the comparison above, but checked alone so that a failure points at the
    // seeds.
    EXPECT_EQ(first.report["players"][0]["serverSeeds"], again.report["players"][0]["serverSeeds"]);
    EXPECT_NE(first.report["players"][0]["serverSeeds"], other.report["players"][0]["serverSeeds"]);
    EXPECT_NE(first.report["draws"]["TokenMulti"]["counts"], other.report["draws"]["TokenMulti"]["counts"])
        << "the server's draws follow the seed";
}

// Covers a count out of range, a value that is not a number, an unknown style, an unknown option
// and a game path that does not exist.
TEST(TumblaSim, ABadCommandLineIsRefusedWithStatusTwo) {
    for (const char* args : {"--players 0", "--days x", "--style nosuch", "--frobnicate", "--game /nonexistent/tumbla"}) {
        test::TempDir dir;
        EXPECT_EQ(RunSim(dir.Path(), args).status, 2) << args;
    }
}

}  // namespace
}  // namespace tumbla
