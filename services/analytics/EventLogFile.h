#pragma once
// The analytics stand-ins' storage: one JSON-lines file per service in the
// data folder. Each line is one event:
//   {"time":<Unix milliseconds>,"event":"<name>", ...the service's fields}
// A line is written with one append, so lines from several threads never
// interleave. Any thread.

#include <string>

#include <nlohmann/json.hpp>

namespace tumbla {

class EventLogFile {
public:
    // The three services the game reports every product event to.
    static constexpr const char* kAnalytics = "analytics.jsonl";
    static constexpr const char* kSocialAppEvents = "social_app_events.jsonl";
    static constexpr const char* kAttribution = "attribution.jsonl";

    // `fileName` is taken relative to Paths::DataPath() at each append.
    explicit EventLogFile(std::string fileName) : fileName(std::move(fileName)) {}

    // Appends {"time","event"} + `fields` (an object). False, logged once per
    // failure, when the file cannot be written.
    bool Append(const std::string& event, const nlohmann::ordered_json& fields) const;

    std::string FilePath() const;

private:
    std::string fileName;
};

}  // namespace tumbla
