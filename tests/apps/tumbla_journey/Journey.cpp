/*
 * Turns a commented play script into steps for the game and judges the state dumps that come back.
 * Expand emits a dump step at each milestone, and Check then compares that milestone's dump with
 * fixed expectations and with the previous dump. CompareAcrossRestart and CompareSettledCycle
 * compare the state saved at a quit with the state just after the next start and some seconds
 * later. These checks read dumps through slash-separated paths and return lists of problems, where
 * an empty list means agreement. The rest scans logs for error lines, tiles screenshots into one
 * picture and looks for characters the fonts cannot draw.
 */
#include "Journey.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/Fonts.h"
#include "engine/base/Image.h"
#include "engine/image/ImageCodec.h"

namespace tumbla::journey {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Newlines are not in the set because the lines come from getline. The carriage return is, so
// files with Windows line ends work too.
std::string Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// A value at a slash-separated path ("player/tokens"); null when absent.
json At(const json& dump, std::string_view path) {
    // A pointer walks down the tree so that only the final value is copied. Arrays cannot be
    // entered: a path that leads through one gives null.
    const json* at = &dump;
    size_t from = 0;
    while (from <= path.size()) {
        // For the last key find returns npos, which min cuts to the path's length. With
        // "player/tokens" the keys are 0 to 6 and 7 to 13, then from becomes 14, which is past 13,
        // and the loop ends.
        const size_t to = std::min(path.find('/', from), path.size());
        const std::string key(path.substr(from, to - from));
        if (!at->is_object() || !at->contains(key)) return nullptr;
        at = &(*at)[key];
        from = to + 1;
    }
    return *at;
}

// A missing or non-numeric value becomes NaN, for which every ordered comparison and == is false.
// Checks are therefore written so that true means good, and a missing number then fails them.
double Num(const json& dump, std::string_view path) {
    const json v = At(dump, path);
    return v.is_number() ? v.get<double>() : std::nan("");
}

bool IsOpen(const json& dump, const std::string& panel) {
    const auto names = OpenPanels(dump);
    return std::find(names.begin(), names.end(), panel) != names.end();
}

// Collects the problems of one milestone. A failed check does not stop the ones after it, so one
// run reports everything that is wrong. Both dumps are held by reference and must outlive the
// checker.
struct Checker {
    const json& now;
    const json& before;
    std::vector<std::string> problems;

    void That(bool holds, const std::string& what) {
        if (!holds) problems.push_back(what);
    }
    // JSON numbers compare by value, so an expected 40 matches a dumped 40.0. A path that is
    // absent is reported as null.
    void Equal(std::string_view path, const json& expected) {
        const json got = At(now, path);
        if (got != expected)
            problems.push_back(std::string(path) + " is " + got.dump() + ", expected " + expected.dump());
    }
    // A number that grew by at least `least` since the milestone before.
    void Grew(std::string_view path, double least) {
        const double was = Num(before, path), is = Num(now, path);
        // Written as a negated >= and not as a plain <, so that NaN from a missing value on either
        // side counts as a problem.
        if (!(is - was >= least))
            problems.push_back(std::string(path) + " went from " + At(before, path).dump() + " to " +
                               At(now, path).dump() + ", expected at least +" + json(least).dump());
    }
    // Pass false to require that the panel is closed. The message lists all panels that are open,
    // which usually shows what came up instead.
    void Open(const std::string& panel, bool open = true) {
        if (IsOpen(now, panel) != open) {
            json names = OpenPanels(now);
            problems.push_back(panel + (open ? " is not open" : " is still open") +
                               " (open: " + names.dump() + ")");
        }
    }
};

// The first and last prize of the roulette's rain prizes, by result type.
struct RainPrize {
    int type;
    const char* board;  // the board count the rain adds to
    int count;
};
// Check looks the last roulette result up in this table by its type. A type that is not listed
// here gets no board growth check.
constexpr RainPrize kRainPrizes[] = {
    {3, "tools/board/tokens", 30}, {4, "tools/board/tokens", 10}, {5, "tools/board/coins", 10}};

}  // namespace

