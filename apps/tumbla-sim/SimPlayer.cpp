/*
 * Plays a simulated player's days against the game, visit by visit, and gathers balances, draws
 * and failures. PlayPlayer walks the days and the style's hours and gives each hour a Session,
 * which starts a new game process on the same data folders. Within a session the decisions rest on
 * `state`, which only Dump refreshes, so a step must be followed by a Dump before its effect is
 * read. Problems are collected as text in the result; a false return travels up through Run and
 * Play and ends the player's run. ParseStyles stands apart and reads the styles text into checked
 * Style values.
 */
#include "SimPlayer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <random>

#include <fmt/format.h>

#include "GameChild.h"

// POSIX leaves this declaration to the program. It has to stand outside the namespace, or it would
// name a different variable.
extern char** environ;

namespace tumbla::sim {
namespace {

namespace fs = std::filesystem;

// The first simulated day starts at this local midnight (a Monday).
constexpr int64_t kFirstDay = 1772409600;  // 2026-03-02T00:00:00 as a naive local time
constexpr double kDropSeconds = 0.3;       // one drop per 0.3 s of holding
constexpr int kVideoFrames = 960;          // the stand-in video's countdown runs out before this
constexpr int kMaxIdleHolds = 3;           // holds in a row that drop nothing end the session
constexpr int kVideoLoadPolls = 20;        // half seconds to wait for a video to open

// Formats with gmtime_r so that the host's time zone plays no part: the value already is a naive
// local time. kFirstDay + 34200 gives 2026-03-02T09:30:00.
std::string Iso(int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// Copies the caller's environment except for the variables set below, which would otherwise appear
// twice. The folders all lie under plan.folder, which keeps players apart and lets a player's
// sessions share their data.
std::vector<std::string> ChildEnvironment(const PlayerPlan& plan, uint32_t boardSeed, uint32_t serverSeed) {
    std::vector<std::string> env;
    const std::vector<std::string> replaced = {"TUMBLA_DATA_DIR=",  "TUMBLA_APP_AUTOMATIONSEED=", "XDG_STATE_HOME=",
                                               "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",             "SDL_AUDIODRIVER=",
                                               "TUMBLA_SERVER_SEED="};
    for (char** e = environ; e && *e; ++e) {
        const std::string v = *e;
        bool drop = false;
        // The names in `replaced` end in "=", so the prefix test matches a whole name and leaves a
        // longer one with the same beginning alone.
        for (const std::string& r : replaced) drop = drop || v.rfind(r, 0) == 0;
        if (!drop) env.push_back(v);
    }
    env.push_back("TUMBLA_DATA_DIR=" + plan.folder + "/data");
    env.push_back("XDG_STATE_HOME=" + plan.folder + "/state");
    env.push_back("XDG_CONFIG_HOME=" + plan.folder + "/config");
    env.push_back("XDG_DATA_HOME=" + plan.folder + "/xdg-data");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("TUMBLA_APP_AUTOMATIONSEED=" + std::to_string(boardSeed));
    // Each session's server draws from a seed of its own: the same seed in
    // every session would deal the same prizes over and over.
    env.push_back("TUMBLA_SERVER_SEED=" + std::to_string(serverSeed));
    return env;
}

// Name of the last panel on Layer1, or an empty string when the dump has no such list or the list
// is empty.
std::string TopPanel(const nlohmann::json& state) {
    const nlohmann::json* layer = &state;
    for (const char* k : {"ui", "layers", "Layer1"}) {
        // operator[] on a const JSON value needs the key to exist, so each level is checked with
        // contains first.
        if (!layer->is_object() || !layer->contains(k)) return {};
        layer = &(*layer)[k];
    }
    if (!layer->is_array() || layer->empty()) return {};
    return layer->back().value("name", std::string());
}

// The panel in front of the board, with its layer: the last one of the
// highest layer that has one besides the main screen and its fly-in layer.
std::pair<std::string, std::string> BlockingPanel(const nlohmann::json& state) {
    const nlohmann::json* layers = &state;
    for (const char* k : {"ui", "layers"}) {
        if (!layers->is_object() || !layers->contains(k)) return {};
        layers = &(*layers)[k];
    }
    // Layers are tried from the highest down and each list from its end, so the first name that is
    // not skipped is the one in front. An empty pair means that the board is clear.
    for (const char* layer : {"Layer4", "Layer3", "Layer2", "Layer1"}) {
        if (!layers->contains(layer) || !(*layers)[layer].is_array()) continue;
        const nlohmann::json& list = (*layers)[layer];
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const std::string name = it->value("name", std::string());
            if (name != "UIMainPanel" && name != "UICoinFlyPanel") return {layer, name};
        }
    }
    return {};
}

// How a player dismisses the panels that pop up over the board (a refill
// panel too, once the player has energy again); the rest take the back key.
const std::map<std::string, std::string>& DismissButtons() {
    static const std::map<std::string, std::string> buttons = {
        {"UIOfflinePanel", "Content/btnConfirm"},   {"UICelebratePanel", "Content/btnConfirm"},
        {"UIRatePanel", "Content/nothanksBtn"},     {"UIFlyBuffPanel", "Content/confirmBtn"},
        {"UIOfferwallRewardPanel", "Content/btnConfirm"}, {"UILuckyEnergyPanel", "Content/btnClose"},
        // One more spin for a video: the close button shows after 3 s.
        {"UISlotsAgainPanel", "Content/closeBtn"},  {"UIRouletteAgainPanel", "Content/closeBtn"}};
    return buttons;
}

// Reads j[a][b] as a whole number. A missing section, a missing key or a value of another type
// gives 0, so an absent energy reads as none left.
int64_t Int(const nlohmann::json& j, const char* a, const char* b) {
    if (!j.contains(a) || !j[a].is_object() || !j[a].contains(b) || !j[a][b].is_number()) return 0;
    return j[a][b].get<int64_t>();
}

// Like Int, for values with a fraction such as dollars.
double Real(const nlohmann::json& j, const char* a, const char* b) {
    if (!j.contains(a) || !j[a].is_object() || !j[a].contains(b) || !j[a][b].is_number()) return 0;
    return j[a][b].get<double>();
}

// Adds a session's draws, prizes and audit counters to the player's totals.
void Merge(PlayerResult& r, const nlohmann::json& server) {
    // Run calls this once per session with the last dump; merging the same dump twice would count
    // its draws and prizes twice.
    if (server.contains("draws"))
        for (const auto& [name, t] : server["draws"].items()) {
            nlohmann::json& mine = r.draws[name];
            // A table seen for the first time is taken over whole, and the continue keeps its
            // counts from being added again below.
            if (mine.is_null()) {
                mine = {{"weights", t["weights"]}, {"counts", t["counts"]}, {"misses", t.value("misses", 0)}};
                continue;
            }
            // Counts drawn under different weights cannot be summed, so this session's share of
            // the table is left out and a failure is noted.
            if (mine["weights"] != t["weights"]) {
                r.failures.push_back("table " + name + " changed its weights between sessions");
                continue;
            }
            for (size_t i = 0; i < t["counts"].size() && i < mine["counts"].size(); ++i)
                mine["counts"][i] = mine["counts"][i].get<int64_t>() + t["counts"][i].get<int64_t>();
            mine["misses"] = mine["misses"].get<int64_t>() + t.value("misses", 0);
        }
    if (server.contains("prizes"))
        for (const auto& [name, p] : server["prizes"].items()) {
            nlohmann::json& mine = r.prizes[name];
            if (!mine.is_object()) mine = nlohmann::json::object();
            for (const char* k : {"answers", "tokens", "chips", "energy"})
                mine[k] = mine.value(k, int64_t{0}) + p.value(k, int64_t{0});
        }
    if (server.contains("audit"))
        for (const auto& [k, v] : server["audit"].items())
            if (v.is_number_integer()) r.audit[k] = r.audit.value(k, int64_t{0}) + v.get<int64_t>();
}

// One visit to the game, from process start to exit. A Session is used for a single Play; the
// per-visit fields, such as auditReported, start afresh with the next object.
class Session {
public:
    Session(const PlayerPlan& plan, PlayerResult& result, std::mt19937& rng) : plan(plan), result(result), rng(rng) {}

