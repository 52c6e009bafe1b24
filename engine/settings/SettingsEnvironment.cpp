// The environment layer of Settings: one TUMBLA_* variable per leaf key.

#include <cerrno>
#include <cstdlib>

#include "engine/base/EngineLog.h"
#include "engine/settings/Settings.h"

namespace tumbla {
namespace {

using nlohmann::json;

// Parses `text` into the type of `def`; nothing when it does not fit.
std::optional<json> ParseAs(const json& def, const std::string& text) {
    // Strings are taken unparsed, so empty text is a valid value here, unlike for booleans and
    // numbers.
    if (def.is_string() || def.is_null()) return json(text);
    if (def.is_boolean()) {
        std::string lower;
        for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (lower == "true" || lower == "1" || lower == "yes") return json(true);
        if (lower == "false" || lower == "0" || lower == "no") return json(false);
        return std::nullopt;
    }
    if (def.is_number_float()) {
        // strtod turns empty text into 0 with `end` on the terminator, which would pass the check
        // below as a valid number.
        if (text.empty()) return std::nullopt;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(text.c_str(), &end);
        // `end` must reach the terminator, so "2.5s" is refused; errno catches values out of
        // range.
        if (errno != 0 || *end != '\0') return std::nullopt;
        return json(v);
    }
    if (def.is_number()) {
        if (text.empty()) return std::nullopt;
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // 9223372036854775808 is one too large for long long; strtoll sets errno and the text is
        // refused instead of being capped.
        if (errno != 0 || *end != '\0') return std::nullopt;
        return json(v);
    }
    if (def.is_array()) {
        // The bracket must be the very first character; with a space before it the text is split
        // at commas.
        if (!text.empty() && text.front() == '[') {
            auto parsed = ParseJsonLimited(text, nullptr);
            if (!parsed || !parsed->is_array()) return std::nullopt;
            for (const auto& e : *parsed) {
                if (!e.is_string()) return std::nullopt;
            }
            return parsed;
        }
        json list = json::array();
        size_t start = 0;
        // Items are trimmed and empty ones dropped: "a, b,,c" gives a, b and c, and empty text
        // gives an empty list. The last item sets `start` to size + 1, which ends the loop.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            std::string item = text.substr(start, comma - start);
            const size_t first = item.find_first_not_of(" \t");
            const size_t last = item.find_last_not_of(" \t");
            if (first != std::string::npos) list.push_back(item.substr(first, last - first + 1));
            start = comma + 1;
        }
        return list;
    }
    return std::nullopt;
}

// Visits the leaves of an object and asks for one variable per leaf. Values are assigned in place
// and no member is added or removed, so the iterators stay valid.
void Walk(json& node, const std::string& prefix, const Settings::Environment& environment) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string path = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object()) {
            Walk(*it, path, environment);
            continue;
        }
        const std::string name = Settings::EnvironmentName(path);
        const std::optional<std::string> text = environment(name);
        if (!text) continue;
        if (auto value = ParseAs(*it, *text)) {
            *it = std::move(*value);
            EngineLog::Write(LogSeverity::Info, "[Settings] " + path + " taken from " + name);
        } else {
            // The rejected text is not repeated: it may be a key.
            EngineLog::Write(LogSeverity::Warning, "[Settings] " + name + " is not a valid " +
                                                       std::string(it->type_name()) + " for " + path +
                                                       "; ignored");
        }
    }
}

}  // namespace

// FromText calls this after the file merge and only with a non-empty function, since calling an
// empty std::function throws.
void Settings::ApplyEnvironment(const Environment& environment) {
    Walk(tree, "", environment);
}

}  // namespace tumbla
