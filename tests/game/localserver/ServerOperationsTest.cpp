/*
 * Checks the operations of the local game server one by one: login, energy refills, spending,
 * rewards, batches of reward tiers and the JSON form of the answers. A test prepares
 * ShadowServerData, calls ShadowServerManager or the CashServerHelper facade and compares both the
 * answer and the stored state. Most operations answer during the call; a few need one more frame.
 * LatestTime links the calls, since a login works out the time away from the stamp an earlier
 * operation left.
 */
#include <filesystem>
#include <iostream>

#include "ServerTestSupport.h"
#include "game/core/GameClock.h"
#include "game/net/CashServerHelper.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/ServerTimeUtil.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using ShadowServer::ServerUtils;

class ServerOperationsTest : public ServerTest {
protected:
    // Works because the completion runs before ShadowServerManager::Login returns. The record is
    // copied out, since r is a reference that is valid only during the callback.
    LoginResult Login() {
        LoginResult out;
        int calls = 0;
        ShadowServerManager::Login([&](const ResponseData<LoginResult>& r) {
            ++calls;
            EXPECT_EQ(r.code, 0);
            out = *r.data;
        });
        EXPECT_EQ(calls, 1);
        return out;
    }
    // A previous login `secondsAgo` before now, on login day `day`.
    void LoggedInBefore(int64_t secondsAgo, int32_t day) {
        // LoginTime is a count of logins, not a moment; 3 makes the next login an ordinary one,
        // without the first login's batches.
        ShadowServerData::SetLoginTime(3);
        ShadowServerData::SetLoginDay(day);
        // Counted back from Start() and not from the current time, so a negative secondsAgo puts
        // the stamp in the future.
        ShadowServerData::SetLatestTime(Start().AddSeconds(static_cast<double>(-secondsAgo)));
    }
};

TEST_F(ServerOperationsTest, FirstLoginAnswersFullEnergyNoOfflineRewardAndBothBatches) {
    const LoginResult r = Login();
    EXPECT_EQ(r.tokencoin_nums.at(0).num, 40);
    EXPECT_EQ(r.tokencoin_nums.at(0).coins, 1);
    EXPECT_EQ(r.chipcoin_nums.at(0).num, 40);
    // With no earlier login the time away is the largest 32-bit number. It still earns nothing, as
    // energy is already at 40.
    EXPECT_EQ(r.offline_time, 2147483647);
    EXPECT_EQ(r.offline_tokencoin_num, 0);
    EXPECT_EQ(r.reward.chips, 0);
    // The sizes below dereference both optional lists, so a missing one has to end the test here.
    ASSERT_TRUE(r.tokencoin_factor_ids && r.chipcoin_factor_ids);
    EXPECT_EQ(r.tokencoin_factor_ids->size(), 1000u);
    EXPECT_EQ(r.chipcoin_factor_ids->size(), 1000u);
    // The expected value is Unix time: the start and the epoch are both turned from ticks into
    // whole seconds, then subtracted.
    EXPECT_EQ(r.time, Start().Ticks() / TimeSpan::TicksPerSecond - DateTime::UnixEpochTicks / TimeSpan::TicksPerSecond);
    EXPECT_EQ(r.time_offset, 0);
    EXPECT_FALSE(r.version_update);
    EXPECT_FALSE(r.data);
    // These are the refills left for the day, not the ones used; a video refill takes the 30 down
    // to 29.
    EXPECT_EQ(r.ad_times, 30);
    EXPECT_EQ(r.free_times, 10);
    EXPECT_EQ(ShadowServerData::LoginDay(), 1);
    EXPECT_EQ(ShadowServerData::LoginTime(), 1);
    EXPECT_EQ(ShadowServerData::LatestTime(), Start());

    Advance(60);
    const LoginResult again = Login();
    EXPECT_FALSE(again.tokencoin_factor_ids) << "only the first login carries batches";
    EXPECT_EQ(again.offline_time, 60);
    EXPECT_EQ(ShadowServerData::LoginDay(), 1) << "same date";
    EXPECT_EQ(ShadowServerData::LoginTime(), 2);
}