// Each milestone line adds one dump step, and a pending line adds a milestone but no step. Whoever
// pairs dumps with milestones must therefore pass over the pending ones, which carry a reason as
// their second value.
Script Expand(std::string_view file, const fs::path& shotDir) {
    Script script;
    std::istringstream lines{std::string(file)};
    for (std::string raw; std::getline(lines, raw);) {
        const std::string line = Trim(raw);
        constexpr std::string_view kMilestone = "# milestone:", kPending = "# pending:";
        if (line.rfind(kMilestone, 0) == 0) {
            Milestone m{Trim(std::string_view(line).substr(kMilestone.size())), ""};
            script.steps += "dump\n";
            if (!shotDir.empty()) {
                // The number is the milestone's place in the whole list, pending ones included, so
                // the pictures' numbers can have gaps. It is taken before the milestone is added,
                // hence the + 1.
                std::string file = std::to_string(script.milestones.size() + 1);
                // Pads to two digits: "3" gets one zero and "12" none. The min keeps the unsigned
                // subtraction from wrapping round once there are a hundred milestones.
                file.insert(0, 2 - std::min<size_t>(2, file.size()), '0');
                file += "-" + m.name + ".png";
                // Spaces in the name would end up in the screenshot step's path. The third
                // milestone "roulette spin" becomes "03-roulette-spin.png".
                std::replace(file.begin(), file.end(), ' ', '-');
                script.shots.push_back(shotDir / file);
                script.steps += "screenshot " + script.shots.back().string() + "\n";
            }
            script.milestones.push_back(std::move(m));
        } else if (line.rfind(kPending, 0) == 0) {
            const std::string rest = Trim(std::string_view(line).substr(kPending.size()));
            // Only the first colon separates name and reason, so the reason may contain more of
            // them. Without a colon, substr up to npos takes the whole rest as the name.
            const size_t colon = rest.find(':');
            script.milestones.push_back({Trim(rest.substr(0, colon)), colon == std::string::npos
                                                                          ? "not in the game yet"
                                                                          : Trim(rest.substr(colon + 1))});
        } else if (!line.empty() && line[0] != '#') {
            // Everything else is passed on as a step, while blank lines and ordinary comments are
            // dropped.
            script.steps += line + "\n";
        }
    }
    return script;
}

