#pragma once
// The build's settings: backend addresses, keys, SDK ids, network-time sites.
//
// Three layers, later ones winning:
//   1. <assets>/settings/default.json  - the full list of keys and their types
//   2. settings.json                   - a player's or tester's overrides, in
//      the configuration folder ($XDG_CONFIG_HOME/tumbla2/, else
//      ~/.config/tumbla2/); while only the data folder has one (where
//      earlier versions kept it), that one
//   3. TUMBLA_* environment variables   - one per leaf key of the defaults
// Only keys present in the defaults can be overridden, and an override must
// have the default's type (an integer may stand where a float is expected).
// Anything else is ignored with a warning. A file that does not parse is
// ignored as a whole, with an error line.
//
// Environment names: "TUMBLA_" + the dotted key path upper-cased with '.'
// turned into '_': backend.mode -> TUMBLA_BACKEND_MODE, netTime.timeoutSeconds
// -> TUMBLA_NETTIME_TIMEOUTSECONDS. Values are parsed by the default's type:
// strings as-is; integers and floats as whole decimal text; booleans as
// true/false/1/0/yes/no; string lists as a JSON array or comma-separated
// text. TUMBLA_DATA_DIR and TUMBLA_ASSET_DIR are folder overrides read by
// Paths and are not settings.
//
// Secrets (everything under "crypto", and any key whose name contains "key",
// "token", "secret", "iv" or "password", ignoring case) are never written to
// the log: warnings about them name the key only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla {

class Settings {
public:
    // Looks up an environment variable; nothing when unset.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    struct Sources {
        std::string defaultsPath;  // required; its keys define what exists
        std::string overridePath;  // optional; a missing file is not an error
        Environment environment;   // optional; empty = no environment layer
    };

    // Reads the three layers from their standard places: Paths::AssetPath() +
    // "settings/default.json", OverridePath(), getenv.
    static Settings Load();
    // The override file Load reads: the configuration folder's settings.json,
    // else the data folder's if only that one exists.
    static std::string OverridePath();
    // Every string value under a secret key (see IsSecret), for the log
    // file to hide.
    std::vector<std::string> SecretValues() const;
    static Settings Load(const Sources& sources);
    // Builds settings from JSON texts, for tests and tools. `overrideText`
    // empty means no override file.
    static Settings FromText(std::string_view defaultsText, std::string_view overrideText = {},
                             const Environment& environment = {});

    // Typed reads by dotted path ("backend.mode"). A missing key or another
    // type answers `fallback` and logs a warning naming the key.
    std::string GetString(std::string_view path, std::string_view fallback = {}) const;
    std::int64_t GetInt(std::string_view path, std::int64_t fallback = 0) const;
    double GetDouble(std::string_view path, double fallback = 0.0) const;
    bool GetBool(std::string_view path, bool fallback = false) const;
    std::vector<std::string> GetStringList(std::string_view path) const;
    bool Has(std::string_view path) const;

    // The merged tree, for readers that walk a whole section.
    const nlohmann::json& Tree() const { return tree; }

    // The merged tree as one JSON line with every secret value replaced by
    // "<hidden>": the only form in which settings may be logged.
    std::string DescribeForLog() const;

    // The environment variable that overrides `path`.
    static std::string EnvironmentName(std::string_view path);
    // True for keys whose values must never reach the log.
    static bool IsSecret(std::string_view path);

    // The process-wide settings, loaded with Load() on first use.
    static const Settings& Global();
    // Replaces the process-wide settings (tests, tools); Reset drops them so
    // the next Global() loads again.
    static void SetGlobal(Settings settings);
    static void ResetGlobal();

private:
    const nlohmann::json* Find(std::string_view path) const;
    void MergeFile(const nlohmann::json& overrides, const nlohmann::json& defaults, const std::string& prefix,
                   nlohmann::json& target, const std::string& source);
    void ApplyEnvironment(const Environment& environment);

    nlohmann::json tree = nlohmann::json::object();
};

// Parses outside JSON text with a nesting limit; nothing (and `error` set)
// when it does not parse or nests deeper than `maxDepth`.
std::optional<nlohmann::json> ParseJsonLimited(std::string_view text, std::string* error, int maxDepth = 64);

}  // namespace tumbla