TEST_F(ServerOperationsTest, OfflineEnergyAndDollarRules) {
    // One energy unit is earned per 300 s, up to 40: 1000 s give 3, but from 38 only 2 fit. The
    // offline dollar adds 100 chips, so 1234 becomes 1334. It needs more than one day away, some
    // dollars already held and a balance below the day's limit.
    struct Case {
        const char* what;
        int64_t away;  // seconds; negative = LatestTime after now
        int32_t day, physical, chips;
        int32_t energyAdded, chipsAfter, offlineTime;
        bool dollar;
    } cases[] = {
        {"1,000 s at 38: two units (3 earned, 2 to 40)", 1000, 3, 38, 500, 2, 500, 1000, false},
        {"1,000 s at 30: three units", 1000, 3, 30, 500, 3, 500, 1000, false},
        {"299 s: none", 299, 3, 30, 500, 0, 500, 299, false},
        {"at 40 or more: none", 100000, 3, 45, 0, 0, 0, 100000, false},
        {"two days with 12.34 dollars on day 3", 2 * 86400, 3, 40, 1234, 0, 1334, 2 * 86400, true},
        {"two days with no dollars", 2 * 86400, 3, 40, 0, 0, 0, 2 * 86400, false},
        {"two days at the day's dollar limit", 2 * 86400, 3, 40, 9000, 0, 9000, 2 * 86400, false},
        {"exactly one day: no dollar", 86400, 3, 40, 1234, 0, 1234, 86400, false},
        {"LatestTime in the future counts as 0 s", -5000, 3, 30, 1234, 0, 1234, 0, false},
        {"far future as well", -40 * 86400, 3, 10, 1234, 0, 1234, 0, false},
    };
    for (const auto& c : cases) {
        // Set up again for every row, because the login of the row before has stamped LatestTime
        // and raised the login count.
        LoggedInBefore(c.away, c.day);
        ShadowServerData::SetPhysical(c.physical);
        ShadowServerData::SetCoin(c.chips);
        const LoginResult r = Login();
        EXPECT_EQ(r.offline_tokencoin_num, c.energyAdded) << c.what;
        EXPECT_EQ(ShadowServerData::Physical(), c.physical + c.energyAdded) << c.what;
        EXPECT_EQ(r.tokencoin_nums.at(0).num, c.physical + c.energyAdded) << c.what;
        EXPECT_EQ(r.balance.chips, c.chipsAfter) << c.what;
        // The reward is given in dollars, so it is 1 here while the balance goes up by 100 chips.
        EXPECT_EQ(r.reward.chips, c.dollar ? 1 : 0) << c.what;
        EXPECT_EQ(r.offline_time, c.offlineTime) << c.what;
    }
}

TEST_F(ServerOperationsTest, LoginDayCountsDatesNotLogins) {
    // The start is at noon, so 13 hours back crosses midnight once and day 2 becomes 3, although
    // less than 24 hours have passed.
    LoggedInBefore(13 * 3600, 2);  // 23:00 the day before
    Login();
    EXPECT_EQ(ShadowServerData::LoginDay(), 3);
    Advance(3600);
    Login();
    EXPECT_EQ(ShadowServerData::LoginDay(), 3);
    // One hour later the date was the same; a full day later it is not, which makes day 4. The
    // three logins here bring the count from 3 to 6.
    Advance(86400);
    Login();
    EXPECT_EQ(ShadowServerData::LoginDay(), 4);
    EXPECT_EQ(ShadowServerData::LoginTime(), 6);
}

