#pragma once
// The local server's daily limits and offline rules. "Now" is the network
// time (NetTimeUtil::Now); limits follow ShadowServerData::LoginDay.
//
// A LatestTime later than now (an earlier run took network time, this one
// fell back to a device clock that is behind) counts as 0 s away: no
// offline energy, no offline dollar.

#include <array>
#include <cstdint>

#include "engine/base/DateTime.h"

namespace tumbla::ShadowServer {

class ServerUtils {
public:
    static constexpr int32_t OfflinePhysicalSeconds = 300;  // one energy unit per full 300 s away
    static constexpr int32_t OfflineCoinSeconds = 86'400;   // away longer than this pays one dollar
    // Dollar limit in chips for login days 1-4; every other day 9,400.
    static constexpr std::array<int32_t, 4> CoinLimits = {8000, 8500, 9000, 9200};
    static constexpr int32_t CoinLimitDefault = 9400;
    // Gift-card limit for login days 1-18; every other day 49.
    static constexpr std::array<int32_t, 18> AmazonLimits = {4,  8,  12, 16, 20, 24, 28, 32, 36,
                                                             40, 41, 42, 43, 44, 45, 46, 47, 48};
    static constexpr int32_t AmazonLimitDefault = 49;

    // What a cash-out of each kind (rule num mod 3) deducts: cards, tokens, chips.
    static constexpr int32_t CashCards = 50;
    static constexpr int32_t CashTokens = 1'000'000;
    static constexpr int32_t CashChips = 10'000;

    static int32_t GetCoinLimit();
    static int32_t GetAmazonLimit();
    // The date of `time` is today's date.
    static bool IsSameDay(DateTime time);
    // Whole seconds from `time` to now, within 0..2,147,483,647 (year 1 gives the maximum).
    static int32_t GetOfflineTime(DateTime time);
    // GetOfflineTime / 300.
    static int32_t GetOfflinePhysicalReward(DateTime time);
    // Away more than a day since LatestTime, some chips, and fewer than today's limit.
    static bool HasOfflineCoinReward();
    // The chips are below today's dollar limit.
    static bool CanShowOfflineCoinPush();
    // After an accepted cash-out of rule `type`: by type mod 3, 0 -> cards - 50,
    // 1 -> tokens - 1,000,000, 2 -> chips - 10,000, never below 0. A negative
    // type changes nothing.
    static void CashApplySuccess(int32_t type);
};

}  // namespace tumbla::ShadowServer
