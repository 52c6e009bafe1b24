#pragma once
// The response records the backend_envelope target reads an answer's
// "data" as; an input's first byte picks one by its place in this list.

#include <cstddef>
#include <string>
#include <tuple>

#include "game/net/ServerRecords.h"

namespace tumbla::fuzz {

using BackendRecords =
    std::tuple<std::string, Balance, TokenCoinNums, ChipCoinNums, VersionUpdate, Reward, LoginResult,
               VideoTokenResult, TokenChipQueueResult, PrizeResult, SlotsResult, RouletteResult, BalanceResult,
               BuyTokenResult, BuyToolsResult, UserInfoRecord, OldRecord, CashOutRule, CashOutRules,
               CashOutRuleBean, TarnBean, CashApplyHistory, CashApplyHistorys, Record, RecordResult, PusherReward,
               CountryResult, IpInfo, S3IpInfo>;

template <class T, size_t I = 0>
constexpr size_t RecordIndex() {
    static_assert(I < std::tuple_size_v<BackendRecords>, "not a backend record");
    if constexpr (std::is_same_v<T, std::tuple_element_t<I, BackendRecords>>) {
        return I;
    } else {
        return RecordIndex<T, I + 1>();
    }
}

}  // namespace tumbla::fuzz
