/*
 * Decides when the offerwall may be shown and pays out what it earns. The waiting time comes from
 * the copy in the preferences, read on first use, and FetchConfig replaces it with the server's
 * answer. shouldShowOfferwall compares that time with the player's stored start moment. Credit
 * adds the energy, saves it, records it and then shows the reward panel. Settings and counters
 * share one static state, and the counters are not saved.
 */
#include "game/ads/OfferwallManager.h"

#include "engine/base/DateTime.h"
#include "engine/base/EngineLog.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/ads/OfferwallPanels.h"
#include "game/core/GameClock.h"
#include "game/core/UI.h"
#include "game/localserver/ServerAudit.h"
#include "game/net/AnalyticsUtil.h"
#include "game/net/TarnAnalytics.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/state/UserData.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {
namespace {

struct State {
    bool loaded = false;
    OfferwallManager::OfferwallConfig config;
    // Counts each attempt, retries included.
    int32_t requests = 0;
    std::string lastOutcome = "none";
    // The sum of units paid, while credits counts the payments: paying 30 and then 20 gives 50 and
    // 2.
    int64_t credited = 0;
    int32_t credits = 0;
};

State& S() {
    static State state;
    return state;
}

// Goes through the text once and does not look again at what it inserted, so four spaces become
// two when pairs are replaced by one. `from` must not be empty: find would then match at the same
// place for ever.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(text, at, hit - at);
        out += to;
    }
    out.append(text, at, std::string::npos);
    return out;
}

std::string Stamp() {
    return DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss");
}

void Console(LogSeverity severity, const std::string& text) {
    EngineLog::Write(severity, Stamp() + text);
}

void Load() {
    State& s = S();
    // Set before reading, so a missing or unreadable copy is not tried again on each call; the
    // default then stays in force.
    s.loaded = true;
    s.config = OfferwallManager::OfferwallConfig::Default();
    if (!PlayerPrefs::HasKey(OfferwallManager::PREFS_OFFERWALL)) return;
    const std::string text = PlayerPrefs::GetString(OfferwallManager::PREFS_OFFERWALL);
    std::string error;
    if (auto parsed = OfferwallManager::Parse(text, &error)) {
        s.config = *parsed;
        return;
    }
    Console(LogSeverity::Error, " [Offerwall] [LoadLocalConfig] : json parse error " + text);
    AnalyticsUtil::Log("offerwall_localconfig_fail", "error", error.substr(0, 50));
}

}  // namespace

// The reference points into the shared state, so a later fetch changes what it shows.
const OfferwallManager::OfferwallConfig& OfferwallManager::config() {
    if (!S().loaded) Load();
    return S().config;
}

std::optional<OfferwallManager::OfferwallConfig> OfferwallManager::Parse(const std::string& text,
                                                                         std::string* error) {
    std::string local;
    std::string& e = error ? *error : local;
    const auto tree = ParseJsonLimited(text, &e);
    if (!tree) return std::nullopt;
    if (!tree->is_object()) {
        e = "not a JSON object";
        return std::nullopt;
    }
    auto time = tree->find("time");
    // A number written with a fraction, even 5.0, is refused.
    if (time == tree->end() || !time->is_number_integer()) {
        e = "no whole \"time\"";
        return std::nullopt;
    }
    // Without this check 9223372036854775808 would turn into a negative time, which any elapsed
    // time exceeds.
    if (time->is_number_unsigned() && time->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        e = "\"time\" is out of range";
        return std::nullopt;
    }
    OfferwallConfig c;
    c.time = time->get<int64_t>();
    return c;
}

// "\r\n" goes first; removing "\n" first would leave stray "\r" characters behind.
std::string OfferwallManager::StoredForm(const std::string& text) {
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", ""), "\n", ""), "  ", " ");
}