// Runs the checks common to all milestones, then the branch for this name. The names must match
// the script's text exactly. The previous dump is the base for every growth check, so it has to be
// the one from the milestone just before.
std::vector<std::string> Check(const std::string& name, const json& dump, const json& previous) {
    Checker c{dump, previous, {}};
    // Every milestone: nothing below zero, the local server agrees with the player.
    for (const char* path :
         {"player/tokens", "player/dollars", "player/cards", "player/energy", "player/spins"}) {
        const double v = Num(dump, path);
        c.That(v >= 0, std::string(path) + " is " + At(dump, path).dump() + " (negative or missing)");
    }
    // Two absent values would compare equal here, but the loop above has already reported the
    // player's tokens as missing. The same goes for the energy below.
    c.That(At(dump, "player/serverTokens") == At(dump, "player/tokens"),
           "the server's tokens " + At(dump, "player/serverTokens").dump() + " differ from the player's " +
               At(dump, "player/tokens").dump());
    c.That(At(dump, "offerwall/serverEnergy") == At(dump, "player/energy"),
           "the server's energy " + At(dump, "offerwall/serverEnergy").dump() +
               " differs from the player's " + At(dump, "player/energy").dump());
    c.That(At(dump, "lang/missingKeys").empty(),
           "language keys missing: " + At(dump, "lang/missingKeys").dump());

    // Each branch describes the state expected at one point of the script, so moving a milestone
    // within the script can call for other values here.
    if (name == "login") {
        // A first start: the login screen shows its bar while the board loads behind it.
        c.Open("UILoginPanel");
        c.Equal("ui/login/open", true);
        c.That(At(dump, "player/phase") == "LoggingIn" || At(dump, "player/phase") == "LoadingScene",
               "the start-up phase is " + At(dump, "player/phase").dump() + " on the login screen");
        c.That(Num(dump, "ui/login/bar") > 0, "the login bar is " + At(dump, "ui/login/bar").dump());
        c.Open("UIMainPanel", false);
        c.Equal("guide/open", false);
    } else if (name == "tutorial") {
        // The login handed over to the main screen and the new player's tutorial.
        c.Open("UILoginPanel", false);
        c.Equal("player/phase", "Ready");
        c.Open("UIMainPanel");
        c.Equal("guide/step", 0);
        c.Equal("guide/open", true);
        c.Open("UIGuidePanel");
    } else if (name == "collection") {
        c.Equal("cycle/state", "DAY");
        c.Equal("cycle/stage", 1);
        c.Equal("cycle/lightsLit", 5);
        c.That(Num(dump, "cycle/count") > 0, "the collection's count is " + At(dump, "cycle/count").dump());
    } else if (name == "roulette spin") {
        c.Equal("cycle/state", "DAY");
        c.Equal("cycle/rouletteRunning", true);
    } else if (name == "roulette prize") {
        // The prize of the spin by day has landed (the night has come since).
        c.That(Num(dump, "roulette/spinsPlayed") >= 1, "no roulette spin was played");
        const json type = At(dump, "roulette/lastType");
        // Only 40 percent of the prize is asked for: at least 12 more tokens on the board for a
        // rain of 30, and 4 for a rain of 10.
        for (const RainPrize& p : kRainPrizes)
            if (type == p.type) c.Grew(p.board, p.count * 0.4);  // some still falling, a few pushed off
        if (type == 2) c.That(Num(dump, "roulette/freeTime") > 0, "the free time prize started no free time");
        c.That(type != -1, "the roulette has no result");
    } else if (name == "night") {
        c.Equal("cycle/state", "NIGHT");
        c.Equal("cycle/collected", 0);
    } else if (name == "slot spins") {
        c.Equal("cycle/state", "NIGHT");
        c.Grew("slots/spinsStarted", 1);
        c.That(At(dump, "slots/lastResult").is_object(), "no slot result was played");
    } else if (name == "day again") {
        // The first night's end asked for a rating. Items still falling may
        // have lit the collectors and won the next night since: then that
        // one runs from its start.
        c.Open("UIRatePanel");
        const bool day = At(dump, "cycle/state") == "DAY";
        // The alternative accepts a following night only at stage 3 with its countdown above zero.
        // A night that is stuck with its count run out still fails.
        c.That(day || (At(dump, "cycle/state") == "NIGHT" && At(dump, "cycle/stage") == 3 &&
                       Num(dump, "cycle/count") > 0),
               "the night is not over: " + At(dump, "cycle").dump());
        // The reels are checked by day only, since in a night that has begun again they may
        // rightly be turning.
        if (day) c.Equal("slots/spinning", false);
    } else if (name == "play") {
        c.Equal("guide/step", 7);
        c.Open("UIGuidePanel", false);
        // Measured from the milestone before, so the play must cover nearly ten minutes of engine
        // time.
        c.Grew("engine/time", 590);
        c.Grew("player/drops", 100);
    } else if (name == "tool panel") {
        c.Open("UIWallPanel");
        c.Equal("tools/panels/wall/freeCount", 1);
    } else if (name == "tool in use") {
        c.Open("UIWallPanel", false);
        // The tool panel milestone saw one free use. It must be gone now, while the wall's own
        // countdown is running.
        c.Equal("player/freeTools/wall", 0);
        c.That(Num(dump, "main/tools/wall/count") > 0,
               "the wall is not counting: " + At(dump, "main/tools/wall").dump());
        c.Grew("ads/shows", 0);
        // Growth by at least 0 only rules out a fall, so equality is asked for as well: the use
        // had to be paid for by the free count and not by a video.
        c.That(Num(dump, "ads/shows") == Num(previous, "ads/shows"), "a free use played a video");
    } else if (name == "video open") {
        c.Equal("ads/video/open", true);
    } else if (name == "video rewarded") {
        c.Equal("ads/video/open", false);
        c.Grew("ads/rewards", 1);
    } else if (name == "energy at zero") {
        c.Equal("player/energy", 0);
        c.Open("UIFreePhysicalPanel");
    } else if (name == "refilled by video") {
        c.Open("UIFreePhysicalPanel", false);
        c.Equal("player/energy", 40);
        c.Grew("ads/rewards", 1);
        // Exactly one video refill is used up: with 3 left at the milestone before, 2 must be left
        // now.
        c.That(Num(dump, "refill/videoRefills") == Num(previous, "refill/videoRefills") - 1,
               "video refills left: " + At(dump, "refill/videoRefills").dump() + " after " +
                   At(previous, "refill/videoRefills").dump());
    } else if (name == "count panel") {
        c.Open("UICountOfferwallPanel");
        c.Equal("player/energy", 0);
        c.That(At(dump, "refill/countPanel").is_object(), "the count panel shows nothing");
    } else if (name == "offerwall credit") {
        c.Grew("offerwall/credits/count", 1);
        // The total runs over the whole sitting, so the difference is what was paid since the last
        // milestone. The energy must have risen by exactly that: a total going from 0 to 25 takes
        // an energy of 0 to 25.
        const double credit = Num(dump, "offerwall/credits/total") - Num(previous, "offerwall/credits/total");
        c.That(credit > 0, "the offerwall paid nothing");
        c.That(Num(dump, "player/energy") == Num(previous, "player/energy") + credit,
               "energy " + At(dump, "player/energy").dump() + " after " +
                   At(previous, "player/energy").dump() + " and an offerwall credit of " +
                   json(credit).dump());
    } else if (name == "conversion") {
        c.Open("UIConvertPanel");
        // The range has room for up to 999 tokens that land between setting the amount and the
        // dump. Fewer than a million is an error.
        c.That(Num(dump, "player/tokens") >= 1000000 && Num(dump, "player/tokens") < 1001000,
               "player/tokens is " + At(dump, "player/tokens").dump() + " after setting a million");
    } else if (name == "cash-out") {
        // The million went out; a few tokens may have landed in the tray since.
        c.That(Num(dump, "player/tokens") < 1000,
               "player/tokens is " + At(dump, "player/tokens").dump() + " after cashing out a million");
        c.Open("UIResultPanel");
    } else if (name == "cash history") {
        const json history = At(dump, "cash/history");
        c.That(history.is_array() && history.size() == 1, "the cash history is " + history.dump());
    } else {
        // An unknown name is a failure, so a milestone that is added or renamed in the script
        // cannot pass without checks.
        c.problems.push_back("no checks are known for this milestone");
    }
    return c.problems;
}

