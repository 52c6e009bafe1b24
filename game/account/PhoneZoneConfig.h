#pragma once
// The table from a player's country to its phone calling code.
//
// At first use the list stored from the last fetch (preference
// "phone_zone_config") is read; without one, the file packaged with the
// game ("Config/phonezone", copied at build time from the stand-in's
// "phonezone.json"). FetchConfig asks the configuration host for
// "phonezone.json" and, when the answer parses, makes it the list and
// stores its text for the next start. A text that does not parse is logged
// and changes nothing.
//
// Main thread only. Fetch completions arrive in a later frame.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tumbla {

struct PhoneZoneItem {
    std::string region_code;  // two-letter country code, as GlobalData.country
    int32_t zone = 0;         // calling code
};
template <class V>
void Fields(PhoneZoneItem& r, V& v) {
    v("region_code", r.region_code);
    v("zone", r.zone);
}

struct PhoneZoneList {
    std::vector<PhoneZoneItem> zones;
    bool isDefaultConfig = false;  // came from the packaged file (not part of the JSON)

    // The zone of the first item whose region code equals `region_code`
    // exactly; 1 when none does.
    int32_t GetZoneOfCountry(const std::string& region_code) const;
};
template <class V>
void Fields(PhoneZoneList& r, V& v) {
    v("zones", r.zones);
}

class PhoneZoneConfig {
public:
    static constexpr const char* PRE_KEY = "phone_zone_config";
    static constexpr const char* kPackagedResource = "Config/phonezone";
    static constexpr const char* kRemoteFile = "phonezone.json";

    // The current list; nothing when neither the stored nor the packaged
    // text could be read.
    static const std::optional<PhoneZoneList>& config();
    // The calling code of `region_code` in the current list; 1 without one.
    static int32_t ZoneOfCountry(const std::string& region_code);
    // GETs the remote list; a failed request is tried again at once while
    // `retry` stays above 0 (retry 3: at most three requests).
    static void FetchConfig(int retry);
    // The text as a list; nothing when it is none.
    static std::optional<PhoneZoneList> Parse(const std::string& text, std::string* error);

    static void ResetForTests();
};

}  // namespace tumbla