TEST_F(ServerOperationsTest, RefillsByVideoAndForFree) {
    VideoTokenResult video;
    // The first argument picks the kind of refill: 1 is a video, worth 40 units and one of
    // ad_times, 0 is free, worth 5 units and one of free_times. The other counter stays as it is,
    // and energy goes 40, 80, 85.
    ShadowServerManager::GetTokenCoinBuyVideo(1, [&](const ResponseData<VideoTokenResult>& r) { video = *r.data; });
    EXPECT_EQ(video.tokencoin_nums.at(0).num, 40);
    EXPECT_EQ(video.ad_times, 29);
    EXPECT_EQ(video.free_times, 10);
    EXPECT_EQ(ShadowServerData::Physical(), 80) << "no cap on refills";

    VideoTokenResult free;
    ShadowServerManager::GetTokenCoinBuyVideo(0, [&](const ResponseData<VideoTokenResult>& r) { free = *r.data; });
    EXPECT_EQ(free.tokencoin_nums.at(0).num, 5);
    EXPECT_EQ(free.ad_times, 29);
    EXPECT_EQ(free.free_times, 9);
    EXPECT_EQ(ShadowServerData::Physical(), 85);
}

TEST_F(ServerOperationsTest, CountdownUnitIsGivenEvenAtFullEnergy) {
    ShadowServerData::SetPhysical(39);
    TokenCoinNums got;
    ShadowServerManager::GetTokenCoinBuyCD([&](const ResponseData<TokenCoinNums>& r) { got = *r.data; });
    EXPECT_EQ(got.tokencoin_nums.at(0).num, 1);
    EXPECT_EQ(ShadowServerData::Physical(), 40);
    // Energy is already 40, so nothing is added, yet the answer still names one unit. The num in
    // the answer is therefore no measure of how much the energy rose.
    ShadowServerManager::GetTokenCoinBuyCD([&](const ResponseData<TokenCoinNums>& r) { got = *r.data; });
    EXPECT_EQ(got.tokencoin_nums.at(0).num, 1);
    EXPECT_EQ(ShadowServerData::Physical(), 40);
}

TEST_F(ServerOperationsTest, ConsumeAndPusherRewardAndQueues) {
    TokenCoinNums left;
    TokenCoinNums spend;
    // The second numbers count: 3 + 2 = 5 coins leave 35 of 40. Multiplying each pair, 1 x 3 + 5 x
    // 2 = 13, would leave 27.
    spend.tokencoin_nums = {TokenCoinNum{1, 3}, TokenCoinNum{5, 2}};
    ShadowServerManager::ConsumeTokenCoin(spend, [&](const ResponseData<TokenCoinNums>& r) { left = *r.data; });
    EXPECT_EQ(left.tokencoin_nums.at(0).num, 35);
    ChipCoinNums chips;
    ChipCoinNums spendChips;
    // 50 is more than the 40 held, so the result stops at 0 and does not turn negative.
    spendChips.chipcoin_nums = {ChipCoinNum{1, 50}};
    ShadowServerManager::ConsumeChipCoin(spendChips, [&](const ResponseData<ChipCoinNums>& r) { chips = *r.data; });
    EXPECT_EQ(chips.chipcoin_nums.at(0).num, 0) << "coin energy stays within 0-40";

    // The reward passed below carries none of these three values, yet the answer shows them: the
    // operation takes the balances from the player's store, with 12.34 dollars as 1234 chips.
    UserData::SetToken(777);
    UserData::SetCoin(12.34f);
    UserData::SetAmazonCard(5);
    PusherReward reward(0);
    // Type 99 does not exist, so that entry is dropped without failing the call, and the two
    // fruits of type 3 are still credited.
    reward.fruit_nums = {FruitNum{3, 2}, FruitNum{99, 1}};
    BalanceResult b;
    ShadowServerManager::SendPusherReward(reward, [&](const ResponseData<BalanceResult>& r) { b = *r.data; });
    EXPECT_EQ(b.balance.coins, 777);
    EXPECT_EQ(b.balance.chips, 1234);
    EXPECT_EQ(b.balance.cards, 5);
    ASSERT_EQ(b.balance.fruit_nums.size(), 1u);
    EXPECT_EQ(b.balance.fruit_nums[0].type, 3);
    EXPECT_EQ(b.balance.fruit_nums[0].num, 2);

    TokenChipQueueResult tokens, coins;
    // Queue 1 fills just the token list and queue 2 just the coin list; the other list stays
    // absent.
    ShadowServerManager::GetTokenChipQueue(1, [&](const ResponseData<TokenChipQueueResult>& r) { tokens = *r.data; });
    ShadowServerManager::GetTokenChipQueue(2, [&](const ResponseData<TokenChipQueueResult>& r) { coins = *r.data; });
    EXPECT_TRUE(tokens.tokencoin_factor_ids && !tokens.chipcoin_factor_ids);
    EXPECT_TRUE(!coins.tokencoin_factor_ids && coins.chipcoin_factor_ids);

    // The player's reward queue refills through the installed seam.
    ShadowServerManager::InstallPlayerSeams();
    EXPECT_GE(UserData::GetNextTokenMul(), 0);
    // The refill brings 1000 tiers, and the call above has already taken one.
    EXPECT_EQ(UserData::TokenMulQueue()->size(), 999u);
}

