#pragma once
// The registry of automation step names: the engine's built-in steps and the
// ones each game subsystem adds for its own checks (a clock jump, a balance
// set, a panel opened).
//
// Order in a run: every subsystem registers its step names and value checks
// (Register) before the script is read, so a whole script is checked before
// its first frame and a misspelt step is refused without touching the save;
// a handler that needs a live object is bound (Bind) by its owner's start-up
// code, after the game has booted. A step whose handler is not bound fails
// when it runs, with a line that says so.
//
// Short form: "NAME word word ..." puts the words, in order, under the
// step's `shortKeys` (numbers become JSON numbers); with `restAsText` the
// whole rest of the line is one string under the first key. The long form
// {"op":"NAME",...} gives the keys directly. Either way the step's `parse`
// sees one JSON object and returns the arguments its handler gets.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla {

class World;

struct StepUsage {
    std::string name;      // "clock"
    std::string synopsis;  // "clock YYYY-MM-DDTHH:MM:SS | clock +SECONDS"
    std::string help;      // one line
    bool builtIn = false;
};

class AutomationSteps {
public:
    // Checks a step's values and returns its handler's arguments; nothing,
    // with `error` set (the step's name is added by the caller), when a
    // value is missing or wrong.
    using Parser =
        std::function<std::optional<nlohmann::json>(const nlohmann::json& step, std::string& error)>;
    // Runs the step between two frames. The answer's members join the
    // step's result line; an "error" member makes the step fail.
    using Handler = std::function<nlohmann::json(World& world, const nlohmann::json& args)>;

    struct StepDef {
        std::string name;
        std::string synopsis;
        std::string help;
        std::vector<std::string> shortKeys;
        bool restAsText = false;
        Parser parse;     // empty: the step takes no values
        Handler handler;  // may come later, through Bind
    };

    // Refused (false, a log line) for a built-in name, an empty name or one
    // with spaces; a name registered before is replaced.
    static bool Register(StepDef def);
    // False when `name` is not registered (or is built in).
    static bool Bind(std::string_view name, Handler handler);
    static void Unregister(std::string_view name);

    // A registered (not built-in) step; nullptr otherwise. The pointer is
    // valid until the next Register/Unregister.
    static const StepDef* Find(std::string_view name);
    static bool IsBuiltIn(std::string_view name);

    // Every step with its usage line: the built-in ones first, in the
    // order a reader meets them, then the registered ones by name.
    static std::vector<StepUsage> Describe();
    // Describe() as text, one "  synopsis  help" line per step.
    static std::string UsageText();

    // The known name nearest to `name` within two edits, or nothing.
    static std::optional<std::string> Suggest(std::string_view name);

    // Drops every registered step (tests).
    static void ResetForTests();
};

}  // namespace tumbla
