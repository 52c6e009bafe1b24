#pragma once
// The one entry point for product events. Each event goes to three
// services at once, each in the form it accepts:
// - the analytics service: typed parameters (a 64-bit integer stays an
//   integer, a double a floating-point value, anything else - a 32-bit
//   integer included - becomes text);
// - the social network's app events: the parameters as given, no value to sum;
// - the attribution service: every parameter as text.
// The stand-ins write them to JSON-lines files in the data folder (see
// services/analytics/EventLogFile.h); SetSinks replaces them.
//
// Never fails a caller: a problem (a missing value, say) drops the event
// and writes one error line. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tumbla {

// A parameter value; std::monostate is a missing value.
using AnalyticsValue = std::variant<std::monostate, int32_t, int64_t, double, bool, std::string>;
// Parameters in the order they are sent.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;
using StringPairs = std::vector<std::pair<std::string, std::string>>;

// One parameter of the analytics service.
struct AnalyticsParameter {
    enum class Kind { Long, Double, String };
    std::string name;
    Kind kind = Kind::String;
    int64_t longValue = 0;
    double doubleValue = 0;
    std::string stringValue;
};

struct AnalyticsSinks {
    std::function<void(const std::string& name, const std::vector<AnalyticsParameter>& parameters)> analytics;
    std::function<void(const std::string& name, const AnalyticsParams& parameters)> socialAppEvent;
    std::function<void(const std::string& name, const StringPairs& values)> attribution;
};

class AnalyticsUtil {
public:
    static void Log(const std::string& name, const AnalyticsParams& dic);
    static void Log(const std::string& name);
    static void Log(const std::string& name, const std::string& key, const AnalyticsValue& value);

    // An attribution event sent on its own (the worth reports).
    static void TrackAttribution(const std::string& name, const StringPairs& values);

    // The value's text: integers in decimal, doubles in their shortest
    // round-trip form, booleans "True"/"False", strings as they are.
    static std::string ValueText(const AnalyticsValue& value);

    // The JSON-lines stand-ins.
    static AnalyticsSinks FileSinks();
    // Empty members drop that service's events.
    static void SetSinks(AnalyticsSinks sinks);
    static void ResetForTests();
};

}  // namespace tumbla
