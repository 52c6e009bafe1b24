/*
 * Answers which step names exist from two sources: a constant table of built-in steps and a map
 * filled while the program runs. Register adds a definition to the map, and Bind can then attach a
 * handler to an entry already there, so it has to come second. Find sees the map alone, while
 * Describe and Suggest walk both sources, built-ins first. The map is shared by these methods
 * without a lock.
 */
#include "engine/automation/AutomationSteps.h"

#include <algorithm>
#include <map>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

struct BuiltIn {
    const char* name;
    const char* synopsis;
    const char* help;
};

// The driver's own steps (parsed and run by AutomationScript/AutomationDriver).
constexpr BuiltIn kBuiltIns[] = {
    {"wait", "wait SECONDS", "step frames until SECONDS of game time have passed"},
    {"frames", "frames COUNT", "step COUNT frames"},
    {"tap", "tap X Y", "press at X,Y (pixels from the top-left) on one frame, release on the next"},
    {"hold", "hold X Y SECONDS | hold SECONDS", "press at X,Y for SECONDS, or keep the pointer as it is"},
    {"down", "down X Y", "press at X,Y and stay pressed (also: press)"},
    {"press", "press X Y", "the same as down"},
    {"up", "up [X Y]", "release the pressed pointer, where it is or at X,Y (also: release)"},
    {"release", "release [X Y]", "the same as up"},
    {"move", "move X Y", "move the pointer, held or not"},
    {"key", "key NAME", "escape|back, enter, backspace, delete, left, right, home, end, tab"},
    {"text", "text WORDS", "type the rest of the line"},
    {"click", "click PATH", "tap the centre of the UI object at PATH"},
    {"screenshot", "screenshot FILE", "write the next frame as PNG (skipped headless)"},
    {"record", "record", "start keeping what the mixer plays"},
    {"sound", "sound FILE", "write what was kept since record as WAV"},
    {"dump", "dump", "print the state of every dump section"},
    {"quit", "quit", "quit notifications (saves), then stop"},
};

// The map is created on the first call, so code that registers during static initialization finds
// it ready. std::less<> lets find take a string_view without building a std::string.
std::map<std::string, AutomationSteps::StepDef, std::less<>>& Registered() {
    static std::map<std::string, AutomationSteps::StepDef, std::less<>> steps;
    return steps;
}

void Warn(const std::string& line) {
    EngineLog::Write(LogSeverity::Warning, "[automation] " + line);
}

// Edit distance with adjacent swaps ("hodl" -> "hold" is one edit).
size_t Distance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b; row and
    // column 0 are pure deletions and insertions.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // The last two characters are swapped in the other word. For "hodl" and "hold" at i =
            // j = 4 this takes d[2][2] + 1 = 1, where two substitutions would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

bool AutomationSteps::IsBuiltIn(std::string_view name) {
    for (const BuiltIn& b : kBuiltIns)
        if (name == b.name) return true;
    return false;
}

bool AutomationSteps::Register(StepDef def) {
    // Blanks separate the words of the short form, so a name containing one could not be told from
    // a name and its first value.
    if (def.name.empty() || def.name.find_first_of(" \t\r\n;{}\"") != std::string::npos) {
        Warn("a step needs a one-word name; \"" + def.name + "\" refused");
        return false;
    }
    if (IsBuiltIn(def.name)) {
        Warn("\"" + def.name + "\" is a built-in step; not replaced");
        return false;
    }
    std::string name = def.name;
    // An earlier definition is overwritten whole, its bound handler included: registering a name
    // again without a handler leaves it unbound until the next Bind.
    Registered()[name] = std::move(def);
    return true;
}

bool AutomationSteps::Bind(std::string_view name, Handler handler) {
    auto it = Registered().find(name);
    if (it == Registered().end()) {
        Warn("no step \"" + std::string(name) + "\" to bind");
        return false;
    }
    it->second.handler = std::move(handler);
    return true;
}

void AutomationSteps::Unregister(std::string_view name) {
    // Erasing through the iterator avoids a key copy that erase by string_view would need before
    // C++23. An unknown name is ignored.
    if (auto it = Registered().find(name); it != Registered().end()) Registered().erase(it);
}

const AutomationSteps::StepDef* AutomationSteps::Find(std::string_view name) {
    auto it = Registered().find(name);
    return it == Registered().end() ? nullptr : &it->second;
}

std::vector<StepUsage> AutomationSteps::Describe() {
    std::vector<StepUsage> out;
    for (const BuiltIn& b : kBuiltIns) out.push_back({b.name, b.synopsis, b.help, true});
    for (const auto& [name, def] : Registered()) out.push_back({name, def.synopsis, def.help, false});
    return out;
}

std::string AutomationSteps::UsageText() {
    std::vector<StepUsage> steps = Describe();
    size_t width = 0;
    // The width must be known before the first line is written. With built-ins alone the longest
    // synopsis is that of hold, 31 characters, so "tap X Y" (7) is followed by 31 - 7 + 2 = 26
    // spaces.
    for (const StepUsage& s : steps) width = std::max(width, s.synopsis.size());
    std::string text;
    for (const StepUsage& s : steps) {
        text += "  " + s.synopsis + std::string(width - s.synopsis.size() + 2, ' ') + s.help + "\n";
    }
    return text;
}

std::optional<std::string> AutomationSteps::Suggest(std::string_view name) {
    // Distance fills a table of both lengths multiplied, so a very long word is turned away before
    // any comparison.
    if (name.size() > 64) return std::nullopt;
    std::optional<std::string> best;
    // Starting at 3 with a strict comparison admits distances 0 to 2. On a tie the earlier
    // candidate stays, so a built-in name wins over a registered one: "tpa" gives "tap" at one
    // edit.
    size_t bestDistance = 3;
    auto consider = [&](std::string_view candidate) {
        size_t d = Distance(name, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::string(candidate);
        }
    };
    for (const BuiltIn& b : kBuiltIns) consider(b.name);
    for (const auto& [registered, def] : Registered()) consider(registered);
    return best;
}

void AutomationSteps::ResetForTests() {
    Registered().clear();
}

}  // namespace tumbla
