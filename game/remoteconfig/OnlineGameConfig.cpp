/*
 * Loads, checks and refreshes the online configuration, held in one process-wide state. The first
 * call of config() loads the stored or built-in text and registers the source through which the
 * local server reads scripted results. FetchConfig makes sure that load has happened, then asks
 * the host. An answer that parses replaces the configuration, is saved for the next run and is
 * announced by an event.
 */
#include "game/remoteconfig/OnlineGameConfig.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/base/AtomicFile.h"
#include "engine/base/Paths.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/foundation/Log.h"
#include "game/net/VeskWebRequestUtil.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "GameConfig";

// loaded and config are separate because a load can be tried and fail: loaded is then true while
// config stays empty, and config() does not try again.
struct State {
    bool loaded = false;
    std::optional<OnlineGameConfig::Config> config;
    int32_t requests = 0;
    std::string lastOutcome = "none";
};

State& S() {
    static State state;
    return state;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Replaces each occurrence of `from` in one left-to-right pass.
std::string ReplaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// What the local server draws from: the configuration in force, read at
// every draw.
class ConfigSource final : public ShadowServer::IOnlineGameConfigSource {
public:
    // Returns a reference into the configuration in force, which a successful fetch replaces, so
    // callers should not hold it across one. The static empty list gives the reference something
    // to point at when there is no configuration.
    const std::vector<SlotsFresh>& DefaultResult() override {
        static const std::vector<SlotsFresh> none;
        const auto& config = OnlineGameConfig::config();
        return config ? config->default_result : none;
    }
};

void Load() {
    State& s = S();
    // Set before the work, so that a text that fails to parse is read and logged once and not at
    // each later config() call.
    s.loaded = true;
    // Registered even when the parse below fails; the source then hands out an empty list.
    ShadowServer::OnlineGameConfigSource::SetSource(std::make_shared<ConfigSource>());
    std::string text;
    bool stored = PlayerPrefs::HasKey(OnlineGameConfig::PRE_KEY);
    if (stored) {
        text = PlayerPrefs::GetString(OnlineGameConfig::PRE_KEY);
    } else {
        const std::string path = Paths::AssetPath() + OnlineGameConfig::kResource;
        std::string error;
        auto bytes = AtomicFile::Read(path, &error);
        if (!bytes) Log::E(kTag, "[GameConfig] built-in configuration {0} not readable: {1}", path, error);
        // An unreadable resource becomes an empty text, which is not JSON and so ends in the parse
        // error below.
        text = bytes.value_or(std::string());
    }
    std::string error;
    auto parsed = OnlineGameConfig::Parse(text, &error);
    if (!parsed) {
        Log::E(kTag, "[GameConfig] construction method error {0} ({1})", text, error);
        return;
    }
    // The flag tells where the text came from: true for the built-in resource, false for the
    // stored copy.
    parsed->SetDefault(!stored);
    s.config = std::move(parsed);
}

}  // namespace

ABTestState ABTestConfig::GetState(ABTestType type) const {
    const std::string wanted = Lower(ABTestTypeName(type));
    for (const Scheme& scheme : schemes) {
        if (Lower(scheme.name) == wanted) return scheme.state;
    }
    return ABTestState::Random;
}

const std::optional<OnlineGameConfig::Config>& OnlineGameConfig::config() {
    if (!S().loaded) Load();
    return S().config;
}

// Accepts or rejects the text as a whole: one bad scheme or result gives nothing, so a half-read
// configuration never comes into force.
std::optional<OnlineGameConfig::Config> OnlineGameConfig::Parse(const std::string& text, std::string* error) {
    std::string local;
    // Callers may pass no error string; the local one then takes the messages, and the code below
    // needs no null checks.
    std::string& e = error ? *error : local;
    const auto tree = ParseJsonLimited(text, &e);
    if (!tree) return std::nullopt;
    if (!tree->is_object()) {
        e = "not a JSON object";
        return std::nullopt;
    }
    auto ab = tree->find("ab_test");
    if (ab == tree->end() || !ab->is_array()) {
        e = "no ab_test list";
        return std::nullopt;
    }
    Config config;
    for (const auto& entry : *ab) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("state") ||
            !entry["state"].is_number_integer()) {
            e = "an ab_test scheme needs a name and a whole state";
            return std::nullopt;
        }
        const int64_t state = entry["state"].get<int64_t>();
        // The range is checked on the 64-bit value before the cast, because narrowing first could
        // turn a number such as 4294967297 into a valid-looking 1.
        if (state < 0 || state > static_cast<int64_t>(ABTestState::J)) {
            e = "ab_test state " + std::to_string(state) + " is not 0 to 10";
            return std::nullopt;
        }
        config.ab_test.schemes.push_back({entry["name"].get<std::string>(), static_cast<ABTestState>(state)});
    }
    // A missing or null list is allowed and leaves default_result empty.
    if (auto dr = tree->find("default_result"); dr != tree->end() && !dr->is_null()) {
        if (!json_fields::FromJson(*dr, config.default_result, &e)) return std::nullopt;
        // The bound is the smaller of 2 and the list's size, so a list of one entry has just that
        // one checked and entries from the third on may be shorter.
        for (size_t i = 0; i < std::min<size_t>(2, config.default_result.size()); ++i) {
            if (config.default_result[i].value.size() < 4) {
                e = "default_result " + std::to_string(i) + " holds fewer than four values";
                return std::nullopt;
            }
        }
    }
    return config;
}

std::string OnlineGameConfig::StoredForm(const std::string& text) {
    // "\r\n" must go first, or its "\n" would be replaced alone and leave a stray "\r". A line
    // break followed by two spaces becomes three spaces and then two, as the last pass does not
    // repeat. Spaces inside JSON strings shrink as well.
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", " "), "\n", " "), "  ", " ");
}

// Called with 3, it sends up to three requests; the logged number of attempts left goes 2, 1, 0,
// and the call with 0 returns at the first check.
void OnlineGameConfig::FetchConfig(int32_t retry) {
    if (retry <= 0) return;
    config();  // the stored copy is in force before any request
    const std::string url = Settings::Global().GetString("backend.configBaseUrl") + kFileName;
    ++S().requests;
    VeskWebRequestUtil::Get(url, [retry](bool isSuccess, const std::string& text) {
        if (!isSuccess) {
            S().lastOutcome = "request failed";
            Log::W(kTag, "[GameConfig] FetchConfig failed; {0} attempt(s) left", retry - 1);
            FetchConfig(retry - 1);
            return;
        }
        std::string error;
        auto parsed = Parse(text, &error);
        if (!parsed) {
            S().lastOutcome = "parse failed";
            Log::E(kTag, "[GameConfig] FetchConfig error {0} ({1})", text, error);
            return;
        }
        parsed->SetDefault(false);
        S().config = std::move(parsed);
        S().lastOutcome = "applied";
        PlayerPrefs::SetString(PRE_KEY, StoredForm(text));
        PlayerPrefs::Save();
        // Posted last, so a listener that calls config() finds the new configuration already in
        // force.
        EventCenter::PostDispatchEvent(EventID::ON_GAMECONFIG_FETCHED);
    });
}

int32_t OnlineGameConfig::RequestsSent() { return S().requests; }
std::string OnlineGameConfig::LastFetchOutcome() { return S().lastOutcome; }

// Clearing loaded makes the next config() call load again, which also registers the local server's
// source that is reset here.
void OnlineGameConfig::ResetForTests() {
    S() = State{};
    ShadowServer::OnlineGameConfigSource::ResetForTests();
}

}  // namespace tumbla