    // Plays one visit starting at local time `start`; false when the game failed.
    bool Play(int64_t start, bool first, uint32_t boardSeed, uint32_t serverSeed, int& videosToday,
              std::map<std::string, int>& toolsToday) {
        std::string error;
        const std::vector<std::string> args = {"--headless", "--stdin-script"};
        // Recorded before the start, so the list also holds the seed of a session that failed.
        result.serverSeeds.push_back(serverSeed);
        if (!game.Start(plan.gameExe, args, ChildEnvironment(plan, boardSeed, serverSeed), plan.folder + "/game.err",
                        error)) {
            Fail(error);
            return false;
        }
        where = Iso(start);
        const auto wall0 = std::chrono::steady_clock::now();
        const bool ok = Run(start, first, videosToday, toolsToday);
        // Finish runs whether or not Run succeeded, so the process is reaped before the next
        // session opens the same data folder.
        const int status = game.Finish();
        result.wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        if (ok && status != 0) Fail(fmt::format("the game ended with status {0}", status));
        // A visit counts as played only when its steps succeeded and the game also exited with
        // status 0.
        return ok && status == 0;
    }

private:
    bool Run(int64_t start, bool first, int& videosToday, std::map<std::string, int>& toolsToday) {
        // The clock is set before any frame is run, so the game's first frames already see the
        // simulated time.
        if (!Step("clock " + Iso(start))) return false;
        if (first && !Step("guide 7")) return false;
        if (!Step("frames 10") || !Dump()) return false;
        // Gives the game up to 20 rounds of 30 frames, 600 in all, to report the phase "Ready",
        // and stops at the first dump that shows it.
        for (int i = 0; i < 20 && state["player"].value("phase", std::string()) != "Ready"; ++i)
            if (!Step("frames 30") || !Dump()) return false;

        // Offset of a hold from x = 270. ParseStyles caps aimSpread at 260, which keeps the aimed
        // x between 10 and 530.
        std::uniform_real_distribution<double> aim(-plan.style.aimSpread, plan.style.aimSpread);
        // A short run cuts the visit to at most 20 taps and one video a day, and skips the crazy
        // night and the tools.
        int tapsLeft = plan.shortRun ? std::min(plan.style.tapsPerSession, 20) : plan.style.tapsPerSession;
        const int videoCap = plan.shortRun ? std::min(plan.style.videosPerDay, 1) : plan.style.videosPerDay;
        int idle = 0;
        if (!ClearPanels()) return false;
        if (!plan.shortRun && plan.style.crazyNights && !StartCrazyNight()) return false;
        if (!plan.shortRun && !UseTools(toolsToday)) return false;
        // Ends when the taps are used up, after kMaxIdleHolds holds without a drop, or by a break
        // when energy is gone and no refill can be had.
        while (tapsLeft > 0 && idle < kMaxIdleHolds) {
            if (VideoOpen() && !CloseAnyVideo()) return false;
            const int64_t energy = Int(state, "player", "energy");
            if (energy > 0) {
                if (!ClearPanels()) return false;
                // One hold covers at most 40 drops, and no more than the energy or the taps left.
                // With energy 25 and 60 taps left, n is 25 and the hold lasts 25 * 0.3 + 0.1 = 7.6
                // s.
                const int64_t n = std::min<int64_t>({energy, tapsLeft, 40});
                const int64_t before = Int(state, "player", "drops");
                const int x = static_cast<int>(std::lround(270 + aim(rng)));
                if (!Step(fmt::format("hold {0} 600 {1:.2f}", x, n * kDropSeconds + 0.1)) || !Dump()) return false;
                // The drop counter's difference tells what the hold really did; n is just what was
                // asked for.
                const int64_t dropped = Int(state, "player", "drops") - before;
                result.drops += std::max<int64_t>(dropped, 0);
                // A hold that drops nothing still costs one tap, so tapsLeft shrinks on every
                // pass. A hold of 25 drops costs 25.
                tapsLeft -= static_cast<int>(std::max<int64_t>(dropped, 1));
                idle = dropped > 0 ? 0 : idle + 1;
                continue;
            }
            // Out of energy: the visit goes on only while the style's daily cap and the game's own
            // count of refills both allow another video.
            if (videosToday >= videoCap || Int(state, "refill", "videoRefills") <= 0) break;
            std::string panel = TopPanel(state);
            if (panel != "UIPhysicalPanel" && panel != "UIFreePhysicalPanel") {
                // An empty tap asks for the refill panel.
                if (!Step("tap 270 600") || !Step("frames 2") || !Dump()) return false;
                panel = TopPanel(state);
                if (panel != "UIPhysicalPanel" && panel != "UIFreePhysicalPanel") break;
            }
            // Books the previous refill's gain before this one starts; later, its baseline would
            // be overwritten below.
            CloseVideo();
            // Taken before the click, so the check after the video can tell whether the reward
            // arrived.
            const int64_t energyBefore = Int(state, "player", "energy");
            if (!Step("click UIRoot/Canvas/Layer1/" + panel + "/Content/btnNormalVideo") || !Dump()) return false;
            // The stand-in network may take a moment to load the video.
            for (int i = 0; i < kVideoLoadPolls && !VideoOpen(); ++i)
                if (!Step("frames 30") || !Dump()) return false;
            if (!VideoOpen()) {
                Fail("the refill panel's video did not open");
                break;
            }
            // CloseAnyVideo returns true right after a dump with no video open, so the energy read
            // below is current.
            if (!Step(fmt::format("frames {0}", kVideoFrames)) || !CloseAnyVideo()) return false;
            ++videosToday;
            if (Int(state, "player", "energy") <= energyBefore) {
                Fail("a watched refill video gave no energy");
                break;
            }
            // A new measurement starts from the balances after the reward has landed. It runs
            // until the next refill or the end of the visit.
            videoOpen = true;
            videoTokens = Int(state, "player", "tokens");
            videoDollars = Real(state, "player", "dollars");
        }
        // A video opened by something else (it pauses the game) is closed first.
        if (!CloseAnyVideo()) return false;
        // The wait comes before the last dump, so whatever reaches the player during it still
        // counts towards the last video and the sample.
        if (!Step(fmt::format("wait {0:.1f}", plan.shortRun ? 10.0 : plan.style.settleSeconds)) || !Dump())
            return false;
        // The order matters: the last video is booked from the dump just taken, and the same dump
        // feeds Merge and the sample.
        CloseVideo();
        Merge(result, state["server"]);
        result.gameSeconds += Real(state, "engine", "time");
        Sample s;
        // Hours from the first midnight to the start of the visit, not its end: day 1 at 9:30
        // gives 33.5.
        s.hours = static_cast<double>(start - kFirstDay) / 3600.0;
        s.tokens = Int(state, "player", "tokens");
        s.dollars = Real(state, "player", "dollars");
        s.cards = Int(state, "player", "cards");
        s.energy = Int(state, "player", "energy");
        // The board counts its losses per process: one session each.
        result.lostBySides += Int(state, "player", "lostBySides");
        result.lostSwept += Int(state, "player", "lostSwept");
        // Drops and losses are running totals over the player's sessions, while tokens, dollars,
        // cards and energy are the balances of this moment.
        s.drops = result.drops;
        s.lostBySides = result.lostBySides;
        s.lostSwept = result.lostSwept;
        result.samples.push_back(s);
        ++result.sessions;
        return Step("quit");
    }

