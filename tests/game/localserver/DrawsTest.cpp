/*
 * Checks how the local server picks roulette and slot prizes: from a script in the configuration
 * or from weighted tables. Tests set login day, balances and spin counters in ShadowServerData,
 * then call Spin or Slot and compare the outcome and its payout. The counters decide when the
 * script applies, and the balances decide which variant of a table is used. Random draws are
 * checked by range or by set membership, or made repeatable with a fixed seed. Since this state is
 * static, the order of setters and spins within a test matters.
 */
#include <optional>
#include <set>

#include "engine/settings/Settings.h"

#include "ServerTestSupport.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/localserver/OnlineGameConfigSource.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/localserver/SlotsManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using ShadowServer::CoinManager;
using ShadowServer::RandomHelper;
using ShadowServer::ServerUtils;
using ShadowServer::SlotsManager;
using ShadowServer::SlotsType;
using ShadowServer::TokenManager;

class DrawsTest : public ServerTest {};

// Reads only the first entry and gives 0 when the prize has no tokens, so tests that care about
// the difference also check the optional itself.
int32_t TokensOf(const PrizeResult& r) {
    return r.tokencoin_nums ? r.tokencoin_nums->at(0).num : 0;
}
int32_t CoinsOf(const PrizeResult& r) {
    return r.chipcoin_nums ? r.chipcoin_nums->at(0).num : 0;
}

TEST_F(DrawsTest, WeightedPickBounds) {
    // A draw r runs from 1 to the sum of the weights, and the pick is the first index whose
    // running total reaches r. The two leading weights are 0 and the third is 42, so r = 42 still
    // gives index 2 and r = 43 gives index 3. Anything outside 1 to 1318 gives -1.
    const auto& wheel = SlotsManager::WheelWeightA;
    EXPECT_EQ(RandomHelper::PickIndex(wheel, 1), 2) << "leading zero weights are never picked";
    EXPECT_EQ(RandomHelper::PickIndex(wheel, 42), 2);
    EXPECT_EQ(RandomHelper::PickIndex(wheel, 43), 3);
    EXPECT_EQ(RandomHelper::PickIndex(wheel, 1318), 7) << "r = the sum";
    EXPECT_EQ(RandomHelper::PickIndex(wheel, 0), -1);
    EXPECT_EQ(RandomHelper::PickIndex(wheel, 1319), -1);
    // With a sum of 0 there is nothing to draw, so GetResult must report -1 and not an index.
    const std::array<int32_t, 4> zeros = {0, 0, 0, 0};
    EXPECT_EQ(RandomHelper::GetResult(zeros), -1);
    EXPECT_EQ(RandomHelper::GetResult(std::span<const int32_t>()), -1);
    for (int i = 0; i < 2000; ++i) {
        const int32_t r = RandomHelper::GetResult(wheel);
        ASSERT_GE(r, 2);
        ASSERT_LE(r, 7);
    }
}

TEST_F(DrawsTest, SameSeedSameDraws) {
    RandomHelper::SeedForTests(7);
    const auto a = TokenManager::GetTokenMulti();
    RandomHelper::SeedForTests(7);
    EXPECT_EQ(TokenManager::GetTokenMulti(), a);
    EXPECT_EQ(RandomHelper::GetRandomSeed(), 7);
}

TEST_F(DrawsTest, TheSeedSettingReplaysTheDrawsAndABadOneFallsBackToTheOs) {
    // The whole text must be a number that fits in 32 bits, signed or unsigned. 4294967295 is 2^32
    // - 1 and wraps to -1; one more is refused, as is -2147483649, one below the smallest signed
    // value. Trailing letters and leading blanks are refused too.
    struct Case {
        const char* text;
        std::optional<int32_t> seed;
    } cases[] = {{"", std::nullopt},        {"12345", 12345},          {"-7", -7},
                 {"4294967295", -1},        {"4294967296", std::nullopt}, {"-2147483649", std::nullopt},
                 {"12x", std::nullopt},     {" 5", std::nullopt},      {"0", 0}};
    for (const Case& c : cases) EXPECT_EQ(RandomHelper::ParseSeed(c.text), c.seed) << '"' << c.text << '"';

    RandomHelper::SeedForTests(12345);
    const auto expected = TokenManager::GetTokenMulti();
    // The second run shows that ResetForTests makes the helper read the setting again and start
    // the sequence over; without it the draws would continue from where the first run stopped.
    for (int run = 0; run < 2; ++run) {
        Settings::SetGlobal(Settings::FromText(R"({"server": {"seed": ""}})", R"({"server": {"seed": "12345"}})"));
        RandomHelper::ResetForTests();
        EXPECT_EQ(TokenManager::GetTokenMulti(), expected) << "run " << run;
        EXPECT_EQ(RandomHelper::GetRandomSeed(), 12345);
    }
    Settings::SetGlobal(Settings::FromText(R"({"server": {"seed": "not a number"}})"));
    RandomHelper::ResetForTests();
    // The upper bound is exclusive, so 0 is the only possible value whatever seed was chosen.
    EXPECT_EQ(RandomHelper::Range(0, 1), 0) << "still draws";
    // The settings are global, so the unusable seed would otherwise stay in place for later tests.
    Settings::ResetGlobal();
}