// Pairs of what is lost at a restart and why. The comparisons below do not read this list, so a
// change in what is saved has to be made both here and there. The list is built once and the
// reference stays valid until the program ends.
const std::vector<std::pair<std::string, std::string>>& NotKeptAcrossRestart() {
    static const std::vector<std::pair<std::string, std::string>> kList = {
        {"open panels", "a start opens the main screen only (and the offline panel after 300 s away)"},
        {"tools' countdowns", "a tool in use ends with the sitting; only its free uses are saved"},
        {"the open video", "a video closed by the quit pays nothing"},
        {"the slot reels and the roulette wheel mid-turn", "a queued spin plays again from the start"},
        {"the spin-again offers",
         "main-screen flags of one sitting: a night held open by a pending offer ends"},
        {"a night whose countdown ran out",
         "the night is entered again with the count last shown; when that runs "
         "out with no spin queued the board turns to day, its lights off"},
        {"the items in the car of a running collection", "the snapshot keeps the stage and the count only"},
        {"the board's motion",
         "items come back where they lay, at rest; the pusher starts its stroke again, "
         "so the board is compared as it opens, before the first physics step"},
        {"the energy countdown", "counted from the start again"},
        {"the engine's frame and time, fly-ins, toasts", "belong to one sitting"},
        {"the offerwall credits counted", "counted for one sitting; what they paid is in the energy"},
    };
    return kList;
}