    // Dismisses whatever panel covers the board (an offline grant's notice, a
    // rating request after a night, ...), as a player would before playing on.
    bool ClearPanels() {
        // Each round handles one panel and dumps again, because closing one may uncover another.
        // `state` must be fresh on entry.
        for (int i = 0; i < 6; ++i) {
            const auto [layer, panel] = BlockingPanel(state);
            if (panel.empty()) return true;
            const auto it = DismissButtons().find(panel);
            const std::string step =
                it != DismissButtons().end() ? "click UIRoot/Canvas/" + layer + "/" + panel + "/" + it->second : "key escape";
            // The panels take a moment to open; a tap before that is lost.
            if (!Step("frames 60") || !Step(step) || !Step("frames 30") || !Dump()) return false;
        }
        // A stubborn panel is noted but does not end the visit; false is kept for a step or dump
        // that failed.
        Fail("the panel " + BlockingPanel(state).second + " would not close");
        return true;
    }

    // A full lucky-energy jar: the player taps it and starts the crazy night.
    bool StartCrazyNight() {
        // Below 100 the jar is not full and there is nothing to start.
        if (Int(state, "cycle", "luckyPower") < 100) return true;
        if (!Step("click UIRoot/Canvas/Layer1/UIBoardAnchors/btnLuckyEnergy") || !Step("frames 40") || !Dump()) return false;
        if (TopPanel(state) != "UICrazyNightPanel") return ClearPanels();  // today's nights are used up
        if (!Step("click UIRoot/Canvas/Layer1/UICrazyNightPanel/Content/btnStart") || !Step("frames 30") || !Dump())
            return false;
        // Starting the night uses up the jar, so a power that fell below 100 is the proof that it
        // began.
        if (Int(state, "cycle", "luckyPower") < 100) ++result.crazyNights;
        return ClearPanels();
    }

