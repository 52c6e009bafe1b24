#pragma once
// One simulated player: a seed, a play style and a data folder of its own,
// played session by session. Each session is one game process (a start of
// the app, with its login and its offline grants), driven step by step; the
// clock jumps from one session to the next, so the hours away cost nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla::sim {

// How a player plays. Styles are data (see Styles.json); new knobs the game
// grows (tools, offerwalls) become fields here.
struct Style {
    std::string name;
    std::vector<double> sessionHours;  // local hour of each session's start, every day
    int tapsPerSession = 40;           // drops the player wants per session
    int videosPerDay = 0;              // refill videos watched when the refill panel offers one
    double settleSeconds = 30;         // the board keeps pushing after the last drop
    double aimSpread = 80;             // pixels either side of the board's centre
    // Uses per day of each tool ("wall", "shake", "noBaffle") when its button
    // offers one: a free use when the player has one, else a video.
    std::map<std::string, int> toolsPerDay;
    bool crazyNights = false;  // starts the crazy night when the lucky-energy jar is full
};

// The tool names the styles may use, as the player's free counts name them.
inline const char* const kToolNames[] = {"wall", "shake", "noBaffle"};

// Parses the styles file's text: {"styles": [{...}, ...]}. Bad entries are errors.
std::map<std::string, Style> ParseStyles(const std::string& text, std::string& error);

struct Sample {
    double hours = 0;  // since the first session's day began
    int64_t drops = 0;        // the player's drops so far
    int64_t lostBySides = 0;  // items the removal walls took so far
    int64_t lostSwept = 0;    // items found outside the cabinet so far
    int64_t tokens = 0;
    double dollars = 0;
    int64_t cards = 0;
    int64_t energy = 0;
};

struct VideoReturn {
    int64_t tokens = 0;
    double dollars = 0;
};

struct PlayerPlan {
    int index = 0;
    uint32_t seed = 1;
    Style style;
    int days = 1;
    bool shortRun = false;  // one session a day, at most 20 drops and one video
    std::string gameExe;
    std::string folder;  // the player's own data, settings and log folder
};

struct PlayerResult {
    int index = 0;
    uint32_t seed = 0;
    std::string style;
    std::vector<Sample> samples;  // after each session
    std::vector<Sample> dayEnds;  // the last sample of each day
    int64_t drops = 0;
    int64_t sessions = 0;
    int64_t lostBySides = 0;
    int64_t lostSwept = 0;
    int64_t crazyNights = 0;  // started from the full jar
    // Per tool: {"free": uses, "video": uses, "refused": asked for but not started}.
    nlohmann::json tools = nlohmann::json::object();
    std::vector<uint32_t> serverSeeds;  // the local server's seed of each session
    std::vector<VideoReturn> videos;
    double gameSeconds = 0;  // game time the processes ran
    double wallSeconds = 0;  // wall time the processes took
    nlohmann::json draws = nlohmann::json::object();   // table -> {weights, counts}
    nlohmann::json prizes = nlohmann::json::object();  // source -> {tokens, chips, energy, answers}
    nlohmann::json audit = nlohmann::json::object();   // summed counters of every session
    std::vector<std::string> failures;                 // checks that failed, with where
};

PlayerResult PlayPlayer(const PlayerPlan& plan);

}  // namespace tumbla::sim
