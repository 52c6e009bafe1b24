#pragma once
// The online game configuration: the scripted first results of the bonus
// games (`default_result`, read by the local server at each draw) and the
// remote override of each A/B test's group (`ab_test`).
//
// In force from the first use: the copy stored in the preferences by the
// last successful fetch, else the built-in text resource
// "Config/online_game_config" (then isDefaultConfig is set). FetchConfig
// asks the configuration host for "gameconfig.json"; only a transport
// failure is retried (at once, `retry` attempts in all), a text that does
// not parse is logged and changes nothing. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/core/GameSeams.h"
#include "game/localserver/OnlineGameConfigSource.h"

namespace tumbla {

using ShadowServer::SlotsFresh;

struct Scheme {
    std::string name;
    ABTestState state = ABTestState::Random;
};

struct ABTestConfig {
    std::vector<Scheme> schemes;
    // The state of the first scheme named like `type` (case ignored);
    // Random when none is.
    ABTestState GetState(ABTestType type) const;
};

struct OnlineGameConfigData {
    ABTestConfig ab_test;
    std::vector<SlotsFresh> default_result;
    bool isDefaultConfig = false;  // came from the built-in resource

    OnlineGameConfigData& SetDefault(bool isDefault) {
        isDefaultConfig = isDefault;
        return *this;
    }
};

class OnlineGameConfig {
public:
    using Config = OnlineGameConfigData;
    static constexpr const char* PRE_KEY = "online_game_config";
    static constexpr const char* kFileName = "gameconfig.json";
    static constexpr const char* kResource = "Config/online_game_config";

    // The configuration in force; nothing when neither the stored copy nor
    // the built-in resource parsed.
    static const std::optional<Config>& config();

    static void FetchConfig(int32_t retry);

    // A configuration text: a JSON object with an "ab_test" list (it may be
    // empty) and, when present, a "default_result" list whose first two
    // entries hold at least four values each. Nothing, with `error`, otherwise.
    static std::optional<Config> Parse(const std::string& text, std::string* error = nullptr);
    // The stored form of a fetched text: "\r\n", then "\n", become a space,
    // then each pair of spaces becomes one (one pass each).
    static std::string StoredForm(const std::string& text);

    // Requests started and answered since the process began (the dump).
    static int32_t RequestsSent();
    static std::string LastFetchOutcome();

    static void ResetForTests();
};

}  // namespace tumbla