    // Starts each tool the style still wants today, once this session: the
    // free use when there is one (it starts at once), else a video. A tool
    // the player cannot have now (no video to be seen) is counted as refused.
    bool UseTools(std::map<std::string, int>& toolsToday) {
        for (const char* tool : kToolNames) {
            // A reference into the day's map: what is used here is gone for the day's later visits
            // too. A tool the style does not name gets an entry of 0 and is skipped.
            int& left = toolsToday[tool];
            if (left <= 0) continue;
            if (VideoOpen() && !CloseAnyVideo()) return false;
            const nlohmann::json* t = &state;
            for (const char* k : {"main", "tools", tool, "count"}) t = t->is_object() && t->contains(k) ? &(*t)[k] : nullptr;
            if (!t) {
                Fail(std::string("the main screen shows no ") + tool + " button");
                return true;
            }
            if (t->is_number() && t->get<int64_t>() > 0) continue;  // still running from before
            // Read before the click, since using the tool may change the count and the tally below
            // needs to know how it was paid for.
            const bool free = state["player"]["freeTools"].value(tool, 0) > 0;
            std::string button = std::string(tool) + "Btn";
            // Builds the panel's name from the tool's: "noBaffle" gives "UINoBafflePanel", and its
            // button above is "noBaffleBtn".
            const std::string panel = std::string("UI") + static_cast<char>(std::toupper(tool[0])) + (tool + 1) + "Panel";
            // The panels take a moment to open and to close; a tap before that is lost.
            if (!Step("click UIRoot/Canvas/Layer1/UIMainPanel/Content/" + button) || !Step("frames 30") || !Dump())
                return false;
            if (TopPanel(state) != panel) {
                Fail(std::string("the ") + tool + " button opened " + TopPanel(state) + ", not " + panel);
                return true;
            }
            if (!Step("click UIRoot/Canvas/Layer1/" + panel + "/Content/btnVideoADBtn") || !Step("frames 30") || !Dump())
                return false;
            // The same button serves both cases, but only a use that is not free has a video to
            // wait for. If none opens, the tool's count stays at 0 and the use is tallied as
            // refused.
            if (!free) {
                for (int i = 0; i < kVideoLoadPolls && !VideoOpen(); ++i)
                    if (!Step("frames 30") || !Dump()) return false;
                if (VideoOpen() && (!Step(fmt::format("frames {0}", kVideoFrames)) || !CloseAnyVideo())) return false;
            }
            if (!Step("frames 30") || !Dump()) return false;
            // Lowered before the outcome is known, so a refused use is not tried again on the same
            // day.
            --left;
            nlohmann::json& mine = result.tools[tool];
            if (!mine.is_object()) mine = {{"free", 0}, {"video", 0}, {"refused", 0}};
            const int64_t count = Int(state["main"]["tools"], tool, "count");
            // The tool's own count decides: above 0 it is running, and `free` tells which way it
            // was obtained.
            const char* how = count > 0 ? (free ? "free" : "video") : "refused";
            mine[how] = mine[how].get<int64_t>() + 1;
            // A refused tool's panel stays open with its toast: close it with the system's back key.
            if (count <= 0 && TopPanel(state) == panel && (!Step("key escape") || !Step("frames 30") || !Dump()))
                return false;
        }
        return true;
    }

