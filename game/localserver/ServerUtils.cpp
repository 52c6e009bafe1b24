/*
 * Works out the daily limits, the time spent away and the deduction for a cash-out, using the
 * stored login day and balances together with the network time. It keeps no state of its own; only
 * CashApplySuccess writes to the store.
 */
#include "game/localserver/ServerUtils.h"

#include <algorithm>
#include <limits>

#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/ShadowServerData.h"

namespace tumbla::ShadowServer {

int32_t ServerUtils::GetCoinLimit() {
    const int32_t day = ShadowServerData::LoginDay();
    // Day 1 reads entry 0, which is 8000. Day 0, the value before a login day is stored, gets the
    // default of 9400.
    if (day >= 1 && day <= static_cast<int32_t>(CoinLimits.size())) return CoinLimits[static_cast<size_t>(day - 1)];
    return CoinLimitDefault;
}

int32_t ServerUtils::GetAmazonLimit() {
    const int32_t day = ShadowServerData::LoginDay();
    if (day >= 1 && day <= static_cast<int32_t>(AmazonLimits.size()))
        return AmazonLimits[static_cast<size_t>(day - 1)];
    return AmazonLimitDefault;
}

bool ServerUtils::IsSameDay(DateTime time) {
    return time.Date() == NetTimeUtil::Now().Date();
}

int32_t ServerUtils::GetOfflineTime(DateTime time) {
    const int64_t seconds = (NetTimeUtil::Now() - time).Ticks() / TimeSpan::TicksPerSecond;
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));
}

int32_t ServerUtils::GetOfflinePhysicalReward(DateTime time) {
    return GetOfflineTime(time) / OfflinePhysicalSeconds;
}

bool ServerUtils::HasOfflineCoinReward() {
    const int32_t chips = ShadowServerData::Coin();
    // Exactly 86,400 seconds is not enough. A new store has LatestTime in year 1, which counts as
    // the longest absence, so the test for 0 chips is what rules it out.
    return GetOfflineTime(ShadowServerData::LatestTime()) > OfflineCoinSeconds && chips < GetCoinLimit() &&
           chips != 0;
}

bool ServerUtils::CanShowOfflineCoinPush() {
    return ShadowServerData::Coin() < GetCoinLimit();
}

void ServerUtils::CashApplySuccess(int32_t type) {
    // Takes no more than is there: 70 cards less 50 leave 20, and 30 less 50 leave 0.
    auto deduct = [](int32_t have, int32_t amount) { return have - std::clamp(have, 0, amount); };
    switch (type % 3) {
        case 0:
            ShadowServerData::SetAmazonCard(deduct(ShadowServerData::AmazonCard(), CashCards));
            break;
        case 1:
            ShadowServerData::SetToken(deduct(ShadowServerData::Token(), CashTokens));
            break;
        case 2:
            ShadowServerData::SetCoin(deduct(ShadowServerData::Coin(), CashChips));
            break;
        default:
            break;  // negative rule numbers name no kind
    }
}

}  // namespace tumbla::ShadowServer
