/*
 * Gives the game its server operations and sends them down one of two routes. One group goes to
 * the local server, some of them with the account's zone added; the other is posted as JSON to the
 * remote backend, whose reply text is parsed into a typed response before the caller's action sees
 * it. Login takes the local route and also copies a successful result into the user state before
 * the action runs.
 */
#include "game/net/CashServerHelper.h"

#include "game/core/GameClock.h"
#include "game/net/ServerBackends.h"
#include "game/localserver/ServerTimeUtil.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/TimeDownUitl.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

// Posts the body and turns the reply into a ResponseData<T> whether or not the request succeeded:
// ok goes to the parser with the text, so the action hears about failures too. The callback keeps
// path as a bare pointer, so it must outlive the reply, as a string literal does.
template <class T>
void PostRemote(const char* path, nlohmann::ordered_json body, ServerAction<T> action) {
    ServerBackends::Remote().Post(path, body, [action, path](bool ok, const std::string& text) {
        const ResponseData<T> r = CashServerHelper::ParseEnvelope<T>(CashServerHelper::URL() + path, ok, text);
        if (action) action(r);
    });
}

// Read afresh for each request, as decimal text: a zoneIndex of 3 gives "3".
std::string ZoneOfAccount() {
    return std::to_string(UserData::AccountInfo()->withDrawInfo.zoneIndex);
}

}  // namespace

void CashServerHelper::TryGetS3(std::function<void(bool)> call) {
    // Answers during the call itself, so the caller must be ready for its callback before this
    // returns.
    if (call) call(true);
}

void CashServerHelper::Login(ServerAction<LoginResult> action) {
    ShadowServerManager::Login([action](const ResponseData<LoginResult>& r) {
        // The state is updated first so that the action can already read the new balances from it.
        // A non-zero code or missing data leaves the state alone, and the action still receives
        // the response.
        if (r.code == 0 && r.data) PostLoginUpdate(*r.data);
        if (action) action(r);
    });
}

void CashServerHelper::PostLoginUpdate(const LoginResult& result) {
    // Must come first: the day check and the time stamps below use the clock this sets.
    ServerTimeUtil::SetNetTime(result.time, result.time_offset);

    const int64_t now = ServerTimeUtil::Now().Ticks();
    const auto timeInfo = UserData::TimeInfo();
    // A stored 0 means no earlier login, so there is no day to compare. Otherwise only the dates
    // count, not the time passed: logins at 23:59 and 00:01 trigger the refresh, while 00:01 and
    // 23:59 of one date do not.
    if (timeInfo->lastLoginTime != 0 && GameClock::DateOf(timeInfo->lastLoginTime) != GameClock::DateOf(now)) {
        UserData::CounterInfo()->OnNewDayRefresh();
        UserData::SetBuyPhysical(0);
    }
    // Written only after the comparison above, which needs the previous value.
    timeInfo->lastLoginTime = now;
    // Stamped only while it is 0, so later logins keep the first time.
    if (timeInfo->offerwallWaitTime == 0) timeInfo->offerwallWaitTime = now;

    TimeDownUitl::StartTimeDown();

    const auto account = UserData::AccountInfo();
    account->user_id = result.user_id;
    account->authorization = result.authorization;

    // The names cross here: chips become the coin balance in hundredths, so 1250 chips give 12.5,
    // while coins become the token balance unscaled.
    UserData::SetCoin(static_cast<float>(result.balance.chips) * 0.01f);
    UserData::SetToken(result.balance.coins);
    UserData::SetAmazonCard(result.balance.cards);
    UserData::FruitResetAll(result.balance.fruit_nums);

    // The offline amounts are stored apart from the balances set above, not added to them.
    UserData::OfflineToken = result.offline_tokencoin_num;
    UserData::OfflineTime = result.offline_time;
    UserData::OfflineChips = result.reward.chips;

    UserData::PhysicalResetAll(result.tokencoin_nums);

    // Each id is lowered by one and appended in the order received: 1 and 3 are queued as 0 and 2
    // behind what the queue already holds. An absent list leaves the queue as it is.
    if (result.tokencoin_factor_ids) {
        const auto queue = UserData::TokenMulQueue();
        for (int32_t id : *result.tokencoin_factor_ids) queue->push_back(id - 1);
    }
    if (result.chipcoin_factor_ids) {
        const auto queue = UserData::CoinMulQueue();
        for (int32_t id : *result.chipcoin_factor_ids) queue->push_back(id - 1);
    }

    (void)UserData::SaveNow();  // a failure is logged and shown by the checkpoint, and written again at the next save
}

