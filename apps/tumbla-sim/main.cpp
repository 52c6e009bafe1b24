// tumbla-sim: simulated players on the real game, to measure the economy.
//
//   tumbla-sim [--players N] [--days N] [--style NAME[,NAME...]] [--jobs N]
//              [--out DIR] [--seed N] [--short] [--styles FILE] [--game PATH] [--alpha A] [--keep]
//
// Every player is a seed, a style and a data folder of its own; each of its
// sessions is one headless game process driven through --stdin-script, with
// the scripted clock jumping from one visit to the next. Players run side by
// side, at most --jobs at a time (default 6). The run writes DIR/report.json
// and DIR/report.html and ends with status 0 when every check passed, 1 when
// one failed, 2 on a bad command line.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "SimPlayer.h"
#include "SimReport.h"

namespace tumbla::sim {
// The styles text used unless --styles names a file. The extern is needed because a const pointer
// at namespace scope would otherwise be private to this file.
extern const char* const kBuiltInStyles;
}

namespace {

namespace fs = std::filesystem;
using namespace tumbla::sim;

// The defaults quoted here repeat the initial values at the top of main, so change both together.
constexpr const char* kUsage =
    "usage: tumbla-sim [--players N] [--days N] [--style NAME[,NAME...]] [--jobs N] [--out DIR]\n"
    "                  [--seed N] [--short] [--styles FILE] [--game PATH] [--alpha A] [--keep]\n"
    "  --players N     players per style (default 20)\n"
    "  --days N        simulated days per player (default 7)\n"
    "  --style NAMES   play styles, comma-separated (default casual; see --styles)\n"
    "  --jobs N        players run at the same time (default 6)\n"
    "  --out DIR       where report.json and report.html go (default tumbla-sim-report)\n"
    "  --seed N        the first player's seed (default 1)\n"
    "  --short         one short session a day (for quick checks)\n"
    "  --styles FILE   a styles file to use instead of the built-in one\n"
    "  --game PATH     the game executable (default: the tumbla beside this program)\n"
    "  --alpha A       a weight table fails its chi-square test below this p (default 0.001)\n"
    "  --keep          keep the players' data folders\n"
    "Exit status: 0 every check passed, 1 a check failed or a player could not be played, 2 bad usage.\n";

// Accepts a string only if all of it is a decimal number within lo to hi; "12x" fails because
// parsing stops at the x, and an empty string because nothing was read. On failure out keeps its
// old value.
bool ParseInt(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol reports overflow through errno and never clears it, so a stale value would reject a
    // good number.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Looks relative to this program's own location, not the current folder: first in the neighbouring
// tumbla folder, then right beside it. When neither exists it still returns the second path, so
// that main's error message can name it.
std::string DefaultGame() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "tumbla";
    for (const fs::path& p : {self.parent_path() / "../tumbla/tumbla", self.parent_path() / "tumbla"})
        if (fs::exists(p, ec)) return fs::weakly_canonical(p, ec).string();
    return (self.parent_path() / "tumbla").string();
}

}  // namespace

