/*
 * Sends product events to up to three sinks kept in one shared optional, which is filled with the
 * file writers at first use unless a caller has installed others. Events with parameters first
 * pass through a conversion step that prepares a typed list and text pairs, and then the sinks are
 * called in turn. The logging and attribution calls catch standard exceptions and turn them into
 * an error line.
 */
#include "game/net/AnalyticsUtil.h"

#include <optional>
#include <stdexcept>

#include "engine/base/EngineLog.h"
#include "game/foundation/DictionaryExtension.h"
#include "game/foundation/StringExtension.h"
#include "services/analytics/EventLogFile.h"

namespace tumbla {
namespace {

std::optional<AnalyticsSinks>& Sinks() {
    static std::optional<AnalyticsSinks> sinks;
    return sinks;
}

// The reference points into the shared optional, so it holds only until SetSinks or ResetForTests
// changes it.
const AnalyticsSinks& CurrentSinks() {
    if (!Sinks()) Sinks() = AnalyticsUtil::FileSinks();
    return *Sinks();
}

void Console(LogSeverity severity, const std::string& line) {
    EngineLog::Write(severity, line);
}

// Keeps the native type: an int32_t 7 becomes the number 7 and a bool a JSON boolean. Send rejects
// missing values earlier, so null appears only when a sink is called directly.
nlohmann::ordered_json JsonValue(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else {
                return v;
            }
        },
        value);
}

// Sends to the three services; throws on a missing value before anything is sent.
void Send(const std::string& name, const AnalyticsParams& dic) {
    std::vector<AnalyticsParameter> parameters;
    StringPairs attribution;
    parameters.reserve(dic.size());
    attribution.reserve(dic.size());
    for (const auto& [key, value] : dic) {
        // One missing value rejects the whole event, its valid parameters included. The check runs
        // while the lists are built, so no sink has been called yet.
        if (std::holds_alternative<std::monostate>(value)) {
            throw std::invalid_argument("the value of \"" + key + "\" is missing");
        }
        AnalyticsParameter p;
        p.name = key;
        // Only int64_t and double keep a numeric kind. An int64_t 5 is sent as the number 5, while
        // an int32_t 5 falls to the last branch and is sent as the text "5".
        if (const auto* l = std::get_if<int64_t>(&value)) {
            p.kind = AnalyticsParameter::Kind::Long;
            p.longValue = *l;
        } else if (const auto* d = std::get_if<double>(&value)) {
            p.kind = AnalyticsParameter::Kind::Double;
            p.doubleValue = *d;
        } else {
            // The kind is left at its default, String, which is the field this branch fills.
            p.stringValue = AnalyticsUtil::ValueText(value);
        }
        parameters.push_back(std::move(p));
        attribution.emplace_back(key, AnalyticsUtil::ValueText(value));
    }
    const AnalyticsSinks& sinks = CurrentSinks();
    if (sinks.analytics) sinks.analytics(name, parameters);
    if (sinks.socialAppEvent) sinks.socialAppEvent(name, dic);
    if (sinks.attribution) sinks.attribution(name, attribution);
    // Written after the sinks, so this line appears only when none of them threw.
    Console(LogSeverity::Info, "[AnalyticsUtil]:name:" + name + ",dic:" + DictionaryExtension::ToCustomString(attribution));
}

}  // namespace

std::string AnalyticsUtil::ValueText(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return {};
            } else {
                return StringExtension::ToText(v);
            }
        },
        value);
}

void AnalyticsUtil::Log(const std::string& name, const AnalyticsParams& dic) {
    try {
        Send(name, dic);
    } catch (const std::exception& e) {
        Console(LogSeverity::Error, "[AnalyticsUtil]:error:" + std::string(e.what()) + ", event " + name);
    }
}

// Calls the sinks itself because there is nothing to convert; an empty sink is skipped, as in
// Send.
void AnalyticsUtil::Log(const std::string& name) {
    try {
        const AnalyticsSinks& sinks = CurrentSinks();
        if (sinks.analytics) sinks.analytics(name, {});
        if (sinks.socialAppEvent) sinks.socialAppEvent(name, {});
        if (sinks.attribution) sinks.attribution(name, {});
        Console(LogSeverity::Info, "[AnalyticsUtil]:name:" + name);
    } catch (const std::exception& e) {
        Console(LogSeverity::Error, "[AnalyticsUtil]:error:" + std::string(e.what()) + ", event " + name);
    }
}

void AnalyticsUtil::Log(const std::string& name, const std::string& key, const AnalyticsValue& value) {
    // The one-entry list takes the full path, so a missing value is caught by the same check.
    Log(name, AnalyticsParams{{key, value}});
}

// Skips the other two sinks and writes no console line on success.
void AnalyticsUtil::TrackAttribution(const std::string& name, const StringPairs& values) {
    try {
        const AnalyticsSinks& sinks = CurrentSinks();
        if (sinks.attribution) sinks.attribution(name, values);
    } catch (const std::exception& e) {
        Console(LogSeverity::Error, "[AnalyticsUtil]:error:" + std::string(e.what()) + ", event " + name);
    }
}

AnalyticsSinks AnalyticsUtil::FileSinks() {
    AnalyticsSinks sinks;
    sinks.analytics = [](const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
        // Starts as an array, so an event without parameters is written as [] and not as null.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& p : parameters) {
            // The nested braces make an object with one member, to which the switch adds the type
            // and the value.
            nlohmann::ordered_json entry = {{"name", p.name}};
            switch (p.kind) {
                case AnalyticsParameter::Kind::Long:
                    entry["type"] = "long";
                    entry["value"] = p.longValue;
                    break;
                case AnalyticsParameter::Kind::Double:
                    entry["type"] = "double";
                    entry["value"] = p.doubleValue;
                    break;
                case AnalyticsParameter::Kind::String:
                    entry["type"] = "string";
                    entry["value"] = p.stringValue;
                    break;
            }
            list.push_back(std::move(entry));
        }
        EventLogFile(EventLogFile::kAnalytics).Append(name, {{"params", list}});
    };
    sinks.socialAppEvent = [](const std::string& name, const AnalyticsParams& parameters) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        // Assigning by key keeps one entry per name: if a key is given twice, the later value wins
        // here, while the analytics list above holds both.
        for (const auto& [key, value] : parameters) params[key] = JsonValue(value);
        EventLogFile(EventLogFile::kSocialAppEvents).Append(name, {{"valueToSum", nullptr}, {"params", params}});
    };
    sinks.attribution = [](const std::string& name, const StringPairs& values) {
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        for (const auto& [key, value] : values) map[key] = value;
        EventLogFile(EventLogFile::kAttribution).Append(name, {{"values", map}});
    };
    return sinks;
}

// A set whose members are all empty still counts as installed, so the file writers do not come
// back until ResetForTests.
void AnalyticsUtil::SetSinks(AnalyticsSinks sinks) {
    Sinks() = std::move(sinks);
}

void AnalyticsUtil::ResetForTests() {
    Sinks().reset();
}

}  // namespace tumbla
