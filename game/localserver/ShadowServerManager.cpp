// The local operations of the server, answered before they return.
#include "game/localserver/ShadowServerManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "game/foundation/Log.h"
#include "game/localserver/BehaviourUtil.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/OnlineGameConfigSource.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RealtimeClock.h"
#include "game/localserver/RewardManagers.h"
#include "game/net/ServerBackends.h"
#include "game/localserver/ServerAudit.h"
#include "game/localserver/ServerMirror.h"
#include "game/localserver/ServerTimeUtil.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/SlotsManager.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using ShadowServer::CoinManager;
using ShadowServer::NetTimeUtil;
using ShadowServer::ServerAudit;
using ShadowServer::ServerUtils;
using ShadowServer::SlotsManager;
using ShadowServer::TokenManager;

// An operation may be called without a completion. Its answer is then dropped, while the changes
// already made to the store stay.
template <class T>
void Answer(const ServerAction<T>& action, const ResponseData<T>& response) {
    if (action) action(response);
}

// The answer, then LatestTime = now (the operations that count as a request).
template <class T>
void AnswerAndStamp(const ServerAction<T>& action, const ResponseData<T>& response) {
    // The completion runs before the stamp, so code inside it still reads the time of the previous
    // request from LatestTime.
    Answer(action, response);
    ShadowServerData::SetLatestTime(NetTimeUtil::Now());
}

// The tokens and chips a bonus answer carries, for the server's audit.
void RecordPrizeOf(const char* source, const PrizeResult& r) {
    // Either list may be absent, for example when the prize is one the game gives itself; its sum
    // then stays 0 and the prize is still recorded.
    int64_t tokens = 0;
    int64_t chips = 0;
    if (r.tokencoin_nums)
        for (const auto& n : *r.tokencoin_nums) tokens += n.num;
    if (r.chipcoin_nums)
        for (const auto& n : *r.chipcoin_nums) chips += n.num;
    ServerAudit::RecordPrize(source, tokens, chips, 0);
}

}  // namespace

// The hook object comes first because the store saves on its pause and quit events. The time fetch
// comes last and takes onFinish with it, so a return from here does not mean that Login may be
// called yet.
void ShadowServerManager::InitServer(HttpClient& client, std::function<void()> onFinish) {
    ShadowServer::BehaviourUtil::Create();
    ShadowServerData::Init();
    ServerTimeUtil::InstallAsServerTimeSource();
    InstallPlayerSeams();
    ServerAudit::InstallDump();
    NetTimeUtil::FetchNetTime(client, std::move(onFinish));
}

void ShadowServerManager::InstallPlayerSeams() {
    UserData::SetServerMirror(std::make_shared<ShadowServer::ServerMirror>());
    UserData::SetRewardQueueSource(std::make_shared<ShadowServer::ServerRewardQueue>());
}

int32_t ShadowServerManager::PlayerChips() {
    // The player keeps single-precision dollars; truncating v x 100 would lose
    // a chip for about a fifth of all amounts (12.34f x 100 = 1233.99...).
    return static_cast<int32_t>(std::lround(static_cast<double>(UserData::Coin()) * 100.0));
}