// Arguments, styles and the game path are all checked before any folder is made, so a run that
// ends with status 2 leaves nothing on disk. After that the plans are built, the workers play
// them, and the final report decides the exit status.
int main(int argc, char** argv) {
    long players = 20, days = 7, jobs = 6, seed = 1;
    std::string styleNames = "casual", out = "tumbla-sim-report", stylesFile, game;
    double alpha = 0.001;
    bool shortRun = false, keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it as
        // an option; false when the option came last.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        bool ok = true;
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--players") ok = value(v) && ParseInt(v, 1, 100000, players);
        else if (a == "--days") ok = value(v) && ParseInt(v, 1, 3650, days);
        else if (a == "--jobs") ok = value(v) && ParseInt(v, 1, 256, jobs);
        else if (a == "--seed") ok = value(v) && ParseInt(v, 0, 0x7fffffff, seed);
        else if (a == "--style") ok = value(styleNames);
        else if (a == "--out") ok = value(out);
        else if (a == "--styles") ok = value(stylesFile);
        else if (a == "--game") ok = value(game);
        else if (a == "--alpha") {
            ok = value(v);
            char* end = nullptr;
            if (ok) alpha = std::strtod(v.c_str(), &end);
            // The range test also turns away an empty value, which parses as 0, and "nan", for
            // which both comparisons are false. end stays null when no value followed the option.
            ok = ok && end && *end == '\0' && alpha > 0 && alpha < 1;
        } else if (a == "--short") shortRun = true;
        else if (a == "--keep") keep = true;
        else ok = false;
        if (!ok) {
            std::cerr << "tumbla-sim: bad argument " << a << "\n" << kUsage;
            return 2;
        }
    }

    std::string stylesText = kBuiltInStyles;
    if (!stylesFile.empty()) {
        std::ifstream f(stylesFile, std::ios::binary);
        if (!f) {
            std::cerr << "tumbla-sim: cannot read " << stylesFile << "\n";
            return 2;
        }
        stylesText.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::string error;
    const std::map<std::string, Style> styles = ParseStyles(stylesText, error);
    if (styles.empty()) {
        std::cerr << "tumbla-sim: " << (error.empty() ? "no styles" : error) << "\n";
        return 2;
    }
    std::vector<Style> chosen;
    std::stringstream names(styleNames);
    for (std::string n; std::getline(names, n, ',');) {
        const auto it = styles.find(n);
        if (it == styles.end()) {
            std::cerr << "tumbla-sim: no style \"" << n << "\"; the styles are:";
            for (const auto& [k, s] : styles) std::cerr << " " << k;
            std::cerr << "\n";
            return 2;
        }
        chosen.push_back(it->second);
    }
    if (game.empty()) game = DefaultGame();
    // Checked once here, so a wrong path ends the run at once instead of failing in every player.
    if (access(game.c_str(), X_OK) != 0) {
        std::cerr << "tumbla-sim: the game " << game << " cannot be run (--game PATH)\n";
        return 2;
    }

    std::error_code ec;
    fs::create_directories(out, ec);
    const char* tmp = std::getenv("TMPDIR");
    std::string work = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/tumbla-sim-XXXXXX";
    // mkdtemp replaces the six X's in place with a unique suffix and creates the folder, so work
    // must end in them and be writable.
    if (!mkdtemp(work.data())) {
        std::cerr << "tumbla-sim: cannot make a work folder in " << work << "\n";
        return 1;
    }

    std::vector<PlayerPlan> plans;
    for (const Style& s : chosen)
        for (long p = 0; p < players; ++p) {
            PlayerPlan plan;
            // Counts on across the styles: with 20 players each, the second style starts at index
            // 20.
            plan.index = static_cast<int>(plans.size());
            // With --seed 5 and three players, each style gets 5, 6 and 7. The largest seed plus
            // the largest player count still fits in 32 bits.
            plan.seed = static_cast<uint32_t>(seed + p);  // the same seeds in every style
            plan.style = s;
            plan.days = static_cast<int>(days);
            plan.shortRun = shortRun;
            plan.gameExe = game;
            plan.folder = work + "/" + s.name + "-" + std::to_string(p);
            plans.push_back(plan);
        }

    RunInfo info;
    info.players = static_cast<int>(players);
    info.days = static_cast<int>(days);
    info.jobs = static_cast<int>(jobs);
    info.shortRun = shortRun;
    info.alpha = alpha;
    // The built-in cash rules' thresholds (the maker backend can send others),
    // and the caps the player store keeps the dollars and cards under.
    info.rules = {{"tokens", 1000000, 0}, {"dollars", 100, 98}, {"cards", 50, 48}};

    const auto wall0 = std::chrono::steady_clock::now();
    // Sized before the threads start and never resized, so each worker can store its result in the
    // slot of its plan.
    std::vector<PlayerResult> results(plans.size());
    // vector<bool> packs its flags into shared words, so even writes to different players' flags
    // need the lock.
    std::vector<bool> done(plans.size(), false);
    std::atomic<size_t> next{0};
    // Guards results, done, the progress lines and the two report files.
    std::mutex finishing;
    // The reports are rewritten after every finished player, so a long run can
    // be read while it goes and a stopped one leaves what it had ("complete" false).
    auto writeReports = [&](bool complete) {
        std::vector<PlayerResult> finished;
        for (size_t i = 0; i < plans.size(); ++i)
            if (done[i]) finished.push_back(results[i]);
        // The time goes into a copy, so info stays as it was set up and each report gets its own
        // elapsed time.
        RunInfo now = info;
        now.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        nlohmann::json report = BuildReport(now, finished);
        report["run"]["complete"] = complete;
        report["run"]["playersFinished"] = finished.size();
        std::ofstream(fs::path(out) / "report.json", std::ios::trunc) << report.dump(2) << "\n";
        std::ofstream(fs::path(out) / "report.html", std::ios::trunc) << RenderHtml(report);
        return report;
    };
    std::vector<std::thread> workers;
    // Never more threads than plans: three players with --jobs 6 start three.
    for (long j = 0; j < std::min<long>(jobs, static_cast<long>(plans.size())); ++j)
        workers.emplace_back([&] {
            // The atomic increment gives each index to exactly one worker, so a thread that
            // finishes early just takes the next player. A worker ends when its index passes the
            // last plan.
            for (size_t i; (i = next++) < plans.size();) {
                // Played before the lock is taken; under it the players would run one at a time.
                PlayerResult r = PlayPlayer(plans[i]);
                const std::lock_guard<std::mutex> lock(finishing);
                results[i] = std::move(r);
                done[i] = true;
                std::cerr << "tumbla-sim: player " << i + 1 << "/" << plans.size() << " (" << plans[i].style.name
                          << ") " << results[i].sessions << " sessions, " << results[i].wallSeconds << " s"
                          << (results[i].failures.empty() ? "" : ", " + results[i].failures.front()) << "\n";
                // Still under the lock, so two workers cannot write the report files at once.
                writeReports(false);
            }
        });
    // After the joins no other thread touches the results, so the last report needs no lock.
    for (std::thread& t : workers) t.join();
    const nlohmann::json report = writeReports(true);
    // The error code overload does not throw, so a folder that cannot be removed leaves the exit
    // status alone.
    if (!keep) fs::remove_all(work, ec);
    else std::cerr << "tumbla-sim: players' folders kept in " << work << "\n";

    // The verdict comes from the report just written, so the exit status and report.json agree.
    const bool pass = report["checks"]["pass"].get<bool>();
    std::cout << "tumbla-sim: " << (pass ? "every check passed" : "a check FAILED") << "; report in "
              << (fs::path(out) / "report.html").string() << "\n";
    for (const auto& f : report["checks"]["failures"]) std::cout << "  " << f.get<std::string>() << "\n";
    return pass ? 0 : 1;
}
