#pragma once
// The answer records of the game server (local or remote) and the request
// records sent to it, with their JSON keys. Each record's field list is a
// Fields() function (see JsonFields.h); members held in std::optional are
// left out of the JSON when empty, which is how an answer says "absent".
//
// Units: chips are dollars in hundredths; coins in a TokenCoinNum are a token
// worth (one of ConstStr::TokenWorth); times are whole seconds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/net/JsonFields.h"
#include "game/net/RewardTypes.h"
#include "game/state/RewardCounts.h"

namespace tumbla {

// --- Shared value records -----------------------------------------------------

template <class V>
void Fields(TokenCoinNum& r, V& v) {
    v("coins", r.coins);
    v("num", r.num);
}
template <class V>
void Fields(ChipCoinNum& r, V& v) {
    v("chips", r.chips);
    v("num", r.num);
}
template <class V>
void Fields(FruitNum& r, V& v) {
    v("type", r.type);
    v("num", r.num);
}

struct TokenCoinNums {
    std::vector<TokenCoinNum> tokencoin_nums;
    TokenCoinNums Copy() const { return *this; }
};
template <class V>
void Fields(TokenCoinNums& r, V& v) {
    v("tokencoin_nums", r.tokencoin_nums);
}

struct ChipCoinNums {
    std::vector<ChipCoinNum> chipcoin_nums;
};
template <class V>
void Fields(ChipCoinNums& r, V& v) {
    v("chipcoin_nums", r.chipcoin_nums);
}

struct Balance {
    int32_t chips = 0;
    int32_t coins = 0;  // tokens
    int32_t cards = 0;
    std::vector<FruitNum> fruit_nums;
};
template <class V>
void Fields(Balance& r, V& v) {
    v("chips", r.chips);
    v("coins", r.coins);
    v("cards", r.cards);
    v("fruit_nums", r.fruit_nums);
}

// --- Result records -------------------------------------------------------------

struct VersionUpdate {
    int32_t type = 0;
    int32_t version = 0;
    std::string version_desc;
    std::string url;
};
template <class V>
void Fields(VersionUpdate& r, V& v) {
    v("type", r.type);
    v("version", r.version);
    v("version_desc", r.version_desc);
    v("url", r.url);
}

struct Reward {
    int32_t chips = 0;  // 1 when the login paid the offline dollar
};
template <class V>
void Fields(Reward& r, V& v) {
    v("chips", r.chips);
}

struct LoginResult {
    int32_t user_id = 0;
    std::string authorization;
    Balance balance;
    std::optional<std::string> data;
    int64_t time = 0;  // seconds from 1970-01-01 00:00 of the server's clock reading
    int32_t offline_tokencoin_num = 0;
    int32_t offline_time = 0;  // seconds
    Reward reward;
    std::optional<VersionUpdate> version_update;
    std::vector<TokenCoinNum> tokencoin_nums;
    std::vector<ChipCoinNum> chipcoin_nums;
    std::optional<std::vector<int32_t>> tokencoin_factor_ids;  // tier ids 1-7
    std::optional<std::vector<int32_t>> chipcoin_factor_ids;
    int32_t ad_times = 0;
    int32_t free_times = 0;
    std::optional<int64_t> time_offset;  // seconds; present = `time` is a local clock value
};
template <class V>
void Fields(LoginResult& r, V& v) {
    v("user_id", r.user_id);
    v("authorization", r.authorization);
    v("balance", r.balance);
    v("data", r.data);
    v("time", r.time);
    v("offline_tokencoin_num", r.offline_tokencoin_num);
    v("offline_time", r.offline_time);
    v("reward", r.reward);
    v("version_update", r.version_update);
    v("tokencoin_nums", r.tokencoin_nums);
    v("chipcoin_nums", r.chipcoin_nums);
    v("tokencoin_factor_ids", r.tokencoin_factor_ids);
    v("chipcoin_factor_ids", r.chipcoin_factor_ids);
    v("ad_times", r.ad_times);
    v("free_times", r.free_times);
    v("time_offset", r.time_offset);
}

struct VideoTokenResult {
    std::vector<TokenCoinNum> tokencoin_nums;
    int32_t ad_times = 0;
    int32_t free_times = 0;
};
template <class V>
void Fields(VideoTokenResult& r, V& v) {
    v("tokencoin_nums", r.tokencoin_nums);
    v("ad_times", r.ad_times);
    v("free_times", r.free_times);
}

struct TokenChipQueueResult {
    std::optional<std::vector<int32_t>> tokencoin_factor_ids;
    std::optional<std::vector<int32_t>> chipcoin_factor_ids;
};
template <class V>
void Fields(TokenChipQueueResult& r, V& v) {
    v("tokencoin_factor_ids", r.tokencoin_factor_ids);
    v("chipcoin_factor_ids", r.chipcoin_factor_ids);
}

// The prize of one bonus-game spin; the prize lists are absent when the
// spin pays nothing of that kind.
struct PrizeResult {
    int32_t type = 0;
    std::optional<std::vector<TokenCoinNum>> tokencoin_nums;
    std::optional<std::vector<ChipCoinNum>> chipcoin_nums;
    int32_t fruit_type = 0;  // fruit kind 1-37 of a drift bottle, else 0
};
template <class V>
void Fields(PrizeResult& r, V& v) {
    v("type", r.type);
    v("tokencoin_nums", r.tokencoin_nums);
    v("chipcoin_nums", r.chipcoin_nums);
    v("fruit_type", r.fruit_type);
}

struct SlotsResult : PrizeResult {
    SlotsRewardType slotsType() const { return static_cast<SlotsRewardType>(type); }
};
struct RouletteResult : PrizeResult {
    RouletteType rouletteType() const { return static_cast<RouletteType>(type); }
};

struct BalanceResult {
    Balance balance;
};
template <class V>
void Fields(BalanceResult& r, V& v) {
    v("balance", r.balance);
}

struct BuyTokenResult {
    std::vector<TokenCoinNum> tokencoin_nums;
    Balance balance;
    int32_t ad_times = 0;
};
template <class V>
void Fields(BuyTokenResult& r, V& v) {
    v("tokencoin_nums", r.tokencoin_nums);
    v("balance", r.balance);
    v("ad_times", r.ad_times);
}

struct BuyToolsResult {
    Balance balance;
};
template <class V>
void Fields(BuyToolsResult& r, V& v) {
    v("balance", r.balance);
}

// A server-side player record; the empty record means "no older account".
struct UserInfoRecord {
    int32_t user_id = 0;
    std::optional<std::string> authorization;
    std::optional<Balance> balance;
    std::optional<std::vector<TokenCoinNum>> tokencoin_nums;
    bool IsEmpty() const { return user_id == 0 && !authorization && !balance && !tokencoin_nums; }
};
template <class V>
void Fields(UserInfoRecord& r, V& v) {
    v("user_id", r.user_id);
    v("authorization", r.authorization);
    v("balance", r.balance);
    v("tokencoin_nums", r.tokencoin_nums);
}

struct OldRecord {
    UserInfoRecord old;
};
template <class V>
void Fields(OldRecord& r, V& v) {
    v("old", r.old);
}

// --- Cash-out records -------------------------------------------------------------

struct CashOutRule {
    std::string name;
    int32_t num = 0;  // rule id; num mod 3 = kind (0 cards, 1 tokens, 2 dollars)
    std::string in_amount;  // threshold as decimal text, in the balance's own unit
    int32_t payment_type = 0;
    std::string out_amount;
    std::string currency;
    // in_amount is deliberately not compared.
    bool operator==(const CashOutRule& o) const {
        return name == o.name && num == o.num && out_amount == o.out_amount && payment_type == o.payment_type &&
               currency == o.currency;
    }
};
template <class V>
void Fields(CashOutRule& r, V& v) {
    v("name", r.name);
    v("num", r.num);
    v("in_amount", r.in_amount);
    v("payment_type", r.payment_type);
    v("out_amount", r.out_amount);
    v("currency", r.currency);
}

struct CashOutRules {
    std::vector<CashOutRule> items;
};
template <class V>
void Fields(CashOutRules& r, V& v) {
    v("items", r.items);
}

// The maker backend's answer to the cash-rule request.
struct CashOutRuleBean {
    std::string info;
    int32_t status = 0;  // 1 = accepted
    std::vector<CashOutRule> data;
};
template <class V>
void Fields(CashOutRuleBean& r, V& v) {
    v("info", r.info);
    v("status", r.status);
    v("data", r.data);
}

// The maker backend's generic answer of the cash-out family; `data` is kept as JSON.
struct TarnBean {
    std::string info;
    int32_t status = 0;  // 1 = accepted
    std::optional<json_fields::Json> data;
};
template <class V>
void Fields(TarnBean& r, V& v) {
    v("info", r.info);
    v("status", r.status);
    v("data", r.data);
}

struct CashApplyHistory {
    int32_t id = 0;
    int32_t in_type = 0;
    int32_t in_amount = 0;
    int32_t status = 0;
    std::string created_at;
    std::string status_at;
    std::string currency;
    std::string out_amount;
    int32_t out_type = 0;
    // Still being processed: any status but 10 (paid) and 4 (refused).
    bool isWithDrawing() const { return status != 10 && status != 4; }
    // Newest first, by created_at as text.
    static bool CompareTime(const CashApplyHistory& a, const CashApplyHistory& b) {
        return a.created_at > b.created_at;
    }
};
template <class V>
void Fields(CashApplyHistory& r, V& v) {
    v("id", r.id);
    v("in_type", r.in_type);
    v("in_amount", r.in_amount);
    v("status", r.status);
    v("created_at", r.created_at);
    v("status_at", r.status_at);
    v("currency", r.currency);
    v("out_amount", r.out_amount);
    v("out_type", r.out_type);
}

struct CashApplyHistorys {
    int32_t page_index = 0;
    int32_t page_size = 0;
    int32_t total_size = 0;
    std::vector<CashApplyHistory> items;
};
template <class V>
void Fields(CashApplyHistorys& r, V& v) {
    v("page_index", r.page_index);
    v("page_size", r.page_size);
    v("total_size", r.total_size);
    v("items", r.items);
}

// One cash-out in the maker backend's history.
struct Record {
    int32_t id = 0;
    std::string user_id;
    std::string idfa;
    int32_t cash_type = 0;
    std::string payment_phone;
    std::string payment_email;
    std::string in_amount;
    std::string out_amount;
    int32_t is_all_in = 0;
    std::string payment_info;
    int32_t status = 0;
    int32_t risk_level = 0;
    int32_t apply_total_count = 0;
    int32_t apply_sum_amount = 0;
    int32_t registed_days = 0;
    int32_t total_worth = 0;
    std::string created_at;
    std::string updated_at;
};
template <class V>
void Fields(Record& r, V& v) {
    v("id", r.id);
    v("user_id", r.user_id);
    v("idfa", r.idfa);
    v("cash_type", r.cash_type);
    v("payment_phone", r.payment_phone);
    v("payment_email", r.payment_email);
    v("in_amount", r.in_amount);
    v("out_amount", r.out_amount);
    v("is_all_in", r.is_all_in);
    v("payment_info", r.payment_info);
    v("status", r.status);
    v("risk_level", r.risk_level);
    v("apply_total_count", r.apply_total_count);
    v("apply_sum_amount", r.apply_sum_amount);
    v("registed_days", r.registed_days);
    v("total_worth", r.total_worth);
    v("created_at", r.created_at);
    v("updated_at", r.updated_at);
}

struct RecordResult {
    std::string info;
    int32_t status = 0;
    std::vector<Record> data;
};
template <class V>
void Fields(RecordResult& r, V& v) {
    v("info", r.info);
    v("status", r.status);
    v("data", r.data);
}

// --- Request and other records ------------------------------------------------------

// What the board collected, sent to the server. The integer argument of
// the constructor is not used.
struct PusherReward {
    PusherReward() = default;
    explicit PusherReward(int32_t /*unused*/) {}
    std::vector<TokenCoinNum> tokencoin_nums;
    std::vector<ChipCoinNum> chipcoin_nums;
    int32_t card_num = 0;
    std::vector<FruitNum> fruit_nums;
    void Dispose() {
        tokencoin_nums.clear();
        chipcoin_nums.clear();
        fruit_nums.clear();
    }
};
template <class V>
void Fields(PusherReward& r, V& v) {
    v("tokencoin_nums", r.tokencoin_nums);
    v("chipcoin_nums", r.chipcoin_nums);
    v("card_num", r.card_num);
    v("fruit_nums", r.fruit_nums);
}

struct CountryResult {
    std::string country;
};
template <class V>
void Fields(CountryResult& r, V& v) {
    v("country", r.country);
}

struct IpInfo {
    std::string url;
    std::string ipkey;
    std::vector<std::map<std::string, std::string>> pair;  // maps with "json_key" and "value_key"
};
template <class V>
void Fields(IpInfo& r, V& v) {
    v("url", r.url);
    v("ipkey", r.ipkey);
    v("pair", r.pair);
}

struct S3IpInfo {
    std::vector<std::string> servers;
    std::vector<IpInfo> ipinfos;
};
template <class V>
void Fields(S3IpInfo& r, V& v) {
    v("servers", r.servers);
    v("ipinfos", r.ipinfos);
}

// The built-in cash-out rules, used when the maker backend's list cannot be had:
// cards (3), dollars (2) and tokens (1), in that order.
const std::vector<CashOutRule>& DefaultCashRules();

}  // namespace tumbla
