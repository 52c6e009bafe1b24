/*
 * Checks that the odds shown to the player are the ones the draws use. ServerOdds::Now reads the
 * current login day, balances and spin counters, so the tests set those in ShadowServerData first
 * and then compare its answer with the weight tables, or with the result of the next spin. A fixed
 * result appears as one outcome with chance 1. The last test makes sure that looking at the odds
 * leaves counters and events alone.
 */
#include "game/localserver/ServerOdds.h"

#include <gtest/gtest.h>

#include <numeric>
#include <span>

#include "ServerTestSupport.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/localserver/SlotsManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using ShadowServer::OddsTable;
using ShadowServer::ServerOdds;
using ShadowServer::SlotsManager;
using ShadowServer::SlotsType;

class ServerOddsTest : public ServerTest {};

// Every outcome with a weight above 0 is listed with weight / sum, and nothing else.
void ExpectTable(const OddsTable& odds, std::span<const int32_t> weights, const std::string& where) {
    ASSERT_FALSE(odds.fixed) << where;
    // The start value 0.0 makes the sum a double, so the division below is not a whole-number one.
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    size_t listed = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] == 0) continue;
        ASSERT_LT(listed, odds.outcomes.size()) << where << ": outcome " << i << " missing";
        const auto& o = odds.outcomes[listed++];
        EXPECT_EQ(o.outcome, static_cast<int32_t>(i)) << where;
        EXPECT_EQ(o.weight, weights[i]) << where;
        EXPECT_DOUBLE_EQ(o.chance, weights[i] / sum) << where;
    }
    EXPECT_EQ(listed, odds.outcomes.size()) << where << ": an outcome of weight 0 is listed";
}

TEST_F(ServerOddsTest, EachVariantShowsItsOwnTablesAndLimits) {
    // The rows sit on the edges of the limits. On day 3, 9000 chips are still within the limit and
    // 9001 are over it, while 12 cards already reach theirs: chips over gives B, cards reached
    // gives C, both give D. On day 0 the limits are 9400 and 49, so 9400 chips with 48 cards
    // remain A.
    struct Case {
        int32_t loginDay, chips, cards;
        char variant;
    } cases[] = {{3, 9000, 11, 'A'}, {3, 9001, 11, 'B'}, {3, 9000, 12, 'C'}, {3, 9001, 12, 'D'}, {0, 9400, 48, 'A'}};
    ShadowServerData::SetRouletteTime(10);  // past the fixed first results
    ShadowServerData::SetSlotsTime(10);
    for (const auto& c : cases) {
        ShadowServerData::SetLoginDay(c.loginDay);
        ShadowServerData::SetCoin(c.chips);
        ShadowServerData::SetAmazonCard(c.cards);
        const ServerOdds odds = ServerOdds::Now();
        const std::string where = std::string("variant ") + c.variant;
        EXPECT_EQ(odds.variant, c.variant);
        // Being limited depends on the chips alone; C, with its cards at the limit, is not
        // limited.
        EXPECT_EQ(odds.limited, c.variant == 'B' || c.variant == 'D') << where;
        EXPECT_EQ(odds.coinLimit, c.loginDay == 3 ? 9000 : 9400) << where;
        EXPECT_EQ(odds.cardLimit, c.loginDay == 3 ? 12 : 49) << where;
        EXPECT_EQ(odds.wheel.name, std::string("WheelWeight") + c.variant);
        ExpectTable(odds.wheel, SlotsManager::TableOf(SlotsType::ROULETTE, c.variant), where + " wheel");
        ExpectTable(odds.slots, SlotsManager::TableOf(SlotsType::SLOTS, c.variant), where + " slots");
        ExpectTable(odds.golden, SlotsManager::TableOf(SlotsType::GOLDEN, c.variant), where + " golden");
        ExpectTable(odds.purple, SlotsManager::TableOf(SlotsType::PURPLE, c.variant), where + " purple");
    }
    // The limited variants pay the golden and purple prizes in tokens only.
    ShadowServerData::SetLoginDay(3);
    // Chips over the limit with no cards select variant B.
    ShadowServerData::SetCoin(9001);
    ShadowServerData::SetAmazonCard(0);
    const ServerOdds limited = ServerOdds::Now();
    for (const auto& o : limited.golden.outcomes) EXPECT_GT(o.tokens, 0) << o.outcome;
    for (const auto& o : limited.golden.outcomes) EXPECT_EQ(o.chips, 0) << o.outcome;
    ASSERT_EQ(limited.purple.outcomes.size(), 1u);
    EXPECT_EQ(limited.purple.outcomes[0].tokens, 100);

    const ServerOdds odds = ServerOdds::Now();
    ExpectTable(odds.tokenTiers, ShadowServer::TokenManager::WeightMulti, "token tiers");
    ExpectTable(odds.coinTiers, ShadowServer::CoinManager::WeightMulti, "coin tiers");
    // The token weights add up to 10000, so the first one, 4565, gives 0.4565.
    EXPECT_DOUBLE_EQ(odds.tokenTiers.outcomes[0].chance, 0.4565);
}