TEST_F(ServerOperationsTest, LatestTimeIsStampedAfterTheCompletionOnExactlyTheListedOperations) {
    // The operations have answers of different types, so each entry wraps its call and passes on a
    // plain completion without arguments. stamps tells whether the operation must renew
    // LatestTime.
    struct Op {
        const char* name;
        bool stamps;
        std::function<void(std::function<void()>)> call;  // runs the completion it is given
    };
    const FBUserInfo fb;
    const std::vector<Op> ops = {
        {"Login", true, [](auto done) { ShadowServerManager::Login([done](auto&) { done(); }); }},
        {"GetTokenCoinBuyCD", true, [](auto done) { ShadowServerManager::GetTokenCoinBuyCD([done](auto&) { done(); }); }},
        {"GetTokenCoinBuyVideo", true,
         [](auto done) { ShadowServerManager::GetTokenCoinBuyVideo(1, [done](auto&) { done(); }); }},
        {"ConsumeTokenCoin", true,
         [](auto done) { ShadowServerManager::ConsumeTokenCoin({}, [done](auto&) { done(); }); }},
        {"ConsumeChipCoin", true, [](auto done) { ShadowServerManager::ConsumeChipCoin({}, [done](auto&) { done(); }); }},
        {"GetSlotsResult", true, [](auto done) { ShadowServerManager::GetSlotsResult([done](auto&) { done(); }); }},
        {"GetRouletteResult", true,
         [](auto done) { ShadowServerManager::GetRouletteResult([done](auto&) { done(); }); }},
        {"SendPusherReward", true,
         [](auto done) { ShadowServerManager::SendPusherReward(PusherReward(0), [done](auto&) { done(); }); }},
        {"GetTokenChipQueue", true,
         [](auto done) { ShadowServerManager::GetTokenChipQueue(1, [done](auto&) { done(); }); }},
        {"BindFacebook", true, [fb](auto done) { ShadowServerManager::BindFacebook(fb, [done](auto&) { done(); }); }},
        {"CheckFacebook", true, [fb](auto done) { ShadowServerManager::CheckFacebook(fb, [done](auto&) { done(); }); }},
        {"GetTokenCoinBuyShake", false,
         [](auto done) { ShadowServerManager::GetTokenCoinBuyShake([done](auto&) { done(); }); }},
        {"TryGetS3", false, [](auto done) { CashServerHelper::TryGetS3([done](bool) { done(); }); }},
        {"SendVerifyCode", false,
         [this](auto done) {
             // This answer comes on a later frame, so the entry ticks once itself; the loop below
             // can then count completions right after the call. The other three deferred
             // operations do the same.
             ShadowServerManager::SendVerifyCode("1", "2", [done](auto&) { done(); });
             Tick();
         }},
        {"CashApply", false,
         [this](auto done) {
             ShadowServerManager::CashApply(1, "p", "e", "n", "c", "z", [done](auto&) { done(); });
             Tick();
         }},
        {"CashRuleList", false,
         [this](auto done) {
             ShadowServerManager::CashRuleList([done](auto&) { done(); });
             Tick();
         }},
        {"GetApplyHistory", false,
         [this](auto done) {
             ShadowServerManager::GetApplyHistory([done](auto&) { done(); });
             Tick();
         }},
    };
    for (const Op& op : ops) {
        // A stamp one hour before the start differs from the current time, so a missing stamp and
        // a wrong one can be told apart.
        const DateTime before = Start().AddHours(-1);
        ShadowServerData::SetLatestTime(before);
        Advance(10);
        const DateTime now = ShadowServer::NetTimeUtil::Now();
        int completions = 0;
        // Looking from inside the completion fixes the order: the callback still sees the earlier
        // stamp, and the new one is written after it returns.
        op.call([&] {
            ++completions;
            EXPECT_EQ(ShadowServerData::LatestTime(), before) << op.name << ": stamped before its completion";
        });
        EXPECT_EQ(completions, 1) << op.name;
        EXPECT_EQ(ShadowServerData::LatestTime(), op.stamps ? now : before) << op.name;
    }

    // The do-nothing operations never call back and leave the time alone.
    int calls = 0;
    // These calls are given completions that must not run, so a caller cannot wait for them. The
    // Tick afterwards would bring out a callback that was merely deferred.
    ShadowServerData::SetLatestTime(Start());
    ShadowServerManager::RecordIP("u", "i", [&](auto&) { ++calls; });
    ShadowServerManager::SaveProgress("p", [&](auto&) { ++calls; });
    ShadowServerManager::BindOneSignal("id", [&](auto&) { ++calls; });
    ShadowServerManager::ChooseFacebookOldRecord(fb, {}, [&](auto&) { ++calls; });
    ShadowServerManager::SendUserComment(5, "c", 1, [&](auto&) { ++calls; });
    ShadowServerManager::CashHistory(0, 10, [&](auto&) { ++calls; });
    ShadowServerManager::CoverAccount("b", "u", [&](auto&) { ++calls; });
    Tick();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ShadowServerData::LatestTime(), Start());
}

