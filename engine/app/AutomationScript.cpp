/*
 * Turns script text into checked steps without running them. ParseAutomationLine takes a JSON line
 * as it is, sends a short line through Words and ShortToJson to get the same object, and then
 * applies one set of checks to both. Built-in ops are looked up in kOps first and other names in
 * the AutomationSteps registry, so a program's own steps have to be registered before its script
 * is parsed. CheckAutomationScript repeats that parse line by line and stops at the first fault.
 */
#include "engine/app/AutomationScript.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "engine/settings/Settings.h"

namespace tumbla {

namespace {

// Read in both directions: ParseAutomationLine goes from spelling to op, StepOpName from op to the
// first spelling listed. Where two spellings share an op, as "down" and "press" do, the earlier
// entry is the name reported back.
constexpr std::pair<const char*, StepOp> kOps[] = {
    {"wait", StepOp::Wait},   {"frames", StepOp::Frames},         {"tap", StepOp::Tap},
    {"hold", StepOp::Hold},   {"down", StepOp::Down},             {"press", StepOp::Down},
    {"up", StepOp::Up},       {"release", StepOp::Up},            {"move", StepOp::Move},
    {"key", StepOp::Key},
    {"text", StepOp::Text},   {"click", StepOp::Click},           {"screenshot", StepOp::Screenshot},
    {"record", StepOp::Record}, {"sound", StepOp::Sound},
    {"dump", StepOp::Dump},   {"quit", StepOp::Quit},
};

constexpr std::pair<const char*, Key> kKeys[] = {
    {"escape", Key::Back}, {"back", Key::Back},   {"enter", Key::Enter}, {"return", Key::Enter},
    {"backspace", Key::Backspace}, {"delete", Key::Delete}, {"left", Key::Left},
    {"right", Key::Right}, {"home", Key::Home},   {"end", Key::End},     {"tab", Key::Tab},
};

StepParse Fail(std::string why) {
    StepParse p;
    p.error = std::move(why);
    return p;
}

// A word that the short form could not read as a number arrives as a JSON string, so "wait soon"
// is refused here with "seconds" named. After a false, out may hold a value that is not finite and
// must not be used.
bool Number(const nlohmann::json& j, const char* key, double& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        error = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = it->get<double>();
    if (!std::isfinite(out)) {
        error = std::string("\"") + key + "\" must be finite";
        return false;
    }
    return true;
}

bool String(const nlohmann::json& j, const char* key, std::string& out, std::string& error) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    if (out.size() > kMaxStepText) {
        error = std::string("\"") + key + "\" is too long";
        return false;
    }
    return true;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        size_t start = line.find_first_not_of(" \t\r\n", i);
        if (start == std::string_view::npos) break;
        size_t end = line.find_first_of(" \t\r\n", start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        i = end;
    }
    return words;
}

// A word that reads fully as a number becomes a JSON number (integers stay
// integers, so "frames 3" passes the count check); anything else stays a
// string and the step's own checks refuse it by name.
nlohmann::json Value(std::string_view word) {
    // The integer read comes first because a double would fail the integer checks on "count" and
    // "pointer". "3" gives the integer 3; for "3.5" the integer read stops at the dot and the word
    // becomes a double, as does an integer too large for 64 bits.
    std::int64_t i = 0;
    auto [ip, iec] = std::from_chars(word.data(), word.data() + word.size(), i);
    if (iec == std::errc() && ip == word.data() + word.size()) return i;
    double d = 0.0;
    auto [dp, dec] = std::from_chars(word.data(), word.data() + word.size(), d);
    if (dec == std::errc() && dp == word.data() + word.size()) return d;
    return std::string(word);
}

// The short form as the JSON object the long form would give.
std::optional<nlohmann::json> ShortToJson(std::string_view line, std::string& error) {
    // w[0] needs at least one word; ParseAutomationLine has already returned for blank lines.
    std::vector<std::string_view> w = Words(line);
    nlohmann::json j = {{"op", std::string(w[0])}};
    // A reference into j. Adding keys further down does not invalidate it, because the JSON object
    // is a std::map, whose nodes stay put.
    const std::string& op = j["op"].get_ref<const std::string&>();
    auto rest = [&](size_t from) {
        // The words are views into line, so their addresses give the offset. Cutting from the line
        // instead of joining words keeps the inner spacing of a text or path.
        size_t start = w[from].data() - line.data();
        size_t end = line.find_last_not_of(" \t\r\n");
        return std::string(line.substr(start, end + 1 - start));
    };
    // Too few values are no error here: the key stays absent and the later check names it, so "tap
    // 270" fails on "y".
    auto take = [&](std::initializer_list<const char*> keys) {
        size_t i = 1;
        for (const char* key : keys) {
            if (i < w.size()) j[key] = Value(w[i++]);
        }
        if (i < w.size()) {
            error = op + ": too many values";
            return false;
        }
        return true;
    };
    bool ok = true;
    // The word count tells the two forms of hold apart. "hold 5" is a duration; with more words
    // the values are x, y and seconds, so "hold 270 600" fails for want of "seconds".
    if (op == "wait" || (op == "hold" && w.size() <= 2)) {
        ok = take({"seconds"});
    } else if (op == "frames") {
        ok = take({"count"});
    } else if (op == "tap" || op == "down" || op == "press" || op == "up" || op == "release" || op == "move") {
        ok = take({"x", "y"});
    } else if (op == "hold") {
        ok = take({"x", "y", "seconds"});
    } else if (op == "key") {
        ok = take({"key"});
    } else if (op == "click" || op == "screenshot" || op == "sound") {
        // Taken as one string, so a path may contain spaces and a file named 12 does not become a
        // number. Without a path the key is left out and the String check refuses the step.
        if (w.size() > 1) j["path"] = rest(1);
    } else if (op == "text") {
        j["text"] = w.size() > 1 ? rest(1) : std::string();
    } else if (op == "dump" || op == "quit" || op == "record") {
        ok = take({});
    } else if (const AutomationSteps::StepDef* def = AutomationSteps::Find(op)) {
        // The rest of the line goes under the first short key without number conversion. A step
        // with no short key falls to the branch below, where a value is one too many.
        if (def->restAsText && !def->shortKeys.empty()) {
            if (w.size() > 1) j[def->shortKeys[0]] = rest(1);
        } else {
            size_t i = 1;
            for (const std::string& key : def->shortKeys) {
                if (i < w.size()) j[key] = Value(w[i++]);
            }
            if (i < w.size()) {
                error = op + ": too many values";
                ok = false;
            }
        }
    }  // anything else: the op check names it
    if (!ok) return std::nullopt;
    return j;
}

}  // namespace