    // Answers from the last dump, not from the live game; a missing section reads as no video.
    bool VideoOpen() const {
        const nlohmann::json* v = &state;
        for (const char* k : {"ads", "video", "open"}) {
            if (!v->is_object() || !v->contains(k)) return false;
            v = &(*v)[k];
        }
        return v->is_boolean() && v->get<bool>();
    }

    // Closes the open video, if any, and lets its reward land.
    bool CloseAnyVideo() {
        for (int i = 0; i < 3; ++i) {
            // The dump comes first in each round, so a true return leaves `state` current and
            // callers may read balances at once.
            if (!Dump()) return false;
            if (!VideoOpen()) return true;
            if (!Step("ad close") || !Step("frames 60")) return false;
        }
        Fail("a video would not close");
        return false;
    }

    // The return of the last video: what its energy brought until now.
    void CloseVideo() {
        // Does nothing when no measurement is running, so Run can call it before the first refill
        // and at the end of a visit without one.
        if (!videoOpen) return;
        videoOpen = false;
        result.videos.push_back({Int(state, "player", "tokens") - videoTokens, Real(state, "player", "dollars") - videoDollars});
    }

    // Sends one line and keeps the reply in `last`. Both a game that ended and a reply without
    // "ok" are recorded and give false; `state` is left as it was.
    bool Step(const std::string& line) {
        std::optional<nlohmann::json> r = game.Step(line);
        if (!r) {
            Fail("the game ended before \"" + line + "\"");
            return false;
        }
        if (!r->value("ok", false)) {
            Fail("step \"" + line + "\" failed: " + r->value("error", r->dump()));
            return false;
        }
        last = std::move(*r);
        return true;
    }

