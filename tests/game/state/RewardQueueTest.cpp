// The player's reward queues refilled by the real local server: thresholds,
// the 1-based ids it answers, and which table each queue draws from.
#include <gtest/gtest.h>

#include <algorithm>

#include "StateTestSupport.h"
#include "engine/base/DateTime.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using ShadowServer::NetTimeUtil;
using ShadowServer::RandomHelper;

class RewardQueueTest : public test::StateTest {
protected:
    void SetUp() override {
        test::StateTest::SetUp();
        ResetServer();
        RandomHelper::SeedForTests(20261224);
        NetTimeUtil::SetNetTimeForTests(DateTime(2026, 12, 24, 9, 0, 0, 0, DateTimeKind::Local));
        ShadowServerManager::InstallPlayerSeams();
    }
    void TearDown() override {
        ResetServer();
        test::StateTest::TearDown();
    }
    static void ResetServer() {
        ShadowServerData::ResetForTests();
        NetTimeUtil::ResetForTests();
        RandomHelper::ResetForTests();
    }

    // Whether every element of `q` from `from` on lies in [lo, hi].
    static bool AllWithin(const std::deque<int32_t>& q, size_t from, int32_t lo, int32_t hi) {
        return std::all_of(q.begin() + static_cast<std::ptrdiff_t>(from), q.end(),
                           [&](int32_t v) { return v >= lo && v <= hi; });
    }
};

constexpr int32_t kOld = 42;  // marks what was queued before the read
constexpr size_t kBatch = ShadowServer::TokenManager::BatchSize;

TEST_F(RewardQueueTest, GetNextTokenMulAsksTheLocalServerOnlyAtItsThresholds) {
    struct Case {
        size_t queued;
        bool refills;
    } cases[] = {{0, true},   {1, false},   {9, false},   {10, true},  {11, false},
                 {99, false}, {100, true},  {101, false}, {200, true}, {201, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued);
        const IntQueue q = UserData::TokenMulQueue();
        q->assign(c.queued, kOld);
        const int32_t served = UserData::GetNextTokenMul();
        ASSERT_EQ(q->size(), c.queued + (c.refills ? kBatch : 0) - 1);
        if (c.queued > 0) {
            // The batch goes behind what was there; the oldest is served first.
            EXPECT_EQ(served, kOld);
            EXPECT_EQ(std::count(q->begin(), q->end(), kOld), static_cast<std::ptrdiff_t>(c.queued - 1));
        } else {
            // An empty queue is refilled and served in the same read.
            EXPECT_GE(served, 0);
            EXPECT_LE(served, 6);
        }
        // The server answers ids 1-7; the queue holds tiers 0-6.
        if (c.refills) {
            EXPECT_TRUE(AllWithin(*q, c.queued == 0 ? 0 : c.queued - 1, 0, 6));
        }
    }
}

TEST_F(RewardQueueTest, EachQueueDrawsFromItsOwnTable) {
    UserData::TokenMulQueue()->clear();
    UserData::CoinMulQueue()->clear();
    (void)UserData::GetNextTokenMul();
    (void)UserData::GetNextCoinMul();
    const auto tokens = *UserData::TokenMulQueue();
    const auto coins = *UserData::CoinMulQueue();
    ASSERT_EQ(tokens.size(), kBatch - 1);
    ASSERT_EQ(coins.size(), kBatch - 1);
    // The coin table weighs only its first three tiers; the token table reaches tier 6.
    EXPECT_TRUE(AllWithin(coins, 0, 0, 2));
    EXPECT_GT(*std::max_element(tokens.begin(), tokens.end()), 2);
    // A full queue is served without asking again.
    UserData::CoinMulQueue()->push_back(kOld);
    for (int i = 0; i < 5; ++i) (void)UserData::GetNextCoinMul();
    EXPECT_EQ(UserData::CoinMulQueue()->size(), kBatch - 5);
}

}  // namespace
}  // namespace tumbla
