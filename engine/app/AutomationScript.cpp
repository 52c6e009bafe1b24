#include "engine/app/AutomationScript.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/settings/Settings.h"

namespace tumbla {

namespace {

constexpr std::pair<const char*, StepOp> kOps[] = {
    {"wait", StepOp::Wait},   {"frames", StepOp::Frames},         {"tap", StepOp::Tap},
    {"hold", StepOp::Hold},   {"move", StepOp::Move},             {"key", StepOp::Key},
    {"text", StepOp::Text},   {"click", StepOp::Click},           {"screenshot", StepOp::Screenshot},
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

}  // namespace

const char* StepOpName(StepOp op) {
    for (const auto& [name, value] : kOps)
        if (value == op) return name;
    return "?";
}

StepParse ParseAutomationLine(std::string_view line) {
    size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || line[first] == '#' || line.substr(first, 2) == "//") {
        StepParse p;
        p.skipped = true;
        return p;
    }
    std::string parseError;
    std::optional<nlohmann::json> parsed = ParseJsonLimited(line, &parseError, 8);
    if (!parsed) return Fail("not JSON: " + parseError);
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
    if (!known) return Fail("unknown op \"" + opName.substr(0, 64) + "\"");

    std::string error;
    auto point = [&]() {
        double x = 0, y = 0;
        if (!Number(j, "x", x, error) || !Number(j, "y", y, error)) return false;
        if (std::abs(x) > 1e6 || std::abs(y) > 1e6) {
            error = "x/y out of range";
            return false;
        }
        step.point = {static_cast<float>(x), static_cast<float>(y)};
        if (auto p = j.find("pointer"); p != j.end()) {
            if (!p->is_number_integer()) {
                error = "\"pointer\" must be an integer";
                return false;
            }
            step.pointer = p->get<std::int64_t>();
        }
        return true;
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
        case StepOp::Move:
            ok = point();
            break;
        case StepOp::Hold:
            ok = point() && seconds();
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
            ok = String(j, "path", step.text, error);
            if (ok && step.text.empty()) {
                error = "\"path\" must not be empty";
                ok = false;
            }
            break;
        case StepOp::Dump:
        case StepOp::Quit:
            break;
    }
    if (!ok) return Fail(opName + ": " + error);
    StepParse p;
    p.step = std::move(step);
    return p;
}

}  // namespace tumbla