// `retry` is the total number of attempts: 3 allows up to three requests, each sent as soon as the
// one before has failed. An answer that arrives ends the chain, whether or not it parses.
void OfferwallManager::FetchConfig(int32_t retry) {
    if (retry <= 0) return;
    config();  // the stored copy is in force before any request
    const std::string url = Settings::Global().GetString("backend.configBaseUrl") + kFileName;
    ++S().requests;
    VeskWebRequestUtil::Get(url, [retry](bool isSuccess, const std::string& text) {
        if (!isSuccess) {
            S().lastOutcome = "request failed";
            Console(LogSeverity::Warning, " [Offerwall] [FetchConfig] : request failed, " +
                                              std::to_string(retry - 1) + " attempt(s) left");
            FetchConfig(retry - 1);
            return;
        }
        std::string error;
        if (auto parsed = Parse(text, &error)) {
            S().config = *parsed;
            S().loaded = true;
            S().lastOutcome = "applied";
            Console(LogSeverity::Info, " [Offerwall] [FetchConfig] : time " + std::to_string(parsed->time));
        } else {
            S().lastOutcome = "parse failed";
            Console(LogSeverity::Error, " [Offerwall] [FetchConfig] : json parse error " + text);
            AnalyticsUtil::Log("offerwall_remoteconfig_fail", "error", error.substr(0, 50));
        }
        PlayerPrefs::SetString(PREFS_OFFERWALL, StoredForm(text));
        PlayerPrefs::Save();
    });
}

// offerwallWaitTime is used as a moment in ticks, not as a length of time; missing or zero means
// not shown. The configured time is in seconds, and -1 turns the wall off. With a time of 3600,
// 3599 whole seconds give false and 3600 give true.
bool OfferwallManager::shouldShowOfferwall() {
    const auto timeInfo = UserData::TimeInfo();
    const int64_t firstLogin = timeInfo ? timeInfo->offerwallWaitTime : 0;
    const int64_t wait = config().time;
    if (firstLogin <= 0 || wait == -1) return false;
    const int64_t elapsed = (GameClock::ServerNowTicks() - firstLogin) / GameClock::TicksPerSecond;
    return elapsed >= wait;
}

// Does not look for duplicates: two calls pay twice, so the caller must filter repeats. Returns
// false only for amounts below 1, which change nothing.
bool OfferwallManager::Credit(const std::string& source, int32_t amount, int32_t contentKey) {
    if (amount < 1) return false;
    UserData::PhysicalAdd(1, amount);
    // The server's energy count follows the player's, as the refill clock's does.
    MainServerDoor::Get().SetPhysical(UserData::PhysicalCount());
    // Saved before the panel is opened, so the payment does not depend on the panel.
    UserData::SaveData();
    ++S().credits;
    S().credited += amount;
    ShadowServer::ServerAudit::RecordPrize("offerwall", 0, 0, amount);
    TarnAnalytics::OfferwallWorth("", source, amount);
    // Any key other than 1079 gets the text for offer tasks.
    const std::string content = contentKey == 1079
                                    ? UiTextFor(1079, "You earned tokens from the offer wall!")
                                    : UiTextFor(1078, "You earned tokens from the offer tasks!");
    // With no panel manager or no panel the credit is still paid and the result is still true.
    if (PanelManager* panels = PanelManager::Instance()) {
        if (GameObject* shown = panels->Show(UI::UIOFFERWALLREWARDPANEL).Get())
            if (auto* reward = shown->GetComponent<UIOfferwallRewardPanel>())
                reward->SetNum(amount).setContent(content);
    }
    return true;
}

int32_t OfferwallManager::RequestsSent() {
    return S().requests;
}
std::string OfferwallManager::LastFetchOutcome() {
    return S().lastOutcome;
}
int64_t OfferwallManager::CreditedTotal() {
    return S().credited;
}
int32_t OfferwallManager::CreditCount() {
    return S().credits;
}
// Clears `loaded` too, so the next config() reads the preferences again; the stored copy itself
// stays.
void OfferwallManager::ResetForTests() {
    S() = State{};
}

}  // namespace tumbla