// Compares first the number of items of each kind, then their places. The lists may be in
// different orders, since items are matched by kind and distance and not by index.
std::vector<std::string> CompareBoards(const json& before, const json& after, double tolerance) {
    std::vector<std::string> differ;
    if (!before.is_array() || !after.is_array()) {
        differ.push_back("board/items: before " + std::string(before.is_array() ? "a list" : before.dump()) +
                         ", after " + (after.is_array() ? "a list" : after.dump()));
        return differ;
    }
    struct Item {
        int kind;
        double x, y, z;
    };
    // An item is a list of kind, x, y and z. Entries of any other shape are left out of the
    // comparison.
    auto read = [](const json& list) {
        std::vector<Item> items;
        for (const json& i : list)
            if (i.is_array() && i.size() == 4)
                items.push_back(
                    {i[0].get<int>(), i[1].get<double>(), i[2].get<double>(), i[3].get<double>()});
        return items;
    };
    const std::vector<Item> was = read(before), is = read(after);
    // Before counts up and after counts down, so a positive rest means lost items. Three of a kind
    // before and one after leave 2, reported as 2 lost.
    std::map<int, int> count;
    for (const Item& i : was) ++count[i.kind];
    for (const Item& i : is) --count[i.kind];
    for (const auto& [kind, d] : count)
        if (d != 0)
            differ.push_back("board/items: " + std::to_string(std::abs(d)) + " of kind " +
                             std::to_string(kind) + (d > 0 ? " lost" : " more"));
    // Places are compared only when the counts agree. The matching below relies on this: with
    // equal counts there is always an unused item of the same kind, so best is never left at -1
    // when it is used as an index.
    if (!differ.empty()) return differ;
    // Each item before has one of its kind within the tolerance after, each used once.
    std::vector<bool> used(is.size(), false);
    int far = 0;
    std::string first;
    // The matching is greedy: each item, in the order of the earlier list, takes the nearest one
    // still free. On equal distance the lower index wins.
    for (const Item& w : was) {
        int best = -1;
        double bestDistance = 0;
        for (size_t k = 0; k < is.size(); ++k) {
            if (used[k] || is[k].kind != w.kind) continue;
            const double d = std::hypot(is[k].x - w.x, is[k].y - w.y, is[k].z - w.z);
            if (best < 0 || d < bestDistance) best = static_cast<int>(k), bestDistance = d;
        }
        used[static_cast<size_t>(best)] = true;
        // The counter goes up only for items beyond the tolerance, and the first of them is
        // described as the example for the message.
        if (bestDistance > tolerance && far++ == 0) {
            std::ostringstream o;
            o << "kind " << w.kind << " at (" << w.x << ", " << w.y << ", " << w.z << ") is " << bestDistance
              << " away";
            first = o.str();
        }
    }
    if (far > 0)
        differ.push_back("board/items: " + std::to_string(far) + " of " + std::to_string(was.size()) +
                         " not within " + json(tolerance).dump() + " of where they lay, the first: " + first);
    return differ;
}