// Everything measured from the last request is worked out before LatestTime is stamped at the end.
// The bonuses are written to the store before the answer is built, so the balance and counts in it
// already include them.
void ShadowServerManager::Login(ServerAction<LoginResult> action) {
    LoginResult r;
    // LoginTime is raised at the end of this method, so it is 0 just for the first login. Later
    // logins leave both tier lists empty, and the game gets further batches through
    // GetTokenChipQueue.
    if (ShadowServerData::LoginTime() == 0) {
        r.tokencoin_factor_ids = TokenManager::GetTokenMulti();
        r.chipcoin_factor_ids = CoinManager::GetCoinMulti();
    }

    const DateTime latest = ShadowServerData::LatestTime();
    int32_t a = ServerUtils::GetOfflinePhysicalReward(latest);
    const int32_t physical = ShadowServerData::Physical();
    // Offline energy fills up to PhysicalMax and no further: with 35 stored and 10 earned, 45
    // passes 40, so a becomes 5. A store already above 40, which a video refill can cause, gets
    // nothing but is not cut back.
    if (physical >= ShadowServerData::PhysicalMax) {
        a = 0;
    } else if (physical + a >= ShadowServerData::PhysicalMax) {
        a = ShadowServerData::PhysicalMax - physical;
    }
    ShadowServerData::SetPhysical(physical + a);

    // Asked once and kept, because the store, the audit and the answer must agree on it. The bonus
    // is 100 chips, one dollar, and reward.chips carries it as 1.
    const bool offlineDollar = ServerUtils::HasOfflineCoinReward();
    if (offlineDollar) ShadowServerData::SetCoin(ShadowServerData::Coin() + 100);
    ServerAudit::RecordPrize("offline", 0, offlineDollar ? 100 : 0, a);

    const DateTime now = NetTimeUtil::Now();
    r.balance = ShadowServerData::balance();
    // Whole seconds since the Unix epoch; the integer division drops the fraction, so 1.9 s
    // becomes 1.
    r.time = (now.Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
    r.offline_tokencoin_num = a;
    r.offline_time = ServerUtils::GetOfflineTime(latest);
    r.reward.chips = offlineDollar ? 1 : 0;
    r.tokencoin_nums = {TokenCoinNum{1, ShadowServerData::Physical()}};
    r.chipcoin_nums = {ChipCoinNum{1, ShadowServerData::CoinPhysical()}};
    r.ad_times = ShadowServerData::GetTokenByVideoCount();
    r.free_times = ShadowServerData::GetTokenNoVideoCount();
    r.time_offset = 0;
    Log::D("ShadowServer", "[Login] offline {0} s, energy +{1}, offline dollar {2}", r.offline_time, a,
           r.reward.chips);

    Answer(action, ResponseData<LoginResult>::Success(std::move(r)));

    // This must come before the stamp below. With LatestTime already set to now, the comparison
    // would find the same day at each login and LoginDay would not advance.
    if (!ServerUtils::IsSameDay(ShadowServerData::LatestTime())) {
        ShadowServerData::SetLoginDay(ShadowServerData::LoginDay() + 1);
    }
    ShadowServerData::SetLoginTime(ShadowServerData::LoginTime() + 1);
    ShadowServerData::SetLatestTime(NetTimeUtil::Now());
}

// One energy for a finished wait. The store goes from 39 to 40 but stays as it is at 40 or above,
// while the answer carries the reward for one in both cases.
void ShadowServerManager::GetTokenCoinBuyCD(ServerAction<TokenCoinNums> action) {
    const TokenCoinNums reward = TokenManager::GetReward(1);
    const int32_t physical = ShadowServerData::Physical();
    if (physical + 1 <= ShadowServerData::PhysicalMax) ShadowServerData::SetPhysical(physical + 1);
    ServerAudit::RecordPrize("timeRefill", 0, 0, 1);
    AnswerAndStamp(action, ResponseData<TokenCoinNums>::Success(reward));
}

// Takes one from the counter of the chosen kind, then adds the energy without a cap: 38 plus a
// video refill gives 78. Login adds no offline energy until the store is below PhysicalMax again.
// The counters in the answer are read after the decrement, so a first video reports 29 left of 30.
void ShadowServerManager::GetTokenCoinBuyVideo(int32_t type, ServerAction<VideoTokenResult> action) {
    int32_t n;
    if (type == 1) {
        ShadowServerData::SetGetTokenByVideoCount(ShadowServerData::GetTokenByVideoCount() - 1);
        n = 40;
    } else {
        ShadowServerData::SetGetTokenNoVideoCount(ShadowServerData::GetTokenNoVideoCount() - 1);
        n = 5;
    }
    ShadowServerData::SetPhysical(ShadowServerData::Physical() + n);
    ServerAudit::RecordPrize(type == 1 ? "videoRefill" : "freeRefill", 0, 0, n);
    VideoTokenResult r;
    r.tokencoin_nums = TokenManager::GetReward(n).tokencoin_nums;
    r.ad_times = ShadowServerData::GetTokenByVideoCount();
    r.free_times = ShadowServerData::GetTokenNoVideoCount();
    AnswerAndStamp(action, ResponseData<VideoTokenResult>::Success(std::move(r)));
}

// Answers with a default-built response, changes nothing in the store and does not count as a
// request, so LatestTime keeps its value.
void ShadowServerManager::GetTokenCoinBuyShake(ServerAction<TokenCoinNums> action) {
    Answer(action, ResponseData<TokenCoinNums>{});
}

// The sum is kept in 64 bits so that many or large entries cannot overflow it, and the clamp keeps
// the cast within range. Energy may go below zero here: 3 stored and 5 consumed leaves -2. The
// answer carries what is left, not what was consumed.
void ShadowServerManager::ConsumeTokenCoin(const TokenCoinNums& tokenCoinNums, ServerAction<TokenCoinNums> action) {
    int64_t sum = 0;
    for (const TokenCoinNum& n : tokenCoinNums.tokencoin_nums) sum += n.num;
    const int64_t left = static_cast<int64_t>(ShadowServerData::Physical()) - sum;
    ShadowServerData::SetPhysical(static_cast<int32_t>(
        std::clamp<int64_t>(left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    AnswerAndStamp(action, ResponseData<TokenCoinNums>::Success(TokenManager::GetReward(ShadowServerData::Physical())));
}

// Unlike energy, this count stops at 0: 5 stored and 8 consumed leaves 0. The upper bound matters
// when negative amounts in the request would raise the count above PhysicalMax.
void ShadowServerManager::ConsumeChipCoin(const ChipCoinNums& chipCoinNums, ServerAction<ChipCoinNums> action) {
    int64_t sum = 0;
    for (const ChipCoinNum& n : chipCoinNums.chipcoin_nums) sum += n.num;
    const int64_t left = static_cast<int64_t>(ShadowServerData::CoinPhysical()) - sum;
    ShadowServerData::SetCoinPhysical(static_cast<int32_t>(std::clamp<int64_t>(left, 0, ShadowServerData::PhysicalMax)));
    ChipCoinNums r;
    r.chipcoin_nums = {ChipCoinNum{1, ShadowServerData::CoinPhysical()}};
    AnswerAndStamp(action, ResponseData<ChipCoinNums>::Success(std::move(r)));
}

void ShadowServerManager::GetSlotsResult(ServerAction<SlotsResult> action) {
    SlotsResult result = SlotsManager::GetCrazyResult();
    // Recorded before the result is moved into the answer; after the move its lists could no
    // longer be relied on.
    RecordPrizeOf("slots", result);
    AnswerAndStamp(action, ResponseData<SlotsResult>::Success(std::move(result)));
}

void ShadowServerManager::GetRouletteResult(ServerAction<RouletteResult> action) {
    // GetWheelResult expects the counter to include the current spin. Raised afterwards, the first
    // spin would be seen as spin 0 and miss its fixed prize.
    ShadowServerData::SetRouletteTime(ShadowServerData::RouletteTime() + 1);
    RouletteResult result = SlotsManager::GetWheelResult();
    RecordPrizeOf("roulette", result);
    AnswerAndStamp(action, ResponseData<RouletteResult>::Success(std::move(result)));
}

// Tokens, chips and cards are copied from the player's store, replacing the server's own values.
// The message supplies just the fruit counts, which are added to what the server holds.
void ShadowServerManager::SendPusherReward(const PusherReward& pusherReward, ServerAction<BalanceResult> action) {
    ShadowServerData::SetToken(UserData::Token());
    ShadowServerData::SetCoin(PlayerChips());
    ShadowServerData::SetAmazonCard(UserData::AmazonCard());
    // This array is shared with the store, so the additions below change the stored counts
    // directly and no SetFruit call is needed.
    const IntArray fruit = ShadowServerData::Fruit();
    for (const FruitNum& f : pusherReward.fruit_nums) {
        // Types count from 1 and the array from 0: type 1 is entry 0 and type 38 is entry 37.
        // Types 0 and 39 fall outside and are logged and skipped, and the remaining entries are
        // still applied.
        const int32_t kind = f.type - 1;
        if (kind < 0 || kind >= static_cast<int32_t>(fruit->size())) {
            Log::W("ShadowServer", "[SendPusherReward] no fruit type {0}", f.type);
            continue;
        }
        (*fruit)[static_cast<size_t>(kind)] += f.num;
    }
    BalanceResult r;
    r.balance = ShadowServerData::balance();
    AnswerAndStamp(action, ResponseData<BalanceResult>::Success(std::move(r)));
}

// Fills one of the two tier lists and leaves the other empty, so the caller must read the list
// that matches the type it asked for.
void ShadowServerManager::GetTokenChipQueue(int32_t type, ServerAction<TokenChipQueueResult> action) {
    TokenChipQueueResult r;
    if (type == 1) {
        r.tokencoin_factor_ids = TokenManager::GetTokenMulti();
    } else {
        r.chipcoin_factor_ids = CoinManager::GetCoinMulti();
    }
    AnswerAndStamp(action, ResponseData<TokenChipQueueResult>::Success(std::move(r)));
}

void ShadowServerManager::RecordIP(const std::string&, const std::string&, ServerAction<std::string>) {}

// The user info is not read and no link is stored; the caller gets a success, and the call counts
// as a request.
void ShadowServerManager::BindFacebook(const FBUserInfo&, ServerAction<std::string> action) {
    AnswerAndStamp(action, ResponseData<std::string>::Success(""));
}

void ShadowServerManager::CheckFacebook(const FBUserInfo&, ServerAction<OldRecord> action) {
    AnswerAndStamp(action, ResponseData<OldRecord>::Success(OldRecord{}));
}

// The store is reset before the hook object, since closing it drops the subscriptions it holds
// there. The player-store seams are not removed here.
void ShadowServerManager::ResetForTests() {
    ShadowServer::ServerAudit::ResetForTests();
    ShadowServerData::ResetForTests();
    ShadowServer::BehaviourUtil::ResetForTests();
    ShadowServer::NetTimeUtil::ResetForTests();
    ShadowServer::RealtimeClock::ResetForTests();
    ShadowServer::RandomHelper::ResetForTests();
    ShadowServer::SlotsManager::ResetForTests();
    ShadowServer::OnlineGameConfigSource::ResetForTests();
    ServerTimeUtil::ResetForTests();
    ServerBackends::ResetForTests();
}

}  // namespace tumbla
