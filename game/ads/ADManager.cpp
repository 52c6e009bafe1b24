/*
 * Chooses between two ad networks for rewarded videos and passes their events on to the game. Init
 * applies the stored values, normally downloads an ad file that can replace them, and only then
 * starts the networks, since the file decides the ad unit and whether the second network runs.
 * Each network gets a standing notify object that grants the reward, keeps the readiness flags and
 * raises the shared events. ShowAD then picks a network from live readiness and the last bid
 * comparison. Bridges and counters live in one static holder, while switches and flags are static
 * members, so all callers share one state.
 */
#include "game/ads/ADManager.h"

#include <algorithm>
#include <cctype>

#include "engine/base/EngineLog.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/ads/AdsDoors.h"
#include "game/ads/MoPubBridge.h"
#include "game/ads/TarnAdsBridge.h"
#include "game/ads/TarnAdsManager.h"
#include "game/core/GameClock.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/net/TarnAnalytics.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/presentation/SoundManager.h"

namespace tumbla {
namespace {

void Console(LogSeverity severity, const std::string& text) { EngineLog::Write(severity, text); }

std::string Lower(std::string text) {
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct Managed {
    std::unique_ptr<MoPubBridge> mopub;
    std::unique_ptr<TarnAdsBridge> tarnAds;
    ADManager::Stats stats;
};

Managed& M() {
    // Built on first use, so a call made during another file's static setup still finds it ready.
    static Managed managed;
    return managed;
}

// A member path of the ad file; nullptr when any step is missing.
const nlohmann::json* At(const nlohmann::json& root, std::initializer_list<const char*> path) {
    const nlohmann::json* node = &root;
    for (const char* key : path) {
        // Checked at each step, so a file with a text or list where an object belongs counts as
        // missing the member. The value at the end of the path may be of any type, and callers
        // must test it.
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node;
}

// "true"/"false" in any case; anything else is a fault of the file.
bool ParseFlag(const nlohmann::json& value, const char* name, std::string& text) {
    if (!value.is_string()) throw std::runtime_error(std::string(name) + " is not a text");
    // The caller gets the file's own spelling for its log: "TRUE" returns true and leaves "TRUE"
    // in `text`.
    text = value.get<std::string>();
    const std::string lower = Lower(text);
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Cut to 32 characters so that a long wrong value does not fill the log.
    throw std::runtime_error(std::string(name) + " is neither true nor false: " + text.substr(0, 32));
}

}  // namespace

// --- ad vocabulary ---

const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::None: return "None";
        case AdType::Banner: return "Banner";
        case AdType::Interstitial: return "Interstitial";
        case AdType::Reward: return "Reward";
        case AdType::Feed: return "Feed";
    }
    return "?";
}

std::string AdUnit::ToString() const { return std::string(AdTypeName(adType)) + ":" + id; }

AdUnit GameAdID::REWARD() { return {AdType::Reward, Settings::Global().GetString("sdk.rewardAdUnit")}; }

void TimeScalePauseGame::Pause() { Time::SetTimeScale(0.0f); }
// Sets a fixed 1 and does not bring back an earlier scale.
void TimeScalePauseGame::UnPause() { Time::SetTimeScale(1.0f); }

// The variant handed to the second network in StartNetworks: besides stopping time it quiets the
// main scene's sound, which a time scale of 0 alone need not do. Without a sound manager only the
// time changes.
void ADManager::PauseGame::Pause() {
    Time::SetTimeScale(0.0f);
    if (SoundManager* sound = SoundManager::Instance()) sound->PauseMainSenceSound();
}

void ADManager::PauseGame::UnPause() {
    Time::SetTimeScale(1.0f);
    if (SoundManager* sound = SoundManager::Instance()) sound->ResumeOrRestartMainSenceSound();
}

// --- bridges ---

void ADManager::SetBridges(std::unique_ptr<MoPubBridge> mopub, std::unique_ptr<TarnAdsBridge> tarnAds) {
    // Takes ownership and destroys the bridges held before. They must be in place before
    // StartNetworks runs, because it skips a network whose bridge is null.
    M().mopub = std::move(mopub);
    M().tarnAds = std::move(tarnAds);
    // Filled from the settings only while empty, so an id from the preferences or the ad file is
    // not overwritten.
    if (adUnitReward.id.empty()) adUnitReward = GameAdID::REWARD();
}

// The pointer is borrowed and may be null. Callbacks ask for it again each time instead of keeping
// it, since SetBridges and ResetForTests can destroy the bridge.
MoPubBridge* ADManager::mopubBridge() { return M().mopub.get(); }
TarnAdsBridge* ADManager::tarnAdsBridge() { return M().tarnAds.get(); }

// --- start ---

void ADManager::Init() {
    if (isInited) return;
    // Set before the download starts, so a second Init during it neither fetches again nor starts
    // the networks twice.
    isInited = true;
    if (adUnitReward.id.empty()) adUnitReward = GameAdID::REWARD();
    if (GameClock::IsScripted()) {
        // The file's answer would land on a frame that depends on the
        // machine, and every later ad event with it: a script would not replay.
        Console(LogSeverity::Info, "[ADManager] automation run: the stored ad values are used, no ad file is fetched");
        ApplyStoredValues();
        StartNetworks();
        return;
    }
    // Allows two tries: the country's own file first, then the general one.
    Fetch(2);
}

std::string ADManager::AdFileName(const std::string& country, int triesLeft) {
    // A player whose country is not known yet reads the general file, as the US does.
    if (country == "US" || country.empty() || triesLeft <= 1) return "ad.json";
    return "ad-" + Lower(country) + ".json";
}

void ADManager::ApplyStoredValues() {
    const std::string stored = PlayerPrefs::GetString(kPrefRewardId);
    if (!stored.empty()) adUnitReward = {AdType::Reward, stored};
    // Without the HasKey test a preference never written would read as off; this way the current
    // switch stays until a file has set one. A stored 1 means on, any other number off.
    if (PlayerPrefs::HasKey(kPrefEnableTarnAds)) enableTarnAds = PlayerPrefs::GetInt(kPrefEnableTarnAds) == 1;
    if (PlayerPrefs::HasKey(kPrefEnableBidding)) enableTarnAdsBidding = PlayerPrefs::GetInt(kPrefEnableBidding) == 1;
}

void ADManager::Fetch(int triesLeft) {
    const std::string url =
        Settings::Global().GetString("backend.configBaseUrl") + AdFileName(GlobalData::country, triesLeft);
    Console(LogSeverity::Info, ">>> [ADManager] url: " + url);
    // Applied before the request, so the last known id and switches hold while it runs and remain
    // if it fails.
    ApplyStoredValues();
    VeskWebRequestUtil::Get(
        url,
        [triesLeft](bool isSuccess, const std::string& text) {
            // An empty body counts as a failure too and uses up a try.
            if (!isSuccess || text.empty()) {
                Console(LogSeverity::Info, ">>> [ADManager] used default url");
                if (triesLeft > 1) {
                    Fetch(triesLeft - 1);
                    // Leaves before StartNetworks, so a chain of tries starts the networks once,
                    // at its end.
                    return;
                }
                Console(LogSeverity::Error, "[ADManager] fetch reward id failed: " + text);
            } else {
                // The result is not needed here: after a faulty file the networks start with
                // whatever values are in force.
                ApplyAdFile(text);
            }
            StartNetworks();
        },
        kFetchTimeoutSeconds);
}

// Takes over the id and the two switches one after another, each also saved for the next start. A
// missing or empty entry keeps the current value. A fault ends the reading but does not undo
// earlier steps: with a good rewarded_id and an "enable" of "maybe", the new id stays, the
// switches are unchanged, "enable_bidding" is not looked at and the result is false.
bool ADManager::ApplyAdFile(const std::string& text) {
    std::string error;
    const std::optional<nlohmann::json> tree = ParseJsonLimited(text, &error);
    try {
        // A parse failure is thrown so that it shares the log line and the false result below with
        // the faults found in single values.
        if (!tree) throw std::runtime_error(error);
        if (const nlohmann::json* id = At(*tree, {"mopub_id", "us", "android", "rewarded_id"})) {
            if (!id->is_string()) throw std::runtime_error("rewarded_id is not a text");
            const std::string value = id->get<std::string>();
            if (!value.empty()) {
                Console(LogSeverity::Info, "[ADManager] fetch reward id success " + value);
                PlayerPrefs::SetString(kPrefRewardId, value);
                adUnitReward = {AdType::Reward, value};
            }
        }
        if (const nlohmann::json* enable = At(*tree, {"tarnads", "android", "enable"})) {
            // Empty text means not set and is passed over, whereas ParseFlag would throw. A JSON
            // true without quotes is not a text and does count as a fault.
            if (!(enable->is_string() && enable->get<std::string>().empty())) {
                std::string shown;
                // ParseFlag throws before the assignment, so a bad value leaves both the switch
                // and its preference unchanged.
                enableTarnAds = ParseFlag(*enable, "enable", shown);
                Console(LogSeverity::Info, "[ADManager] enable tarnads " + shown);
                PlayerPrefs::SetInt(kPrefEnableTarnAds, enableTarnAds ? 1 : 0);
            }
        }
        if (const nlohmann::json* bidding = At(*tree, {"tarnads", "android", "enable_bidding"})) {
            if (!(bidding->is_string() && bidding->get<std::string>().empty())) {
                std::string shown;
                enableTarnAdsBidding = ParseFlag(*bidding, "enable_bidding", shown);
                Console(LogSeverity::Info, "[ADManager] enable tarnads bidding " + shown);
                PlayerPrefs::SetInt(kPrefEnableBidding, enableTarnAdsBidding ? 1 : 0);
            }
        }
        return true;
    } catch (const std::exception& ex) {
        // Only the first 200 characters of the file go to the log.
        Console(LogSeverity::Error, std::string("[ADManager] parse json error:") + ex.what() + ", " + text.substr(0, 200));
        return false;
    }
}

// Starts each network that is switched on and has a bridge. A call adds the impression listener
// again, so it must run once per start; the guard in Init and the early return in Fetch see to
// that.
void ADManager::StartNetworks() {
    Managed& m = M();
    if (enableMopub && m.mopub) {
        const AdUnit unit = adUnitReward;
        m.mopub->Init({unit}, false, [] {
            // Asks for the first reward ad when the network reports back. Bridge and unit are
            // looked up at that moment, since the bridge may be gone by then.
            if (MoPubBridge* b = mopubBridge()) b->Request(adUnitReward);
        });
        m.mopub->onImpressionTrackedEvent.AddListener(&ADManager::MopubOnImpressionTrackedEvent);
        m.mopub->SetAlwayNotify(AdType::Reward, GetAlwayMopubRewardAdNotify());
    }
    if (enableTarnAds && m.tarnAds) {
        const Settings& s = Settings::Global();
        m.tarnAds->Init(s.GetString("sdk.tarnAdsAppKey"), s.GetString("sdk.tarnAdsAppSecret"), false,
                        std::make_shared<PauseGame>());
        m.tarnAds->SetAlwayNotify(AdType::Reward, GetAlwayTarnAdsRewardAdNotify());
    }
}

// --- always-notifies ---

std::shared_ptr<RewardADNotify> ADManager::GetAlwayRewardAdNotify() {
    // Each call builds a new object, so a network can add listeners of its own without the other
    // network's events setting them off.
    auto notify = std::make_shared<RewardADNotify>();
    notify->onAdReward.AddListener([] {
        // The lucky energy belongs to this shared part, so a reward from either network grants it
        // once. A skip is counted and grants nothing.
        ++M().stats.rewards;
        ++M().stats.luckyEnergyGrants;
        AdsLuckyEnergyDoor::Get().AddPower(kLuckyPowerPerVideo);
    });
    notify->onAdSkip.AddListener([] { ++M().stats.skips; });
    notify->onAdClose.AddListener([] {
        onRewardADClose.Invoke();
        onRewardADChange.Invoke();
    });
    return notify;
}

AdNotifyPtr ADManager::GetAlwayMopubRewardAdNotify() {
    std::shared_ptr<RewardADNotify> notify = GetAlwayRewardAdNotify();
    notify->onAdLoad.AddListener([] {
        // A load event alone does not mark the ad as ready. The monitor asks the bridge every
        // second until it confirms, then stops itself; without the stop the loaded event would be
        // raised again each second.
        TimerManager::Start(
            kMonitorTimer,
            [] {
                MoPubBridge* bridge = mopubBridge();
                if (!bridge || !bridge->IsAdReady(adUnitReward)) return;
                TimerManager::Stop(kMonitorTimer);
                // Set before the events, so a listener that calls IsCanShowAD already gets true.
                isMopubAdReady = true;
                onRewardADLoaded.Invoke();
                onRewardADChange.Invoke();
                // Compared once for each ad that becomes ready, and only with the second network
                // and bidding both on; otherwise the flag keeps its value. ShowAD reads the result
                // later.
                if (enableTarnAds && enableTarnAdsBidding)
                    hasHigherEcpmTarnAdCompareMopub = TarnAdsManager::HasHigherEcpmAdCompareMopub(adUnitReward.id);
            },
            0.0f, 1.0f, TimerManager::Endless);
    });
    // An ad that was closed or failed to load cannot be shown, so the flag falls until the monitor
    // confirms the next one.
    notify->onAdClose.AddListener([] { isMopubAdReady = false; });
    notify->onAdLoadFailed.AddListener([] { isMopubAdReady = false; });
    return notify;
}

AdNotifyPtr ADManager::GetAlwayTarnAdsRewardAdNotify() {
    std::shared_ptr<RewardADNotify> notify = GetAlwayRewardAdNotify();
    notify->onAdLoad.AddListener([] {
        onRewardADChange.Invoke();
        onRewardADLoaded.Invoke();
    });
    // This network's worth is reported as 0.0 at the reward. The other network reports through its
    // impression event, with the revenue that event carries.
    notify->onAdReward.AddListener(
        [] { TarnAnalytics::ADWorth("", "tarn_network", "tarn", rewardSubType, std::optional<double>(0.0)); });
    // The comparison held for the ad just closed. Once cleared, a ready ad of the other network
    // goes first again until a new comparison is made.
    notify->onAdClose.AddListener([] { hasHigherEcpmTarnAdCompareMopub = false; });
    return notify;
}

// --- asking ---

AdUnit ADManager::GetAdUnit(AdType adType) {
    // Only the reward type has a unit here; other types get a default-made AdUnit.
    if (adType == AdType::Reward) return adUnitReward;
    return {};
}

bool ADManager::IsCanShowAD(AdType adType) { return IsCanShowAD(GetAdUnit(adType)); }

bool ADManager::IsCanShowAD(const AdUnit& adUnit) {
    if (isMopubAdReady) return true;
    // The first network is judged by the flag the monitor keeps, this one by asking its bridge.
    // ShowAD asks both bridges afresh, so callers must still check its result after a true answer
    // here.
    TarnAdsBridge* tarn = tarnAdsBridge();
    return tarn && tarn->IsInited() && adUnit.adType == AdType::Reward && tarn->IsAdReady(adUnit);
}

bool ADManager::ShowAD(AdType adType, AdNotifyPtr notify) { return ShowAD(GetAdUnit(adType), std::move(notify)); }

bool ADManager::ShowAD(const AdUnit& adUnit, AdNotifyPtr notify) {
    // Hiding ads does not stop rewarded videos; it only refuses the other types.
    if (adUnit.adType != AdType::Reward && isHideAD) return false;
    MoPubBridge* mopub = mopubBridge();
    TarnAdsBridge* tarn = tarnAdsBridge();
    const bool m = mopub && mopub->IsAdReady(adUnit);
    if (adUnit.adType == AdType::Reward && tarn && tarn->IsInited() && tarn->IsAdReady(adUnit)) {
        // With both networks ready, the comparison decides: flag true shows this one, flag false
        // falls through to the other. When only this one is ready it is shown whatever the flag
        // says.
        if (hasHigherEcpmTarnAdCompareMopub || !m) {
            tarn->ShowAd(adUnit, std::move(notify));
            ++M().stats.shows;
            M().stats.lastNetwork = "tarnads";
            return true;
        }
    }
    // On false the notify has been passed to no network, so none of its events will come and the
    // caller has to handle the refusal itself.
    if (!m) return false;
    mopub->ShowAd(adUnit, std::move(notify));
    ++M().stats.shows;
    M().stats.lastNetwork = "mopub";
    return true;
}

void ADManager::CloseAD(AdType adType) { CloseAD(GetAdUnit(adType)); }

void ADManager::CloseAD(const AdUnit& adUnit) {
    if (MoPubBridge* mopub = mopubBridge()) mopub->CloseAd(adUnit);
}

void ADManager::MopubOnImpressionTrackedEvent(AdType, const std::string& network_id, const std::string& ad_source,
                                              std::optional<double> revenue) {
    // The sub type is read when the event arrives, not when the ad was asked for. A missing
    // revenue is passed on as missing, not as 0.
    TarnAnalytics::ADWorth("", network_id, ad_source, rewardSubType, revenue);
}

// --- dump ---

const ADManager::Stats& ADManager::Statistics() { return M().stats; }

nlohmann::json ADManager::Dump() {
    const Managed& m = M();
    const Stats& s = m.stats;
    nlohmann::json j;
    j["inited"] = isInited;
    j["rewardUnit"] = adUnitReward.id;
    // Worked out at the moment of the dump, unlike the "ready" of mopub below, which is the stored
    // flag.
    j["canShow"] = IsCanShowAD(AdType::Reward);
    j["mopub"] = {{"enabled", enableMopub},
                  {"inited", m.mopub && m.mopub->IsInited()},
                  {"ready", isMopubAdReady}};
    j["tarnads"] = {{"enabled", enableTarnAds},
                    {"bidding", enableTarnAdsBidding},
                    {"inited", m.tarnAds && m.tarnAds->IsInited()},
                    {"ready", m.tarnAds && m.tarnAds->IsAdReady(adUnitReward)},
                    {"higherBid", hasHigherEcpmTarnAdCompareMopub}};
    j["lastNetwork"] = s.lastNetwork;
    j["shows"] = s.shows;
    j["rewards"] = s.rewards;
    j["skips"] = s.skips;
    j["luckyEnergyGrants"] = s.luckyEnergyGrants;
    return j;
}

void ADManager::ResetForTests() {
    // Stopped first, because the monitor would otherwise go on asking for a bridge that is about
    // to be destroyed.
    TimerManager::Stop(kMonitorTimer);
    M().mopub.reset();
    M().tarnAds.reset();
    M().stats = {};
    rewardSubType = 0;
    onRewardADChange.RemoveAllListeners();
    onRewardADLoaded.RemoveAllListeners();
    onRewardADClose.RemoveAllListeners();
    isHideAD = false;
    isInited = false;
    // The id is left empty on purpose for the next start: SetBridges and Init read the settings
    // only when they find it so.
    adUnitReward = {AdType::Reward, ""};
    isMopubAdReady = false;
    hasHigherEcpmTarnAdCompareMopub = false;
    enableTarnAds = true;
    enableTarnAdsBidding = true;
    enableMopub = true;
}

}  // namespace tumbla
