/*
 * Merges a defaults file, an override file and environment values into one JSON tree and answers
 * typed reads from it. Load reads the texts and FromText builds the tree: it copies the defaults,
 * lets MergeFile replace values whose kind fits, and applies the environment last so that it wins.
 * Reads walk the tree by dotted path and fall back with a warning when nothing fits. The same tree
 * feeds the log helpers, which pick out secrets by key path. A mutex guards the process-wide
 * instance, which is loaded on first use.
 */
#include "engine/settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/base/AtomicFile.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"

namespace tumbla {
namespace {

using nlohmann::json;

constexpr const char* kTag = "[Settings] ";

// Callers here pass key paths and type names, not the values themselves; new messages must keep to
// that.
void Warn(const std::string& text) {
    EngineLog::Write(LogSeverity::Warning, kTag + text);
}
void Error(const std::string& text) {
    EngineLog::Write(LogSeverity::Error, kTag + text);
}

// Thrown by the parser callback. It is unrelated to the library's exceptions, so ParseJsonLimited
// can tell excessive nesting from bad syntax.
struct TooDeep {};

// Whether `value` may replace `def` (the default fixes the type).
bool SameKind(const json& def, const json& value) {
    // A null default fixes no type, so anything may replace it.
    if (def.is_null()) return true;
    if (def.is_number_float()) return value.is_number();
    // The library stores 5 as unsigned and -5 as signed, so comparing type() as below would refuse
    // -5 for a default of 5. A float such as 2.5 is refused here, while the line above lets 2
    // replace 1.5.
    if (def.is_number()) return value.is_number_integer() || value.is_number_unsigned();
    if (def.is_array()) {
        if (!value.is_array()) return false;
        // Only a non-empty default made up of strings restricts the elements; an empty or mixed
        // default accepts any array.
        const bool stringList =
            !def.empty() && std::all_of(def.begin(), def.end(), [](const json& e) { return e.is_string(); });
        return !stringList ||
               std::all_of(value.begin(), value.end(), [](const json& e) { return e.is_string(); });
    }
    return def.type() == value.type();
}

std::string Join(const std::string& prefix, const std::string& key) {
    return prefix.empty() ? key : prefix + "." + key;
}

}  // namespace

// Leaves `error` untouched on success, so callers clear it before reusing the string.
std::optional<nlohmann::json> ParseJsonLimited(std::string_view text, std::string* error, int maxDepth) {
    try {
        json::parser_callback_t limit = [maxDepth](int depth, json::parse_event_t, json&) {
            // Returning false would merely discard this value and parse on; throwing stops at
            // once, before deeper nesting is built.
            if (depth > maxDepth) throw TooDeep{};
            return true;
        };
        return json::parse(text.begin(), text.end(), limit);
    } catch (const json::parse_error& e) {
        // Only the position: the library's own message quotes the text it
        // last read, which may be part of a secret.
        if (error) *error = "syntax error at byte " + std::to_string(e.byte);
    } catch (const json::exception& e) {
        // Has to follow the parse_error handler, because parse_error derives from json::exception
        // and would be caught here without its position.
        if (error) *error = "invalid JSON (error " + std::to_string(e.id) + ")";
    } catch (const TooDeep&) {
        if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    }
    return std::nullopt;
}

std::string Settings::OverridePath() {
    // The error_code overloads keep an unreadable folder from throwing; it then counts as having
    // no file.
    std::error_code ec;
    const std::string config = Paths::ConfigPath() + "settings.json";
    if (std::filesystem::exists(config, ec)) return config;
    // Where earlier versions kept it.
    const std::string old = Paths::DataPath() + "settings.json";
    if (std::filesystem::exists(old, ec)) return old;
    // With neither file present the configuration path is still returned, and Load treats the
    // missing file as no overrides.
    return config;
}

Settings Settings::Load() {
    Sources sources;
    sources.defaultsPath = Paths::AssetPath() + "settings/default.json";
    sources.overridePath = OverridePath();
    // A variable set to nothing still counts as set: it yields an empty string, which can blank
    // out a string setting.
    sources.environment = [](const std::string& name) -> std::optional<std::string> {
        if (const char* v = std::getenv(name.c_str())) return std::string(v);
        return std::nullopt;
    };
    return Load(sources);
}

Settings Settings::Load(const Sources& sources) {
    std::string error;
    std::optional<std::string> defaults = AtomicFile::Read(sources.defaultsPath, &error);
    if (!defaults) {
        Error("cannot read defaults " + sources.defaultsPath + (error.empty() ? ": missing" : ": " + error));
        // Without defaults no key exists, so every override is reported as unknown and reads give
        // their fallbacks.
        defaults = "{}";
    }
    std::string overrides;
    if (!sources.overridePath.empty()) {
        error.clear();
        if (auto text = AtomicFile::Read(sources.overridePath, &error)) {
            overrides = std::move(*text);
            // An empty file is taken as an object without members, not as a syntax error.
            if (overrides.empty()) overrides = "{}";
        } else if (!error.empty()) {
            // An empty `error` means the file is simply missing, which is normal and stays silent.
            Error("cannot read " + sources.overridePath + ": " + error + "; using defaults");
        }
    }
    return FromText(*defaults, overrides, sources.environment);
}

Settings Settings::FromText(std::string_view defaultsText, std::string_view overrideText,
                            const Environment& environment) {
    Settings settings;
    std::string error;
    auto defaults = ParseJsonLimited(defaultsText, &error);
    // Text that parses to something other than an object leaves `error` empty, so the message then
    // carries no detail.
    if (!defaults || !defaults->is_object()) {
        Error("default settings do not parse as a JSON object" +
              (error.empty() ? std::string() : ": " + error));
        // Returns an empty tree and skips the later layers, which could only replace existing
        // keys.
        return settings;
    }
    // The tree starts as a full copy while `defaults` stays unchanged as the reference for kinds.
    settings.tree = *defaults;
    if (!overrideText.empty()) {
        error.clear();
        auto overrides = ParseJsonLimited(overrideText, &error);
        if (!overrides || !overrides->is_object()) {
            Error("settings file ignored, it is not a JSON object" +
                  (error.empty() ? std::string() : ": " + error));
        } else {
            settings.MergeFile(*overrides, *defaults, "", settings.tree, "settings file");
        }
    }
    if (environment) settings.ApplyEnvironment(environment);
    return settings;
}

// Copies the members of `overrides` that exist in `defaults` with the same
// type into `target`. Messages name keys and types, never values.
void Settings::MergeFile(const json& overrides, const json& defaults, const std::string& prefix, json& target,
                         const std::string& source) {
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string path = Join(prefix, it.key());
        auto def = defaults.find(it.key());
        if (def == defaults.end()) {
            Warn(source + ": unknown key \"" + path + "\" ignored");
            continue;
        }
        // Sections merge member by member, so a file naming one key of a section leaves its
        // siblings at their defaults.
        if (def->is_object()) {
            if (!it->is_object()) {
                Warn(source + ": \"" + path + "\" must be an object, got " + it->type_name() + "; ignored");
                continue;
            }
            // `target` began as a copy of the defaults, so this finds the matching section instead
            // of creating one.
            MergeFile(*it, *def, path, target[it.key()], source);
            continue;
        }
        if (!SameKind(*def, *it)) {
            Warn(source + ": \"" + path + "\" must be " + def->type_name() + ", got " + it->type_name() +
                 "; ignored");
            continue;
        }
        target[it.key()] = *it;
    }
}