// Three kinds of rule apply: values that must be unchanged, values the restart sets in a known
// way, and values allowed to grow a little. The second dump has to be taken right after the start,
// because the tolerances only cover the first frames.
std::vector<std::string> CompareAcrossRestart(const json& before, const json& after) {
    std::vector<std::string> differ;
    // The tolerance counts only when both sides are numbers. Everything else, lists and objects
    // included, must be identical, and a path absent on both sides counts as equal.
    auto same = [&](std::string_view path, double tolerance = 0) {
        const json a = At(before, path), b = At(after, path);
        const bool equal = a.is_number() && b.is_number()
                               ? std::abs(a.get<double>() - b.get<double>()) <= tolerance
                               : a == b;
        if (!equal) differ.push_back(std::string(path) + ": before " + a.dump() + ", after " + b.dump());
    };
    auto expect = [&](std::string_view path, const json& expected, const std::string& why) {
        const json got = At(after, path);
        if (got != expected)
            differ.push_back(std::string(path) + ": before " + At(before, path).dump() + ", after " +
                             got.dump() + ", expected " + expected.dump() + " (" + why + ")");
    };
    // Tokens still on their way over the edge at the quit may land in the first frames.
    for (const char* p : {"player/tokens", "player/serverTokens"}) {
        const double was = Num(before, p), is = Num(after, p);
        // Ranges say nothing useful about a missing number, so the plain comparison takes over and
        // reports a value that is absent on one side only.
        if (std::isnan(was) || std::isnan(is))
            same(p);
        else if (!(is >= was && is <= was + 5))
            differ.push_back(std::string(p) + ": before " + At(before, p).dump() + ", after " +
                             At(after, p).dump());
    }
    for (const char* p :
         {"player/cards", "player/spins", "player/freeTools", "player/videoTokens", "player/noVideoTokens",
          "cycle/slotsQueued", "cycle/rouletteQueued", "cycle/luckyPower", "cycle/crazyNightsToday",
          "slots/spinsLeft", "roulette/spinsLeft", "cash/history", "guide/step", "refill/videoRefills",
          "refill/freeRefills", "offerwall/tapjoy/completed"})
        same(p);
    // Half a cent of room, for rounding when the amount is saved and read back.
    same("player/dollars", 0.005);
    // An energy unit that fell due across the quit is granted at the start.
    const double energyBefore = Num(before, "player/energy"), energyAfter = Num(after, "player/energy");
    if (std::isnan(energyBefore) || std::isnan(energyAfter))
        same("player/energy");
    else if (!(energyAfter >= energyBefore && energyAfter <= energyBefore + 1))
        differ.push_back("player/energy: before " + At(before, "player/energy").dump() + ", after " +
                         At(after, "player/energy").dump());

    // The cycle comes back in its saved state with the count last shown; a
    // restored countdown shows that count less one first.
    const json state = At(before, "cycle/state");
    const double count = Num(before, "cycle/count");
    if (state == "NIGHT") {
        // The night is entered again: its stage restarts as running, all lights on.
        expect("cycle/state", "NIGHT", "the night is entered again");
        // With the count run out only the state is checked here, since such a night may soon turn
        // to day. CompareSettledCycle looks at how it ends.
        if (count > 0) {
            expect("cycle/stage", 3, "a restored night runs its countdown");
            expect("cycle/lightsLit", 5, "a night lights every collector");
            // A night saved at a count of 12 may show 11 in the first dump.
            same("cycle/count", 1);
        }
    } else {
        same("cycle/state");
        same("cycle/stage");
        same("cycle/lightsLit");
        // A collection's countdown resumes once the tutorial is past its collection step.
        if (count > 0 && Num(before, "guide/step") > 5) same("cycle/count", 1);
    }
    // The board's items, as the board opens: every kind, each where it lay. The
    // first physics step has run by then: items saved pressed into each other
    // are pushed apart by up to a third of a unit (20 units/s for one frame).
    for (const std::string& d : CompareBoards(At(before, "board/items"), At(after, "board/items"), 0.35))
        differ.push_back(d);
    return differ;
}

// Takes the same dump from before the quit and a later one from the new sitting. Only the case of
// a night that had run out has its own rule. Otherwise the state must be as it was, and the stage
// is not compared because the cycle goes on running.
std::vector<std::string> CompareSettledCycle(const json& before, const json& settled) {
    std::vector<std::string> differ;
    // A night whose countdown had run out ends once the count it showed runs
    // out, when no spin is queued: the board turns to day (its lights go off,
    // though items still falling may light some again, even all five).
    if (At(before, "cycle/state") == "NIGHT" && !(Num(before, "cycle/count") > 0) &&
        Num(before, "cycle/slotsQueued") == 0) {
        const json state = At(settled, "cycle/state"), stage = At(settled, "cycle/stage");
        // Stage 1 is allowed beside 0 because falling items may have lit all five lights, which
        // starts a new collection.
        if (state != "DAY" || !(stage == 0 || stage == 1))
            differ.push_back(
                "cycle: " + At(settled, "cycle").dump() +
                " a few seconds after the restart, expected a day (a night whose countdown ran out, no "
                "spin queued)");
    } else if (At(settled, "cycle/state") != At(before, "cycle/state")) {
        differ.push_back("cycle/state: before " + At(before, "cycle/state").dump() +
                         ", a few seconds after the restart " + At(settled, "cycle/state").dump());
    }
    return differ;
}

// Finds lines by the level letter at a fixed column. The date, the time and their spaces take 19
// characters, so the letter is at index 19 and its separator at 20. Further lines of a message
// have no such head and are left out.
std::vector<std::string> ErrorLines(const std::string& log) {
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // "MM-dd HH:mm:ss.fff L ..." or "MM-dd HH:mm:ss.fff L/Tag ..."
        if (line.size() > 20 && (line[19] == 'E' || line[19] == 'A') && (line[20] == ' ' || line[20] == '/'))
            errors.push_back(line);
    }
    return errors;
}