TEST_F(ServerOperationsTest, LoginThroughTheFacadeUpdatesThePlayerState) {
    ShadowServerManager::InstallPlayerSeams();
    // Written to the server's copy, so the values can reach UserData only through the login's
    // answer.
    ShadowServerData::SetToken(4321);
    ShadowServerData::SetCoin(1234);
    ShadowServerData::SetAmazonCard(6);
    ShadowServerData::Fruit()->at(2) = 7;
    ShadowServerData::SetLatestTime(Start().AddSeconds(-10));  // no offline dollar
    // The last login lies on the day before, which is what makes the login clear the day's
    // counters set below.
    UserData::TimeInfo()->lastLoginTime = Start().AddDays(-1).Ticks();
    UserData::CounterInfo()->todayWatchADTimes = 5;
    UserData::SetBuyPhysical(3);

    ResponseData<LoginResult> seen;
    // This goes through the facade, which updates UserData from the answer. The direct server call
    // used in the other tests is checked for its answer alone.
    CashServerHelper::Login([&](const ResponseData<LoginResult>& r) {
        seen = r;
        EXPECT_EQ(UserData::Token(), 4321) << "the update runs before the caller's completion";
    });
    ASSERT_EQ(seen.code, 0);
    EXPECT_EQ(ServerTimeUtil::Now(), Start());
    EXPECT_EQ(UserData::CounterInfo()->todayWatchADTimes, 0) << "a new date";
    EXPECT_EQ(UserData::BuyPhysical(), 0);
    EXPECT_EQ(UserData::TimeInfo()->lastLoginTime, Start().Ticks());
    EXPECT_EQ(UserData::TimeInfo()->offerwallWaitTime, Start().Ticks());
    EXPECT_EQ(UserData::AccountInfo()->user_id, 0);
    EXPECT_EQ(UserData::AccountInfo()->authorization, std::string());
    EXPECT_FLOAT_EQ(UserData::Coin(), 12.34f);
    EXPECT_EQ(ShadowServerData::Coin(), 1234) << "the dollars' way back does not lose a chip";
    EXPECT_EQ(UserData::AmazonCard(), 6);
    EXPECT_EQ(UserData::Fruit()->at(2), 7);
    EXPECT_EQ(UserData::PhysicalCount(), 40);
    EXPECT_EQ(UserData::Physical()->at(0), 40);
    // The login count is still 0, so the batches come as on a first login, although LatestTime was
    // set by hand and gives 10 s offline. The queues hold the full 1000 because nothing has been
    // taken yet.
    EXPECT_EQ(UserData::TokenMulQueue()->size(), 1000u);
    EXPECT_EQ(UserData::CoinMulQueue()->size(), 1000u);
    // The token table has seven weights, so a tier is an index from 0 to 6.
    for (int32_t tier : *UserData::TokenMulQueue()) ASSERT_TRUE(tier >= 0 && tier <= 6);
    EXPECT_EQ(UserData::OfflineTime, 10);
    EXPECT_EQ(UserData::OfflineToken, 0) << "already at 40";
    EXPECT_EQ(UserData::OfflineChips, 0);
    EXPECT_TRUE(std::filesystem::exists(ConfigSystem::url())) << "the player file is written at once";
}