TEST_F(DrawsTest, TierBatchesHoldAThousandIdsInRange) {
    const auto tokens = TokenManager::GetTokenMulti();
    const auto coins = CoinManager::GetCoinMulti();
    ASSERT_EQ(tokens.size(), 1000u);
    ASSERT_EQ(coins.size(), 1000u);
    // Comparing sets checks both directions: no id outside the range appears, and each id turns up
    // at least once in the batch.
    EXPECT_EQ(std::set<int32_t>(tokens.begin(), tokens.end()), (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(std::set<int32_t>(coins.begin(), coins.end()), (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(TokenManager::GetReward(-5).tokencoin_nums.at(0).num, 0);
    EXPECT_EQ(TokenManager::GetReward(12).tokencoin_nums.at(0).coins, 1);
    EXPECT_EQ(CoinManager::GetReward(3).at(0).chips, 1);
}

TEST_F(DrawsTest, TableVariantFollowsLoginDayLimits) {
    // A means neither limit is reached, B chips only, C cards only, D both. Chips must exceed
    // their limit, so 9,400 is still free and 9,401 is not. Cards only have to reach theirs, and
    // cards lying in the scene count: on day 5, 19 + 1 meets the limit of 20 and gives C.
    struct Case {
        int32_t loginDay, chips, cards, inScene;
        char variant;
    } cases[] = {
        // login day 0 (first login not finished) and 5: 9,400 chips, cards 49 / 20
        {0, 9400, 48, 0, 'A'}, {0, 9401, 0, 0, 'B'}, {5, 9400, 19, 0, 'A'}, {5, 9400, 19, 1, 'C'},
        {5, 9401, 20, 0, 'D'},
        // days 1-4: 8,000 / 8,500 / 9,000 / 9,200 chips; 4 / 8 / 12 / 16 cards
        {1, 8000, 3, 0, 'A'}, {1, 8001, 3, 0, 'B'}, {1, 8001, 4, 0, 'D'}, {1, 100, 2, 2, 'C'},
        {2, 8500, 7, 0, 'A'}, {2, 8501, 8, 0, 'D'}, {3, 9001, 10, 0, 'B'}, {3, 9000, 12, 0, 'C'},
        {4, 9200, 15, 0, 'A'}, {4, 9201, 16, 0, 'D'},
        // day 18: card limit 48 (the hard cap of the balance); day 19 and later: 49
        {18, 9400, 47, 0, 'A'}, {18, 9400, 47, 1, 'C'}, {19, 9400, 48, 0, 'A'}, {19, 9400, 48, 1, 'C'},
        {30, 9401, 48, 1, 'D'},
    };
    int weightEvents = 0;
    // Declared after the counter, so it is destroyed before the counter its handler writes to.
    const EventSubscription weights =
        EventCenter::Subscribe(EventID::WEIGHT, [&](const EventPayload&) { ++weightEvents; });
    for (const auto& c : cases) {
        ShadowServerData::SetLoginDay(c.loginDay);
        ShadowServerData::SetCoin(c.chips);
        ShadowServerData::SetAmazonCard(c.cards);
        ShadowServerData::SetAmazonCardInScene(c.inScene);
        // The slots type selects the table family, which is why the recorded weight name starts
        // with GoldenWeight.
        SlotsManager::_slotsType = SlotsType::GOLDEN;
        const bool limited = SlotsManager::GetIsLimited();
        const std::string where = "day " + std::to_string(c.loginDay) + ", chips " + std::to_string(c.chips) +
                                  ", cards " + std::to_string(c.cards) + "+" + std::to_string(c.inScene);
        EXPECT_EQ(SlotsManager::LastVariant(), c.variant) << where;
        // Only the chip limit makes the result limited; variant C, with cards at their limit, is
        // not.
        EXPECT_EQ(limited, c.variant == 'B' || c.variant == 'D') << where;
        EXPECT_EQ(UserData::weight, std::string("GoldenWeight") + c.variant) << where;
    }
    EXPECT_EQ(weightEvents, static_cast<int>(std::size(cases)));
    EXPECT_EQ(ShadowServerData::LoginDay(), 30);
    EXPECT_EQ(ServerUtils::GetCoinLimit(), 9400);
    EXPECT_EQ(ServerUtils::GetAmazonLimit(), 49);
}

TEST_F(DrawsTest, FirstTwoRoulettesBeforeAnyNightPayTokensThenCoins) {
    ShadowServerData::SetCoin(9700);  // limited: the tables hold no Coins10
    const RouletteResult first = Spin();
    EXPECT_EQ(first.rouletteType(), RouletteType::Tokens30);
    EXPECT_EQ(TokensOf(first), 30);
    EXPECT_FALSE(first.chipcoin_nums);
    const RouletteResult second = Spin();
    EXPECT_EQ(second.rouletteType(), RouletteType::Coins10);
    EXPECT_EQ(CoinsOf(second), 10);
    EXPECT_FALSE(second.tokencoin_nums);
    for (int i = 0; i < 50; ++i) {
        const RouletteResult r = Spin();
        ASSERT_GE(r.type, 2);
        ASSERT_NE(r.rouletteType(), RouletteType::Coins10) << "variant B has no coin prize";
    }
    // The two fixed roulettes count as well: 2 + 50.
    EXPECT_EQ(ShadowServerData::RouletteTime(), 52);
}

TEST_F(DrawsTest, DefaultResultDecidesTheFourRoulettesAfterTheFirstNight) {
    for (int i = 0; i < 5; ++i) Spin();
    // Recording the first night at count 5 makes roulettes 6 to 9 take the four scripted values in
    // order.
    ShadowServerData::SetRouletteRecordTime(ShadowServerData::RouletteTime());  // first night at 5
    const RouletteType scripted[] = {RouletteType::NOPrize, RouletteType::Tokens10, RouletteType::Dollar777,
                                     RouletteType::SavedCoins};
    for (RouletteType expected : scripted) EXPECT_EQ(Spin().rouletteType(), expected);
    for (int i = 0; i < 30; ++i) {
        const RouletteResult r = Spin();  // roulette 10 on: the table again (never 0 or 1)
        ASSERT_GE(r.type, 2);
        if (r.rouletteType() == RouletteType::DriftBottle) {
            // The fruit is set only for a drift bottle and must stay 0 for other prizes.
            EXPECT_GE(r.fruit_type, 1);
            EXPECT_LE(r.fruit_type, 37);
        } else {
            EXPECT_EQ(r.fruit_type, 0);
        }
    }
}

TEST_F(DrawsTest, ScriptedValuesThatNameNoOutcomeFallBackToTheTable) {
    UseGameConfig(R"({"ab_test":[],"default_result":[{"name":"r","value":[99,-1]},{"name":"s","value":[]}]})");
    // Setting both counters to 3 puts the next spin at the start of the script without playing the
    // earlier roulettes.
    ShadowServerData::SetRouletteTime(3);
    ShadowServerData::SetRouletteRecordTime(3);
    for (int i = 0; i < 4; ++i) EXPECT_GE(Spin().type, 2) << i;  // 99, -1, then missing values
    for (int i = 0; i < 4; ++i) EXPECT_GE(Slot().type, 1) << i;  // an empty slots list
    EXPECT_TRUE(logs.Contains("is no outcome"));
    EXPECT_TRUE(logs.Contains("has no value"));
}

TEST_F(DrawsTest, BuiltInConfigurationScriptsAGoodStart) {
    ShadowServer::OnlineGameConfigSource::ResetForTests();  // the asset file
    for (int i = 0; i < 2; ++i) Spin();
    // The night is recorded at count 2, so the script starts with the third roulette. The slots
    // below need no such mark: their script applies from the first counted spin.
    ShadowServerData::SetRouletteRecordTime(2);
    const RouletteType roulettes[] = {RouletteType::Tokens30, RouletteType::DriftBottle, RouletteType::Coins10,
                                      RouletteType::FreeTime};
    for (RouletteType expected : roulettes) EXPECT_EQ(Spin().rouletteType(), expected);
    const SlotsRewardType slots[] = {SlotsRewardType::Tokens150, SlotsRewardType::Coins100,
                                     SlotsRewardType::Golden777, SlotsRewardType::Purple777};
    for (SlotsRewardType expected : slots) {
        const SlotsResult r = Slot();
        EXPECT_EQ(r.slotsType(), expected);
        EXPECT_TRUE(r.tokencoin_nums || r.chipcoin_nums) << "every scripted slot pays";
    }
}

TEST_F(DrawsTest, SlotsTakeTheScriptThenTheTableAndAGrantedSpinPaysSeventyFive) {
    bool give = true;
    // std::exchange returns true once and leaves false behind, so exactly one spin is granted.
    SlotsManager::SetTakeGiveTime([&give] { return std::exchange(give, false); });
    const SlotsResult granted = Slot();
    // The outcome shows as Tokens150 but pays 75. The grant is taken before the script and leaves
    // the counter at 0, so the next spin still gets the first scripted value.
    EXPECT_EQ(granted.slotsType(), SlotsRewardType::Tokens150);
    EXPECT_EQ(TokensOf(granted), 75);
    EXPECT_EQ(ShadowServerData::SlotsTime(), 0) << "a granted spin is not counted";

    const SlotsRewardType scripted[] = {SlotsRewardType::AmazonCard, SlotsRewardType::Coins100,
                                        SlotsRewardType::Green777, SlotsRewardType::NONE};
    for (SlotsRewardType expected : scripted) EXPECT_EQ(Slot().slotsType(), expected);
    for (int i = 0; i < 40; ++i) EXPECT_NE(Slot().slotsType(), SlotsRewardType::Green777) << "weight 0";
    // Four scripted spins plus 40 from the table, without the granted one.
    EXPECT_EQ(ShadowServerData::SlotsTime(), 44);
}

TEST_F(DrawsTest, GoldenAndPurplePayTokensWhenLimitedAndCoinsOtherwise) {
    // The slots script alternates 1 for Golden777 and 5 for the purple prize, so the four Slot
    // calls below must stay in this order.
    UseGameConfig(R"({"ab_test":[],"default_result":[{"name":"r","value":[0,0,0,0]},
        {"name":"s","value":[1,5,1,5]}]})");
    ShadowServerData::SetLoginDay(3);
    ShadowServerData::SetAmazonCard(10);
    ShadowServerData::SetAmazonCardInScene(0);

    ShadowServerData::SetCoin(9001);  // over day 3's 9,000 with 10 cards of 12: variant B
    const SlotsResult golden = Slot();
    EXPECT_EQ(SlotsManager::LastVariant(), 'B');
    EXPECT_EQ(golden.slotsType(), SlotsRewardType::Golden777);
    ASSERT_TRUE(golden.tokencoin_nums);
    EXPECT_FALSE(golden.chipcoin_nums);
    // The golden amount is itself drawn, so only membership in the four possible amounts can be
    // checked; the purple prize pays a fixed 100.
    EXPECT_TRUE(std::set<int32_t>({144, 90, 180, 214}).count(TokensOf(golden)));
    const SlotsResult purple = Slot();
    EXPECT_EQ(TokensOf(purple), 100);
    EXPECT_FALSE(purple.chipcoin_nums);

    // One chip less switches the payout: 9,001 paid tokens, 9,000 pays coins, with the cards
    // unchanged.
    ShadowServerData::SetCoin(9000);  // at the limit: not limited, coins
    const SlotsResult golden2 = Slot();
    ASSERT_TRUE(golden2.chipcoin_nums);
    EXPECT_FALSE(golden2.tokencoin_nums);
    EXPECT_TRUE(std::set<int32_t>({112, 60, 102, 72}).count(CoinsOf(golden2)));
    EXPECT_EQ(CoinsOf(Slot()), 100);
}

}  // namespace
}  // namespace tumbla::test