std::vector<std::string> OpenPanels(const json& dump) {
    std::vector<std::string> names;
    // Kept in a named variable because items() only refers to the object, which has to live as
    // long as the loop.
    const json layers = At(dump, "ui/layers");
    if (!layers.is_object()) return names;
    // The names of all layers go into one list, so callers cannot tell from it which layer a panel
    // is on.
    for (const auto& [layer, panels] : layers.items())
        for (const auto& p : panels) names.push_back(p.value("name", ""));
    return names;
}

// Returns an empty text on success and otherwise the reason. Both columns and shrink must be at
// least 1, as both are used as divisors.
std::string WriteContactSheet(const std::vector<fs::path>& shots, const fs::path& out, int columns,
                              int shrink) {
    std::vector<ImagePtr> images;
    for (const auto& shot : shots) {
        std::string error;
        ImagePtr image = ImageCodec::Load(shot.string(), &error);
        // One unreadable picture ends the whole job, and nothing is written.
        if (!image) return shot.string() + ": " + error;
        images.push_back(std::move(image));
    }
    if (images.empty()) return "no pictures";
    constexpr int kGap = 4;
    // All cells have the size of the largest shrunken picture. Smaller ones sit at the top left of
    // their cell with background around them.
    int cellW = 0, cellH = 0;
    for (const auto& i : images) {
        cellW = std::max(cellW, i->width / shrink);
        cellH = std::max(cellH, i->height / shrink);
    }
    // A sheet is never wider than it has pictures. The rows are rounded up: 7 pictures in 3
    // columns give (7 + 2) / 3 = 3 rows.
    const int cols = std::min<int>(columns, static_cast<int>(images.size()));
    const int rows = (static_cast<int>(images.size()) + cols - 1) / cols;
    Image sheet;
    // Each cell brings one gap and one more closes the row, so 3 cells of 100 pixels need 3 * 104
    // + 4 = 316.
    sheet.width = cols * (cellW + kGap) + kGap;
    sheet.height = rows * (cellH + kGap) + kGap;
    // Fills all four channels with a dark grey. The next loop then sets every fourth byte, the
    // alpha, so that the background is opaque.
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 40);
    for (size_t k = 3; k < sheet.rgba.size(); k += 4) sheet.rgba[k] = 255;
    for (size_t n = 0; n < images.size(); ++n) {
        const Image& src = *images[n];
        // With 3 columns of 100 pixels, picture 4 falls in column 1 of row 1 and starts at x = 4 +
        // 104 = 108.
        const int ox = kGap + static_cast<int>(n % cols) * (cellW + kGap);
        const int oy = kGap + static_cast<int>(n / cols) * (cellH + kGap);
        // Each cell pixel is the mean of a shrink x shrink block.
        for (int y = 0; y < src.height / shrink; ++y) {
            // The division drops pixels left over at the right edge, as the rows above do at the
            // bottom, so a block never reads past the picture. A width of 1001 shrunk by 4 gives
            // 250 pixels.
            for (int x = 0; x < src.width / shrink; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    int sum = 0;
                    for (int dy = 0; dy < shrink; ++dy)
                        for (int dx = 0; dx < shrink; ++dx)
                            sum += src.rgba[((static_cast<size_t>(y) * shrink + dy) * src.width + x * shrink +
                                             dx) *
                                                4 +
                                            ch];
                    sheet.rgba[((static_cast<size_t>(oy) + y) * sheet.width + ox + x) * 4 + ch] =
                        static_cast<std::uint8_t>(sum / (shrink * shrink));
                }
            }
        }
    }
    fs::create_directories(out.parent_path());
    const IoResult saved = ImageCodec::SavePng(sheet, out.string());
    return saved ? "" : "cannot write " + out.string();
}

namespace {

// The coverage of one glyph as rows of alpha, for comparing two renderings.
std::vector<std::uint8_t> Coverage(TTF_Font* font, Uint32 ch, int* w, int* h) {
    // Stays empty when the glyph cannot be drawn or converted. The width and height are then not
    // written, so callers set them to 0 first.
    std::vector<std::uint8_t> alpha;
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255});
    if (!glyph) return alpha;
    // RGBA32 is defined by byte order on every platform, which is why the alpha can be read as
    // byte 3 of each pixel below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyph);
    if (!rgba) return alpha;
    *w = rgba->w;
    *h = rgba->h;
    alpha.reserve(static_cast<size_t>(rgba->w) * rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are found by the pitch, because a surface may have padding after its last pixel.
        const auto* row =
            static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) alpha.push_back(row[x * 4 + 3]);
    }
    SDL_FreeSurface(rgba);
    return alpha;
}