    // Reads every dump section and checks the balances against the server's.
    bool Dump() {
        if (!Step("dump")) return false;
        // Replaces the whole state, so references into the old one must not be kept across a Dump.
        state = last.value("state", nlohmann::json::object());
        const nlohmann::json& p = state["player"];
        const nlohmann::json& s = state["server"];
        if (!p.is_object() || !s.is_object()) {
            Fail("the dump has no player or server section");
            return false;
        }
        // Dollars are compared as whole hundredths. Rounding is needed because 0.29 * 100 falls
        // just under 29 in floating point, and truncation would give 28.
        const int64_t chips = std::llround(p.value("dollars", 0.0) * 100.0);
        // A difference is recorded but the visit goes on; only a failed step or a missing section
        // makes Dump return false.
        if (p.value("tokens", 0) != s.value("tokens", 0) || chips != s.value("chips", int64_t{0}) ||
            p.value("cards", 0) != s.value("cards", 0))
            Fail(fmt::format("player and server differ: tokens {0}/{1}, chips {2}/{3}, cards {4}/{5}",
                             p.value("tokens", 0), s.value("tokens", 0), chips, s.value("chips", int64_t{0}),
                             p.value("cards", 0), s.value("cards", 0)));
        // Reported once per session, or each later dump would repeat the same breach.
        const nlohmann::json& a = s["audit"];
        if (a.is_object() && (a.value("mismatches", 0) > 0 || a.value("negatives", 0) > 0 || a.value("capBreaches", 0) > 0) &&
            !auditReported) {
            auditReported = true;
            Fail("the server's audit: " + a.dump());
        }
        return true;
    }

    // Only records the text, with the player and the visit's start time; the caller decides
    // whether to go on.
    void Fail(const std::string& what) {
        result.failures.push_back(fmt::format("player {0} at {1}: {2}", plan.index, where, what));
    }

