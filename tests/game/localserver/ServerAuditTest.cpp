// The server's audit: every mirrored balance write is checked against the
// server's copy, and every weighted draw and awarded prize is counted.

#include "ServerTestSupport.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/ServerAudit.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/localserver/SlotsManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using ShadowServer::ServerAudit;

// Installing the player seams ties writes to UserData to the server's copy of the balances.
// Without them the audit would have no mirrored writes to check.
class ServerAuditTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ShadowServerManager::InstallPlayerSeams();
    }
    static nlohmann::json Audit() { return ServerAudit::Dump()["audit"]; }
};

TEST_F(ServerAuditTest, CreditsThroughThePlayerStoreKeepBothBalancesEqualAndAreCounted) {
    UserData::AddToken(0);  // the first write only sets the starting point
    UserData::AddToken(5);
    // 1.05 dollars count as 105 chips. As a float, 1.05 lies slightly below its decimal value, so
    // cutting off the product with 100 instead of rounding it could give 104.
    UserData::AddCoin(1.05f);
    UserData::AddAmazonCard(1);
    UserData::AddToken(-2);
    const nlohmann::json a = Audit();
    EXPECT_EQ(a["mismatches"], 0);
    EXPECT_EQ(a["negatives"], 0);
    EXPECT_EQ(a["capBreaches"], 0);
    EXPECT_EQ(a["credits"], 3) << "a spend is no credit";
    EXPECT_EQ(a["creditedTokens"], 5);
    EXPECT_EQ(a["creditedChips"], 105);
    EXPECT_EQ(a["creditedCards"], 1);
}

TEST_F(ServerAuditTest, ABalanceChangedOnOneSideOnlyIsCaughtAtTheNextWrite) {
    UserData::AddToken(10);
    // The change falls between two player writes, so the audit sees it at the second one: 10 + 1
    // tokens on both sides, but 0 cards against 3. The triples below start with tokens and end
    // with cards.
    ShadowServerData::SetAmazonCard(3);  // the server's copy moves behind the player's back
    UserData::AddToken(1);
    const nlohmann::json a = Audit();
    EXPECT_EQ(a["mismatches"], 1);
    ASSERT_EQ(a["violations"].size(), 1u);
    EXPECT_EQ(a["violations"][0]["check"], "equal");
    EXPECT_EQ(a["violations"][0]["player"], (nlohmann::json{11, 0, 0}));
    EXPECT_EQ(a["violations"][0]["server"], (nlohmann::json{11, 0, 3}));
}

TEST_F(ServerAuditTest, ANegativeBalanceIsCaught) {
    // The write is mirrored, so both sides hold -1: they agree, and the sign check alone reports
    // it.
    UserData::SetToken(-1);
    EXPECT_EQ(Audit()["negatives"], 1);
    EXPECT_EQ(Audit()["mismatches"], 0);
}

TEST_F(ServerAuditTest, DrawsAreCountedUnderTheirTablesNameWithTheirWeights) {
    (void)ShadowServer::TokenManager::GetTokenMulti();
    ShadowServer::SlotsManager::GetGoldenResult();
    const nlohmann::json draws = ServerAudit::Dump()["draws"];
    ASSERT_TRUE(draws.contains("TokenMulti"));
    EXPECT_EQ(draws["TokenMulti"]["weights"], (nlohmann::json{4565, 500, 1000, 2400, 1000, 500, 35}));
    // A single GetTokenMulti call makes a whole batch of 1000 draws, and the counts must add up to
    // that.
    int64_t sum = 0;
    for (const auto& c : draws["TokenMulti"]["counts"]) sum += c.get<int64_t>();
    EXPECT_EQ(sum, 1000);
    ASSERT_TRUE(draws.contains("GoldenWeightA"));
    EXPECT_EQ(draws["GoldenWeightA"]["counts"][0], 0) << "outcome 0 weighs nothing in variant A";
}

TEST_F(ServerAuditTest, PrizesAreCountedBySource) {
    // Energy starts well below 40 so that both refills have room to add their unit; at 40 nothing
    // would be added.
    ShadowServerData::SetPhysical(10);
    ShadowServerManager::GetTokenCoinBuyCD(nullptr);
    ShadowServerManager::GetTokenCoinBuyCD(nullptr);
    ShadowServerManager::GetRouletteResult(nullptr);  // the first wheel pays 30 tokens
    const nlohmann::json prizes = ServerAudit::Dump()["prizes"];
    EXPECT_EQ(prizes["timeRefill"]["answers"], 2);
    EXPECT_EQ(prizes["timeRefill"]["energy"], 2);
    EXPECT_EQ(prizes["roulette"]["tokens"], 30);
}

}  // namespace
}  // namespace tumbla::test
