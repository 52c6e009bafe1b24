#pragma once
// The ad vocabulary shared by the ad manager and the network bridges.

#include <cstdint>
#include <string>

namespace tumbla {

// Numbers are those the networks and reports use.
enum class AdType : int32_t { None = 0, Banner = 1, Interstitial = 2, Reward = 3, Feed = 4 };

const char* AdTypeName(AdType type);

// A network's ad unit. Two units are equal when both fields are.
struct AdUnit {
    AdType adType = AdType::None;
    std::string id;

    bool operator==(const AdUnit&) const = default;
    // "Reward:0123..." for the logs.
    std::string ToString() const;
};

// The game's ad units. The rewarded unit's id is the setting "sdk.rewardAdUnit"
// (the remote ad file may replace it at start, see ADManager); banners and
// feed units are not used and have no id.
struct GameAdID {
    static AdUnit REWARD();
    static AdUnit BANNER() { return {AdType::Banner, ""}; }
    static AdUnit FEED() { return {AdType::Feed, ""}; }
};

// What a rewarded video was shown for; the caller stores one in
// ADManager::rewardSubType before each show (reported with the ad's worth).
struct ADAnalyticsID {
    static constexpr int32_t GetToken = 1;
    static constexpr int32_t Wall = 2;
    static constexpr int32_t Shake = 3;
    static constexpr int32_t NoBaffle = 4;
    static constexpr int32_t RouletteAgain = 5;
    static constexpr int32_t SlotsAgain = 6;
    static constexpr int32_t FlyBuff = 7;
};

// A bridge's start: the mediation goes UnInit -> Initing -> Inited when its
// SDK reports itself ready; the maker's network goes to Inited at once.
enum class InitState : int32_t { UnInit = 0, Initing = 1, Inited = 2 };

}  // namespace tumbla
