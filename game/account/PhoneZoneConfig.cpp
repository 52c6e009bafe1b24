/*
 * Answers which calling code belongs to a country, from a list held in one process-wide state.
 * Every read goes through config, which loads the stored or packaged text once; FetchConfig later
 * swaps in a newer list and saves its text for the next start. Both ways in share Parse, so a text
 * is accepted under the same rules wherever it came from.
 */
#include "game/account/PhoneZoneConfig.h"

#include "engine/core/Template.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"
#include "game/net/JsonFields.h"
#include "game/net/VeskWebRequestUtil.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "PhoneZoneConfig";

// `loaded` is kept apart from `list` so that a failed first read is remembered too; otherwise each
// lookup would parse and log the same bad text again.
struct State {
    bool loaded = false;
    std::optional<PhoneZoneList> list;
};

State& S() {
    static State state;
    return state;
}

void LoadFirst() {
    State& s = S();
    if (s.loaded) return;
    s.loaded = true;
    std::string text;
    bool isDefault = false;
    if (PlayerPrefs::HasKey(PhoneZoneConfig::PRE_KEY)) {
        text = PlayerPrefs::GetString(PhoneZoneConfig::PRE_KEY);
    } else {
        text = Resources::LoadText(PhoneZoneConfig::kPackagedResource).value_or(std::string());
        isDefault = true;
    }
    std::string error;
    s.list = PhoneZoneConfig::Parse(text, &error);
    if (!s.list) {
        Log::E(kTag, "[PhoneZoneConfig] construction method error {0} ({1})", text, error);
        return;
    }
    s.list->isDefaultConfig = isDefault;
}

}  // namespace

int32_t PhoneZoneList::GetZoneOfCountry(const std::string& region_code) const {
    // Items are scanned in list order, so the first of two duplicates wins. The comparison is
    // case-sensitive: "us" does not find "US" and gets the default 1.
    for (const PhoneZoneItem& item : zones)
        if (item.region_code == region_code) return item.zone;
    return 1;
}

const std::optional<PhoneZoneList>& PhoneZoneConfig::config() {
    LoadFirst();
    return S().list;
}

int32_t PhoneZoneConfig::ZoneOfCountry(const std::string& region_code) {
    const auto& list = config();
    return list ? list->GetZoneOfCountry(region_code) : 1;
}

std::optional<PhoneZoneList> PhoneZoneConfig::Parse(const std::string& text, std::string* error) {
    const auto tree = ParseJsonLimited(text, error);
    if (!tree) return std::nullopt;
    // Checked before the fields are read so that a JSON text of another shape is refused with a
    // clear reason. `error` may be null here.
    if (!tree->is_object() || !tree->contains("zones")) {
        if (error) *error = "no \"zones\" list";
        return std::nullopt;
    }
    PhoneZoneList list;
    if (!json_fields::FromJson(*tree, list, error)) return std::nullopt;
    return list;
}

// `retry` counts the requests still allowed, this one included: 3 leads to calls with 2, 1 and 0
// after failures, and the last returns without a request. An answer that arrives but does not
// parse is not asked for again.
void PhoneZoneConfig::FetchConfig(int retry) {
    if (retry <= 0) return;
    const std::string url = Settings::Global().GetString("backend.configBaseUrl") + kRemoteFile;
    VeskWebRequestUtil::Get(url, [retry](bool isSuccess, const std::string& text) {
        if (!isSuccess) {
            Log::W(kTag, "[PhoneZoneConfig] fetch failed, {0} tries left", retry - 1);
            FetchConfig(retry - 1);
            return;
        }
        std::string error;
        std::optional<PhoneZoneList> list = Parse(text, &error);
        if (!list) {
            Log::E(kTag, "[PhoneZoneConfig] FetchConfig error {0} ({1})", text, error);
            return;
        }
        LoadFirst();  // a later first use must not replace the fetched list
        list->isDefaultConfig = false;
        S().list = std::move(list);
        // The raw text is saved after it has parsed, so a bad answer never overwrites the stored
        // one. LoadFirst parses it again at the next start.
        PlayerPrefs::SetString(PRE_KEY, text);
    });
}

void PhoneZoneConfig::ResetForTests() { S() = State{}; }

}  // namespace tumbla