TEST_F(ServerOddsTest, FixedNextResultsAreTheOnesTheDrawsThenGive) {
    // Before any night: the first roulette is 30 tokens, the second 10 coins;
    // the first four slot spins follow the configuration (4, 3, 0, 6).
    for (int i = 0; i < 2; ++i) {
        // The odds are read before the spin, because a spin moves the counter on and with it the
        // next fixed result.
        const ServerOdds odds = ServerOdds::Now();
        ASSERT_TRUE(odds.wheel.fixed);
        ASSERT_EQ(odds.wheel.outcomes.size(), 1u);
        EXPECT_DOUBLE_EQ(odds.wheel.outcomes[0].chance, 1.0);
        EXPECT_EQ(Spin().type, odds.wheel.outcomes[0].outcome) << "roulette " << i + 1;
    }
    EXPECT_FALSE(ServerOdds::Now().wheel.fixed) << "roulette 3 draws from the table";
    for (int i = 0; i < 4; ++i) {
        const ServerOdds odds = ServerOdds::Now();
        ASSERT_TRUE(odds.slots.fixed) << "slot " << i + 1;
        EXPECT_EQ(Slot().type, odds.slots.outcomes[0].outcome) << "slot " << i + 1;
    }
    EXPECT_FALSE(ServerOdds::Now().slots.fixed) << "slot 5 draws from the table";

    // The first night at roulette 5: roulettes 6-9 are scripted (7, 4, 0, 1).
    for (int i = 0; i < 3; ++i) Spin();
    // Two fixed and three drawn spins make the count 5 here. Recording it as the first night's
    // count starts the script with the next spin.
    ShadowServerData::SetRouletteRecordTime(ShadowServerData::RouletteTime());
    for (int i = 0; i < 4; ++i) {
        const ServerOdds odds = ServerOdds::Now();
        ASSERT_TRUE(odds.wheel.fixed) << "roulette " << 6 + i;
        EXPECT_EQ(Spin().type, odds.wheel.outcomes[0].outcome) << "roulette " << 6 + i;
    }
    EXPECT_FALSE(ServerOdds::Now().wheel.fixed) << "roulette 10 draws from the table";
}

TEST_F(ServerOddsTest, ReadingTheOddsDrawsNothingAndChangesNothing) {
    // With these counters the wheel is past its fixed results and draws from the table, while the
    // third slot spin is still fixed, so both ways of building the odds are covered.
    ShadowServerData::SetRouletteTime(4);
    ShadowServerData::SetSlotsTime(2);
    // A marker text, so that a write to the field during Now would show.
    UserData::weight = "before";
    int weightEvents = 0;
    const EventSubscription weights =
        EventCenter::Subscribe(EventID::WEIGHT, [&](const EventPayload&) { ++weightEvents; });
    for (int i = 0; i < 3; ++i) ServerOdds::Now();
    EXPECT_EQ(ShadowServerData::RouletteTime(), 4);
    EXPECT_EQ(ShadowServerData::SlotsTime(), 2);
    EXPECT_EQ(UserData::weight, "before");
    EXPECT_EQ(weightEvents, 0);
}

}  // namespace
}  // namespace tumbla::test
