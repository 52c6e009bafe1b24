#pragma once
// A new player's whole first sitting as one script: its milestones, what each
// must show in its dump, the fields a quit and restart must bring back, the
// contact sheet of the milestones' screenshots and the missing-glyph check of
// the Japanese texts.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla::journey {

struct Milestone {
    std::string name;
    std::string pending;  // why the game cannot play it yet; empty when played
};

struct Script {
    std::string steps;                         // the steps to run, one a line
    std::vector<Milestone> milestones;         // in order, the pending ones too
    std::vector<std::filesystem::path> shots;  // one a played milestone, when a shot folder was given
};

// The journey file with each "# milestone: NAME" line turned into a dump (and
// a screenshot into `shotDir` unless it is empty) and each
// "# pending: NAME: WHY" line kept as a milestone that plays nothing.
Script Expand(std::string_view file, const std::filesystem::path& shotDir = {});

// What does not hold at milestone `name`: the checks every milestone makes (no
// negative balance, the server's copies equal to the player's) and its own,
// some against `previous` (the dump of the milestone before; null for the first).
std::vector<std::string> Check(const std::string& name, const nlohmann::json& dump,
                               const nlohmann::json& previous);

// The fields a restart brings back, as "path: before X, after Y" for each that
// does not come back as it was. `after` is the first dump with the board up,
// before its first physics step.
std::vector<std::string> CompareAcrossRestart(const nlohmann::json& before, const nlohmann::json& after);
// The cycle a few seconds after the restart (`settled`): a night whose
// countdown had run out with no spin queued has turned to day; any other
// state is the one saved.
std::vector<std::string> CompareSettledCycle(const nlohmann::json& before, const nlohmann::json& settled);
// The board's items ([kind, x, y, z] lists) before and after: the same kinds,
// and each item before with one of its kind within `tolerance` after.
std::vector<std::string> CompareBoards(const nlohmann::json& before, const nlohmann::json& after,
                                       double tolerance);
// What a restart does not keep, each with the reason.
const std::vector<std::pair<std::string, std::string>>& NotKeptAcrossRestart();

// The lines of a log file written with severity error or assert.
std::vector<std::string> ErrorLines(const std::string& log);

// The open panels of every layer, by name.
std::vector<std::string> OpenPanels(const nlohmann::json& dump);

// The pictures shrunk by `shrink` and tiled `columns` a row into one PNG at
// `out`; the error, or "" when written.
std::string WriteContactSheet(const std::vector<std::filesystem::path>& shots,
                              const std::filesystem::path& out, int columns = 6, int shrink = 3);

// The characters of `texts` that the game's fonts draw as the missing-glyph
// box: each is rendered with the font the game would take for it and compared
// with that font's own missing-glyph picture. `error` is set when a font
// cannot be opened.
std::vector<std::string> MissingGlyphs(const std::vector<std::string>& texts, std::string* error);

}  // namespace tumbla::journey
