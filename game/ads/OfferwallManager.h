#pragma once
// The offerwalls' gate and configuration, and the one way an offerwall
// credit reaches the player.
//
// The gate (shouldShowOfferwall) keeps offerwalls hidden from new players:
// they appear once the first login (TimeInfo::offerwallWaitTime, set by the
// login) is config().time seconds old in network time. The configuration is
// the stored text "offerwall_time" from the last fetch, read at first use;
// without one (or when it does not parse) time is -1 and offerwalls stay
// hidden. FetchConfig(3) runs at start-up; a successful fetch changes the
// gate at once, and the fetched text is stored even when it does not parse
// (the next start then fails its load and reports it).
//
// Credit: every unit of an offerwall's currency is one energy unit. It goes
// to the player's store, the server's energy count follows it, the player
// store is saved, the worth is reported and the reward panel opens. Main
// thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace tumbla {

class OfferwallManager {
public:
    static constexpr const char* PREFS_OFFERWALL = "offerwall_time";
    static constexpr const char* kFileName = "offerwall.json";

    struct OfferwallConfig {
        int64_t time = -1;  // seconds after the first login; -1: no configuration
        static OfferwallConfig Default() { return {}; }
    };

    static const OfferwallConfig& config();
    static void FetchConfig(int32_t retry);
    static bool shouldShowOfferwall();

    // The text as a configuration record: an object with a whole "time".
    static std::optional<OfferwallConfig> Parse(const std::string& text, std::string* error = nullptr);
    // The text as it is stored: every "\r\n" removed, then every "\n", then
    // every pair of spaces made one (a single pass each).
    static std::string StoredForm(const std::string& text);

    // Pays `amount` offerwall units from `source` ("tapjoy", "ironsource")
    // and opens the reward panel with the text of `contentKey`. Less than
    // one unit pays nothing and opens nothing; false then.
    static bool Credit(const std::string& source, int32_t amount, int32_t contentKey);

    // For the dump and tests.
    static int32_t RequestsSent();
    static std::string LastFetchOutcome();  // "none", "applied", "parse failed", "request failed"
    static int64_t CreditedTotal();
    static int32_t CreditCount();
    static void ResetForTests();
};

}  // namespace tumbla