    // The plan, result and generator belong to PlayPlayer and outlive each Session; the result and
    // the generator carry over from visit to visit.
    const PlayerPlan& plan;
    PlayerResult& result;
    std::mt19937& rng;
    GameChild game;
    // The reply to the latest successful step; `state` below is the "state" object of the latest
    // dump.
    nlohmann::json last;
    nlohmann::json state;
    std::string where;
    bool auditReported = false;
    // True while a refill's gain is being measured, not while a video is on screen, which
    // VideoOpen tells. The two balances below are the baseline and mean something only while this
    // is set.
    bool videoOpen = false;
    int64_t videoTokens = 0;
    double videoDollars = 0;
};

}  // namespace

// Plays plan.days days in order and returns what was gathered. A failed visit returns early with
// the samples so far, as later visits would build on its data.
PlayerResult PlayPlayer(const PlayerPlan& plan) {
    PlayerResult result;
    result.index = plan.index;
    result.seed = plan.seed;
    result.style = plan.style.name;
    std::error_code ec;
    for (const char* sub : {"data", "state", "config", "xdg-data"}) fs::create_directories(fs::path(plan.folder) / sub, ec);
    // One generator for the whole run, seeded from the plan, so the same plan draws the same
    // sequence of aim offsets.
    std::mt19937 rng(plan.seed);
    bool first = true;
    // Both seeds are raised before each visit, so no two neighbouring visits share one. Plan seed
    // 3 gives 23757 here and 23758 for the first visit; its server seed starts at 314204 and is
    // first used as 314205.
    uint32_t boardSeed = plan.seed * 7919u;
    uint32_t serverSeed = plan.seed * 104729u + 17u;
    for (int day = 0; day < plan.days; ++day) {
        // The day's videos and tools are counted afresh here and passed by reference, so the
        // visits of one day share them.
        int videosToday = 0;
        std::map<std::string, int> toolsToday = plan.style.toolsPerDay;
        std::vector<double> hours = plan.style.sessionHours;
        if (plan.shortRun && hours.size() > 1) hours.resize(1);
        for (double h : hours) {
            // Day 1 at hour 9.5 is 86400 + 34200 = 120600 s after kFirstDay, which is
            // 2026-03-03T09:30:00.
            const int64_t start = kFirstDay + int64_t{day} * 86400 + static_cast<int64_t>(std::lround(h * 3600.0));
            Session session(plan, result, rng);
            if (!session.Play(start, first, ++boardSeed, ++serverSeed, videosToday, toolsToday)) return result;
            first = false;
        }
        // The last visit's sample stands for the end of the day.
        if (!result.samples.empty()) result.dayEnds.push_back(result.samples.back());
    }
    return result;
}

// All or nothing: the first bad style sets `error` and returns an empty map, even when earlier
// ones were good.
std::map<std::string, Style> ParseStyles(const std::string& text, std::string& error) {
    std::map<std::string, Style> styles;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.contains("styles") || !j["styles"].is_array()) {
        error = "the styles file is not {\"styles\": [...]}";
        return {};
    }
    for (const nlohmann::json& e : j["styles"]) {
        Style s;
        // at() throws when a required key is missing. value() keeps the Style's default for a
        // missing key but throws on a wrong type, and both end in the catch below.
        try {
            s.name = e.at("name").get<std::string>();
            s.sessionHours = e.at("sessionHours").get<std::vector<double>>();
            s.tapsPerSession = e.value("tapsPerSession", s.tapsPerSession);
            s.videosPerDay = e.value("videosPerDay", s.videosPerDay);
            s.settleSeconds = e.value("settleSeconds", s.settleSeconds);
            s.aimSpread = e.value("aimSpread", s.aimSpread);
            if (e.contains("toolsPerDay")) s.toolsPerDay = e.at("toolsPerDay").get<std::map<std::string, int>>();
            s.crazyNights = e.value("crazyNights", s.crazyNights);
        } catch (const nlohmann::json::exception& ex) {
            error = std::string("a style is malformed: ") + ex.what();
            return {};
        }
        // Hours must rise strictly so that the simulated clock moves forward through the day: 9,
        // 13, 20 passes, while 9, 9 and an hour of 24 are refused.
        for (size_t i = 0; i < s.sessionHours.size(); ++i)
            if (s.sessionHours[i] < 0 || s.sessionHours[i] >= 24 || (i > 0 && s.sessionHours[i] <= s.sessionHours[i - 1])) {
                error = "style " + s.name + ": sessionHours must rise within 0-24";
                return {};
            }
        for (const auto& entry : s.toolsPerDay) {
            const std::string& tool = entry.first;  // a lambda cannot capture a structured binding here
            if (entry.second < 0 || std::find_if(std::begin(kToolNames), std::end(kToolNames),
                                                 [&](const char* k) { return tool == k; }) == std::end(kToolNames)) {
                error = "style " + s.name + ": no tool \"" + tool + "\" (wall, shake, noBaffle) or a negative count";
                return {};
            }
        }
        if (s.sessionHours.empty() || s.tapsPerSession < 0 || s.videosPerDay < 0 || s.settleSeconds < 0 || s.aimSpread < 0 ||
            s.aimSpread > 260) {
            error = "style " + s.name + ": a value is out of range";
            return {};
        }
        // Keyed by name, so a later style with the same name replaces the earlier one.
        styles[s.name] = s;
    }
    return styles;
}

}  // namespace tumbla::sim