TEST_F(ServerOperationsTest, AnswersCarryTheirKeysAndLeaveAbsentMembersOut) {
    ShadowServerData::SetCoin(1234);
    ShadowServerData::SetToken(5600);
    ShadowServerData::Fruit()->at(4) = 2;
    // Makes this a later login, which is why the answer below has no tokencoin_factor_ids.
    LoggedInBefore(1000, 2);
    ShadowServerData::SetPhysical(38);
    ResponseData<LoginResult> login;
    ShadowServerManager::Login([&](const ResponseData<LoginResult>& r) { login = r; });
    const auto j = json_fields::ToJson(login);
    // An unset member is left out of the JSON altogether and not written as null, while a plain
    // zero such as time_offset is written.
    EXPECT_FALSE(j.contains("message"));
    EXPECT_FALSE(j["data"].contains("data"));
    EXPECT_FALSE(j["data"].contains("version_update"));
    EXPECT_FALSE(j["data"].contains("tokencoin_factor_ids"));
    EXPECT_EQ(j["data"]["time_offset"], 0);
    // Fruit types start at 1 and the stored list at 0, so slot 4 appears as type 5. Empty slots
    // are not sent, which makes it the first entry.
    EXPECT_EQ(j["data"]["balance"]["fruit_nums"][0]["type"], 5);
    std::cout << "LoginResult: " << ToJsonText(login) << "\n";

    ResponseData<SlotsResult> slots;
    ShadowServerManager::GetSlotsResult([&](const ResponseData<SlotsResult>& r) { slots = r; });
    const auto s = json_fields::ToJson(slots);
    EXPECT_EQ(s["data"]["type"], 4) << "first scripted slot: a gift card";
    EXPECT_FALSE(s["data"].contains("tokencoin_nums"));
    EXPECT_FALSE(s["data"].contains("chipcoin_nums"));
    // The second scripted slot pays coin energy, so the member missing from the first answer now
    // appears, with 50 units.
    ShadowServerManager::GetSlotsResult([&](const ResponseData<SlotsResult>& r) { slots = r; });
    std::cout << "SlotsResult: " << ToJsonText(slots) << "\n";
    EXPECT_EQ(json_fields::ToJson(slots)["data"]["chipcoin_nums"][0]["num"], 50);

    // And back: an answer read from its text equals the one written.
    ResponseData<LoginResult> back;
    // ASSERT, because comparing a half-read record would say little. Both sides are compared in
    // their JSON form, so an absent member must still be absent after the way back.
    ASSERT_TRUE(json_fields::FromJson(j, back));
    EXPECT_EQ(json_fields::ToJson(back), j);
}

}  // namespace
}  // namespace tumbla::test