// Splits at each ';' wherever it stands, also inside a text or a JSON string. Spaces around a
// piece stay and an empty piece becomes a blank line, which the parser skips: "wait 1; quit;" ends
// with one.
std::string SplitShortScript(std::string_view script) {
    std::string out;
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find(';', start);
        if (end == std::string_view::npos) end = script.size();
        out.append(script.substr(start, end - start));
        out.push_back('\n');
        start = end + 1;
    }
    return out;
}

const char* StepOpName(StepOp op) {
    for (const auto& [name, value] : kOps)
        if (value == op) return name;
    return "?";
}

std::string StepName(const AutomationStep& step) {
    return step.op == StepOp::Registered ? step.name : std::string(StepOpName(step.op));
}

// The parse callbacks of registered steps run here, and again when the driver parses the line to
// run it, so they should do no more than check and convert.
std::optional<ScriptFault> CheckAutomationScript(std::string_view script) {
    int lineNumber = 0;
    int stepNumber = 0;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        StepParse parsed = ParseAutomationLine(line);
        if (parsed.skipped) continue;
        ++stepNumber;
        if (parsed.step) continue;
        ScriptFault fault;
        fault.line = lineNumber;
        fault.step = stepNumber;
        size_t first = line.find_first_not_of(" \t\r");
        size_t last = line.find_last_not_of(" \t\r\n");
        fault.text = first == std::string_view::npos ? std::string() : std::string(line.substr(first, last + 1 - first));
        if (fault.text.size() > 80) fault.text = fault.text.substr(0, 77) + "...";
        fault.error = std::move(parsed.error);
        return fault;
    }
    return std::nullopt;
}