// Turns UTF-8 into code points. A byte that starts no valid sequence is passed on as its own
// value, and a sequence cut off by the end of the text stops there, so the loop always moves
// forward and ends.
std::vector<Uint32> Decode(const std::string& s) {
    std::vector<Uint32> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // The mask keeps the payload bits of the first byte. For the bytes C3 A9 the length is 2,
        // the mask 1F leaves 3, and 3 shifted by 6 with 29 added gives E9.
        Uint32 cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The reverse of Decode, used to show a missing character in the message. U+3042 takes the
// three-byte branch and becomes E3 81 82.
std::string Encode(Uint32 cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace

// Draws every distinct character and compares it with the picture of a missing glyph. The error
// pointer must not be null, and it is written only on failure, so the caller should clear it first
// and read it before relying on an empty list.
std::vector<std::string> MissingGlyphs(const std::vector<std::string>& texts, std::string* error) {
    std::vector<std::string> missing;
    const FontLookup latinFile = Fonts::Find(FontFace::Regular),
                     japaneseFile = Fonts::Find(FontFace::Japanese);
    if (!latinFile || !japaneseFile) {
        *error = latinFile ? japaneseFile.error : latinFile.error;
        return missing;
    }
    // Starts the font library only if nobody has yet, and leaves it running for other users in the
    // process.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        *error = std::string("SDL_ttf: ") + TTF_GetError();
        return missing;
    }
    // Both the glyphs and the boxes are drawn from these handles at one size. Their coverage could
    // not be compared otherwise.
    TTF_Font* latin = TTF_OpenFont(latinFile.path.c_str(), 32);
    TTF_Font* japanese = TTF_OpenFont(japaneseFile.path.c_str(), 32);
    if (!latin || !japanese) {
        *error = std::string("cannot open a font: ") + TTF_GetError();
    } else {
        // A code point neither font has: each draws its missing-glyph box for it.
        constexpr Uint32 kNowhere = 0x10FFFD;
        int bw = 0, bh = 0, jw = 0, jh = 0;
        // The reference pictures, one for each font, since each font has a box of its own.
        const auto latinBox = Coverage(latin, kNowhere, &bw, &bh);
        const auto japaneseBox = Coverage(japanese, kNowhere, &jw, &jh);
        std::set<Uint32> seen;
        for (const std::string& text : texts) {
            for (Uint32 cp : Decode(text)) {
                // Controls, the space and the wide space U+3000 have nothing to draw and would
                // look like failures. A failed insert means the character was already tested in
                // this call.
                if (cp <= 0x20 || cp == 0x3000 || !seen.insert(cp).second) continue;
                // The game draws with the Latin font and takes what it lacks from the Japanese one.
                const bool fromLatin = TTF_GlyphIsProvided32(latin, cp) != 0;
                TTF_Font* font = fromLatin ? latin : japanese;
                int w = 0, h = 0;
                const auto drawn = Coverage(font, cp, &w, &h);
                // Size and every alpha value must match the box of the same font. This also finds
                // a character that the font claims to have but draws as its box.
                const bool box = fromLatin ? (w == bw && h == bh && drawn == latinBox)
                                           : (w == jw && h == jh && drawn == japaneseBox);
                // An empty result means the glyph could not be rendered at all, which counts as
                // missing too.
                if (box || drawn.empty())
                    missing.push_back(Encode(cp) + " (U+" + [&] {
                        char hex[16];
                        SDL_snprintf(hex, sizeof hex, "%04X", cp);
                        return std::string(hex);
                    }() + ")");
            }
        }
    }
    // The failed-open branch comes through here as well, where one of the two fonts may be open,
    // so each is checked separately.
    if (latin) TTF_CloseFont(latin);
    if (japanese) TTF_CloseFont(japanese);
    return missing;
}

}  // namespace tumbla::journey