// Takes one part of the path per round: for "backend.mode" it finds "backend", drops eight
// characters and then looks up "mode". A key that itself contains a dot can't be reached. The
// pointer leads into `tree` and holds only while the tree is unchanged.
const json* Settings::Find(std::string_view path) const {
    const json* node = &tree;
    while (true) {
        const size_t dot = path.find('.');
        const std::string_view part = path.substr(0, dot);
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        // The last part may name a whole section, so Has() is true for sections as well as leaves.
        if (dot == std::string_view::npos) return node;
        path.remove_prefix(dot + 1);
    }
}

bool Settings::Has(std::string_view path) const {
    return Find(path) != nullptr;
}

namespace {

void MissingOrMistyped(std::string_view path, const json* node, const char* wanted) {
    if (!node) {
        Warn("no setting \"" + std::string(path) + "\"; using the caller's fallback");
    } else {
        Warn("setting \"" + std::string(path) + "\" is " + node->type_name() + ", read as " + wanted +
             "; using the caller's fallback");
    }
}

}  // namespace

std::string Settings::GetString(std::string_view path, std::string_view fallback) const {
    const json* node = Find(path);
    if (node && node->is_string()) return node->get<std::string>();
    MissingOrMistyped(path, node, "string");
    return std::string(fallback);
}