StepParse ParseAutomationLine(std::string_view line) {
    size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || line[first] == '#' || line.substr(first, 2) == "//") {
        StepParse p;
        p.skipped = true;
        return p;
    }
    std::string parseError;
    std::optional<nlohmann::json> parsed;
    // '[' goes to the JSON parser too, so an array is refused for not being an object rather than
    // as an unknown op.
    if (line[first] == '{' || line[first] == '[') {
        parsed = ParseJsonLimited(line, &parseError, 8);
        if (!parsed) return Fail("not JSON: " + parseError);
    } else {
        if (line.size() > kMaxStepText) return Fail("the line is too long");
        parsed = ShortToJson(line, parseError);
        if (!parsed) return Fail(parseError);
    }
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return Fail("a step must be a JSON object");
    auto opIt = j.find("op");
    if (opIt == j.end() || !opIt->is_string()) return Fail("\"op\" must be a string");
    std::string opName = opIt->get<std::string>();

    AutomationStep step;
    bool known = false;
    for (const auto& [name, value] : kOps) {
        if (opName == name) {
            step.op = value;
            known = true;
        }
    }
    if (!known) {
        if (const AutomationSteps::StepDef* def = AutomationSteps::Find(opName)) {
            step.op = StepOp::Registered;
            step.name = opName;
            if (def->parse) {
                std::string why;
                std::optional<nlohmann::json> args = def->parse(j, why);
                if (!args) return Fail(opName + ": " + (why.empty() ? "bad values" : why));
                step.args = std::move(*args);
            } else {
                // With no parser to check the values, a key other than "op" is refused and args
                // stays an empty object.
                for (const auto& [key, value] : j.items()) {
                    if (key != "op") return Fail(opName + ": takes no values");
                }
                step.args = nlohmann::json::object();
            }
            StepParse p;
            p.step = std::move(step);
            return p;
        }
        std::string why = "unknown op \"" + opName.substr(0, 64) + "\"";
        if (std::optional<std::string> near = AutomationSteps::Suggest(opName))
            why += " (did you mean \"" + *near + "\"?)";
        return Fail(why);
    }

    std::string error;
    // This helper and the two below write into step and leave the reason in error when they return
    // false. A missing pointer keeps the default id.
    auto pointerOnly = [&]() {
        if (auto p = j.find("pointer"); p != j.end()) {
            if (!p->is_number_integer()) {
                error = "\"pointer\" must be an integer";
                return false;
            }
            step.pointer = p->get<std::int64_t>();
        }
        return true;
    };
    auto point = [&]() {
        double x = 0, y = 0;
        if (!Number(j, "x", x, error) || !Number(j, "y", y, error)) return false;
        if (std::abs(x) > 1e6 || std::abs(y) > 1e6) {
            error = "x/y out of range";
            return false;
        }
        step.point = {static_cast<float>(x), static_cast<float>(y)};
        step.hasPoint = true;
        return pointerOnly();
    };
    auto seconds = [&]() {
        if (!Number(j, "seconds", step.seconds, error)) return false;
        if (step.seconds < 0.0 || step.seconds > kMaxStepSeconds) {
            error = "\"seconds\" must be between 0 and 86400";
            return false;
        }
        return true;
    };

    bool ok = true;
    switch (step.op) {
        case StepOp::Wait:
            ok = seconds();
            break;
        case StepOp::Frames: {
            auto it = j.find("count");
            // The bounds are tested in 64 bits before the value is narrowed to int. An unsigned
            // number of 2^63 or more turns negative in the conversion and is refused as well.
            if (it == j.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
                it->get<std::int64_t>() > kMaxStepFrames) {
                error = "\"count\" must be an integer from 0 to 10000000";
                ok = false;
            } else {
                step.count = it->get<int>();
            }
            break;
        }
        case StepOp::Tap:
        case StepOp::Down:
        case StepOp::Move:
            ok = point();
            break;
        case StepOp::Up:
            // With both coordinates absent the pointer is released where it is. One alone goes to
            // point(), which names the missing one.
            ok = !j.contains("x") && !j.contains("y") ? pointerOnly() : point();
            break;
        case StepOp::Hold:
            // The && stops at the first failure, so a complaint about the point is not overwritten
            // by one about seconds.
            ok = (!j.contains("x") && !j.contains("y") ? pointerOnly() : point()) && seconds();
            break;
        case StepOp::Key: {
            std::string name;
            ok = String(j, "key", name, error);
            if (ok) {
                bool found = false;
                for (const auto& [keyName, key] : kKeys) {
                    if (name == keyName) {
                        step.key = key;
                        found = true;
                    }
                }
                if (!found) {
                    error = "unknown key \"" + name.substr(0, 32) + "\"";
                    ok = false;
                }
            }
            break;
        }
        case StepOp::Text:
            ok = String(j, "text", step.text, error);
            break;
        case StepOp::Click:
        case StepOp::Screenshot:
        case StepOp::Sound:
            ok = String(j, "path", step.text, error);
            // String lets an empty value through, which a text step may have, so paths need this
            // extra test.
            if (ok && step.text.empty()) {
                error = "\"path\" must not be empty";
                ok = false;
            }
            break;
        // No values are read for these: extra keys in the JSON form are ignored, while the short
        // form refuses extra words. Registered has returned above and only completes the switch.
        case StepOp::Record:
        case StepOp::Dump:
        case StepOp::Quit:
        case StepOp::Registered:
            break;
    }
    if (!ok) return Fail(opName + ": " + error);
    StepParse p;
    p.step = std::move(step);
    return p;
}

}  // namespace tumbla