// The local forwards: each hands its arguments unchanged to the local
// server's operation of the same name. Keep them together, one line each.
void CashServerHelper::GetTokenCoinBuyCD(ServerAction<TokenCoinNums> action) {
    ShadowServerManager::GetTokenCoinBuyCD(std::move(action));
}
void CashServerHelper::GetTokenCoinBuyVideo(int32_t type, ServerAction<VideoTokenResult> action) {
    ShadowServerManager::GetTokenCoinBuyVideo(type, std::move(action));
}
void CashServerHelper::GetTokenCoinBuyShake(ServerAction<TokenCoinNums> action) {
    ShadowServerManager::GetTokenCoinBuyShake(std::move(action));
}
void CashServerHelper::ConsumeTokenCoin(const TokenCoinNums& n, ServerAction<TokenCoinNums> action) {
    ShadowServerManager::ConsumeTokenCoin(n, std::move(action));
}
void CashServerHelper::ConsumeChipCoin(const ChipCoinNums& n, ServerAction<ChipCoinNums> action) {
    ShadowServerManager::ConsumeChipCoin(n, std::move(action));
}
void CashServerHelper::GetSlotsResult(ServerAction<SlotsResult> action) {
    ShadowServerManager::GetSlotsResult(std::move(action));
}
void CashServerHelper::GetRouletteResult(ServerAction<RouletteResult> action) {
    ShadowServerManager::GetRouletteResult(std::move(action));
}
void CashServerHelper::SendPusherReward(const PusherReward& reward, ServerAction<BalanceResult> action) {
    ShadowServerManager::SendPusherReward(reward, std::move(action));
}
void CashServerHelper::GetTokenChipQueue(int32_t type, ServerAction<TokenChipQueueResult> action) {
    ShadowServerManager::GetTokenChipQueue(type, std::move(action));
}
void CashServerHelper::RecordIP(const std::string& url, const std::string& info, ServerAction<std::string> action) {
    ShadowServerManager::RecordIP(url, info, std::move(action));
}
void CashServerHelper::BindFacebook(const FBUserInfo& userInfo, ServerAction<std::string> action) {
    ShadowServerManager::BindFacebook(userInfo, std::move(action));
}
void CashServerHelper::CheckFacebook(const FBUserInfo& userInfo, ServerAction<OldRecord> action) {
    ShadowServerManager::CheckFacebook(userInfo, std::move(action));
}
void CashServerHelper::CashRuleList(ServerAction<CashOutRules> action) {
    ShadowServerManager::CashRuleList(std::move(action));
}

// Local with the account's zone added.

void CashServerHelper::SendVerifyCode(const std::string& phone, ServerAction<std::string> action) {
    ShadowServerManager::SendVerifyCode(phone, ZoneOfAccount(), std::move(action));
}
void CashServerHelper::CashApply(int32_t cash_config_id, const std::string& phone, const std::string& email,
                                 const std::string& name, const std::string& code, const std::string& /*wx_open_id*/,
                                 ServerAction<BalanceResult> action) {
    ShadowServerManager::CashApply(cash_config_id, phone, email, name, code, ZoneOfAccount(), std::move(action));
}

void CashServerHelper::SaveProgress(const std::string& progress, ServerAction<std::string> action) {
    // The inner braces are one key and value pair, the outer ones the object. The progress goes in
    // as a string value, so text that is itself JSON is escaped, not nested.
    PostRemote<std::string>(Path::SaveProgress, {{"progress", progress}}, std::move(action));
}
void CashServerHelper::BindOneSignal(const std::string& user_id, ServerAction<std::string> action) {
    PostRemote<std::string>(Path::BindOneSignal, {{"push_id", user_id}}, std::move(action));
}
void CashServerHelper::ChooseFacebookOldRecord(const FBUserInfo& userInfo, const UserInfoRecord& record,
                                               ServerAction<OldRecord> action) {
    nlohmann::ordered_json body;
    // A missing id is sent as an empty string, so the key is present either way.
    body["business_id"] = userInfo.id.value_or("");
    body["user_id"] = record.user_id;
    PostRemote<OldRecord>(Path::ChooseOld, std::move(body), std::move(action));
}
void CashServerHelper::SendUserComment(int32_t rate, const std::string& content, int32_t src_type,
                                       ServerAction<std::string> action) {
    // ordered_json keeps its keys in insertion order, so the order of these assignments is the
    // order of the fields.
    nlohmann::ordered_json body;
    body["rate"] = rate;
    body["content"] = content;
    body["src_type"] = src_type;
    PostRemote<std::string>(Path::ReviewAdd, std::move(body), std::move(action));
}
void CashServerHelper::CashHistory(int32_t page_index, int32_t page_size, ServerAction<CashApplyHistorys> action) {
    nlohmann::ordered_json body;
    body["page_index"] = page_index;
    body["page_size"] = page_size;
    PostRemote<CashApplyHistorys>(Path::CashHistory, std::move(body), std::move(action));
}
// Fills the same two fields and uses the same path as ChooseFacebookOldRecord, for callers that
// hold the bare ids.
void CashServerHelper::CoverAccount(const std::string& business_id, const std::string& user_id,
                                    ServerAction<OldRecord> action) {
    nlohmann::ordered_json body;
    body["business_id"] = business_id;
    body["user_id"] = user_id;
    PostRemote<OldRecord>(Path::ChooseOld, std::move(body), std::move(action));
}
// Changes no stored balance itself: unlike Login, it hands the result to the action without
// applying it first. The same goes for BuyTools.
void CashServerHelper::BuyToken(int32_t chips, ServerAction<BuyTokenResult> action) {
    PostRemote<BuyTokenResult>(Path::BuyToken, {{"chips", chips}}, std::move(action));
}
void CashServerHelper::BuyTools(int32_t chips, ServerAction<BuyToolsResult> action) {
    PostRemote<BuyToolsResult>(Path::BuyTools, {{"chips", chips}}, std::move(action));
}

}  // namespace tumbla