std::int64_t Settings::GetInt(std::string_view path, std::int64_t fallback) const {
    const json* node = Find(path);
    // A value written as 5.0 is a float and gets the fallback, whereas GetDouble accepts integers
    // too.
    if (node && node->is_number_integer()) return node->get<std::int64_t>();
    MissingOrMistyped(path, node, "integer");
    return fallback;
}

double Settings::GetDouble(std::string_view path, double fallback) const {
    const json* node = Find(path);
    if (node && node->is_number()) return node->get<double>();
    MissingOrMistyped(path, node, "number");
    return fallback;
}

bool Settings::GetBool(std::string_view path, bool fallback) const {
    const json* node = Find(path);
    if (node && node->is_boolean()) return node->get<bool>();
    MissingOrMistyped(path, node, "boolean");
    return fallback;
}

std::vector<std::string> Settings::GetStringList(std::string_view path) const {
    const json* node = Find(path);
    std::vector<std::string> out;
    // An empty array passes the test and returns an empty list without a warning; one element of
    // another type rejects the whole list.
    if (node && node->is_array() &&
        std::all_of(node->begin(), node->end(), [](const json& e) { return e.is_string(); })) {
        for (const auto& e : *node) out.push_back(e.get<std::string>());
        return out;
    }
    MissingOrMistyped(path, node, "list of strings");
    return out;
}

// "a.b" and "a_b" give the same name, so one variable would set both; default keys should not
// differ in that alone.
std::string Settings::EnvironmentName(std::string_view path) {
    std::string name = "TUMBLA_";
    for (char c : path) {
        // The cast matters because toupper is undefined for negative char values.
        name.push_back(c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return name;
}

bool Settings::IsSecret(std::string_view path) {
    std::string lower;
    for (char c : path) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // The test for "crypto." at position 0 covers the section's members without catching longer
    // names such as "cryptography".
    if (lower == "crypto" || lower.rfind("crypto.", 0) == 0) return true;
    // Searches the whole path, so a matching section name marks everything below it. Matches
    // inside words count too: "drive" contains "iv". That only costs detail in the log.
    for (const char* word : {"key", "token", "secret", "iv", "password"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

namespace {

json Redacted(const json& node, const std::string& prefix) {
    // A secret array is replaced as a whole, which hides its length as well.
    if (!node.is_object()) return Settings::IsSecret(prefix) ? json("<hidden>") : node;
    json out = json::object();
    for (auto it = node.begin(); it != node.end(); ++it)
        out[it.key()] = Redacted(*it, Join(prefix, it.key()));
    return out;
}

}  // namespace

std::string Settings::DescribeForLog() const {
    // An environment value need not be UTF-8; replace such bytes rather than throw.
    return Redacted(tree, "").dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

void CollectSecrets(const json& node, const std::string& path, bool secret, std::vector<std::string>& out) {
    // Once set, the flag holds for everything below, including array elements, which have no key
    // of their own and are visited under the array's path.
    secret = secret || (!path.empty() && Settings::IsSecret(path));
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) CollectSecrets(*it, Join(path, it.key()), secret, out);
    } else if (node.is_array()) {
        for (const json& e : node) CollectSecrets(e, path, secret, out);
    } else if (secret && node.is_string()) {
        // Very short values would hide ordinary words everywhere.
        if (node.get_ref<const std::string&>().size() >= 4) out.push_back(node.get<std::string>());
    }
}

}  // namespace

std::vector<std::string> Settings::SecretValues() const {
    std::vector<std::string> out;
    CollectSecrets(tree, "", false, out);
    return out;
}

namespace {

// A function-local static is built on first use and thread-safely, so settings can be read during
// static initialisation.
std::mutex& GlobalMutex() {
    static std::mutex m;
    return m;
}

// Call only while holding GlobalMutex().
std::unique_ptr<Settings>& GlobalInstance() {
    static std::unique_ptr<Settings> instance;
    return instance;
}

}  // namespace

// The lock is held throughout Load(), so nothing Load() reaches may call Global(): the mutex is
// not recursive. The reference outlives the lock but dies with the next SetGlobal or ResetGlobal.
const Settings& Settings::Global() {
    std::lock_guard lock(GlobalMutex());
    if (!GlobalInstance()) GlobalInstance() = std::make_unique<Settings>(Load());
    return *GlobalInstance();
}

void Settings::SetGlobal(Settings settings) {
    std::lock_guard lock(GlobalMutex());
    GlobalInstance() = std::make_unique<Settings>(std::move(settings));
}

void Settings::ResetGlobal() {
    std::lock_guard lock(GlobalMutex());
    GlobalInstance().reset();
}

}  // namespace tumbla
