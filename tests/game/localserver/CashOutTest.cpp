/*
 * Runs cash-out requests, verification codes, rule lists and history through the client helpers
 * against a scripted fake backend. A test sets the backend's answer and its ok flag, makes the
 * call, and then looks at the response, the stored balances or the arguments the backend recorded.
 * The fake is shared with ServerBackends, so changing it between calls changes the next answer.
 * Replacing it with null covers the case of no backend at all.
 */
#include "ServerTestSupport.h"
#include "game/net/CashServerErrorCode.h"
#include "game/net/CashServerHelper.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

class CashOutTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ServerBackends::SetMakerBackend(maker);
    }
    // Sends a request with fixed personal fields and returns the response. The callback must have
    // run exactly once by the time CashApply returns, so with the fake backend no Tick is needed.
    ResponseData<BalanceResult> Apply(int32_t id) {
        ResponseData<BalanceResult> out;
        int calls = 0;
        CashServerHelper::CashApply(id, "5550100", "a@b.invalid", "Name", "1234", "wx", [&](const auto& r) {
            ++calls;
            out = r;
        });
        EXPECT_EQ(calls, 1);
        return out;
    }
    std::shared_ptr<FakeMakerBackend> maker = std::make_shared<FakeMakerBackend>();
};

TEST_F(CashOutTest, AcceptedCashOutDeductsByRuleKindNeverBelowZero) {
    maker->answer = R"({"status":1,"info":"ok"})";
    // The rule number modulo 3 picks the balance: 1 tokens, 2 chips, 0 cards. The smaller of
    // threshold and balance is deducted, so 1,200,000 tokens less 1,000,000 leaves 200,000, while
    // 600,000 leaves 0. In C++ -1 % 3 is -1, which matches no kind.
    struct Case {
        const char* what;
        int32_t id, tokens, chips, cards;
        int32_t tokensAfter, chipsAfter, cardsAfter;
    } cases[] = {
        {"1 mod 3 = tokens", 1, 1'200'000, 500, 10, 200'000, 500, 10},
        {"4 mod 3 = tokens", 4, 1'000'000, 500, 10, 0, 500, 10},
        {"2: dollars; a lower backend threshold deducts what is there", 2, 5, 9000, 10, 5, 0, 10},
        {"3 mod 3 = cards; 48 cards of 50", 3, 5, 500, 48, 5, 500, 0},
        {"tokens below the built-in threshold", 1, 600'000, 500, 10, 0, 500, 10},
        {"a negative rule number changes nothing", -1, 5, 500, 10, 5, 500, 10},
    };
    for (const auto& c : cases) {
        // All three balances are set again for each case, because the previous case's deduction
        // stays in the server data.
        ShadowServerData::SetToken(c.tokens);
        ShadowServerData::SetCoin(c.chips);
        ShadowServerData::SetAmazonCard(c.cards);
        const auto r = Apply(c.id);
        EXPECT_EQ(r.code, 0) << c.what;
        ASSERT_TRUE(r.data) << c.what;
        EXPECT_EQ(r.data->balance.coins, c.tokensAfter) << c.what;
        EXPECT_EQ(r.data->balance.chips, c.chipsAfter) << c.what;
        EXPECT_EQ(r.data->balance.cards, c.cardsAfter) << c.what;
        EXPECT_EQ(ShadowServerData::Token(), c.tokensAfter) << c.what;
    }
}

TEST_F(CashOutTest, ApplySendsTheAccountZoneAndTheRuleNumber) {
    UserData::AccountInfo()->withDrawInfo.zoneIndex = 44;
    maker->answer = R"({"status":1})";
    Apply(7);
    ASSERT_EQ(maker->calls.size(), 1u);
    // The order is phone, code, zone, rule number, mail. The zone comes from the account, not from
    // the caller, and the name and the last argument of CashApply are not passed on.
    EXPECT_EQ(maker->calls[0].args, (std::vector<std::string>{"5550100", "1234", "44", "7", "a@b.invalid"}));
}

TEST_F(CashOutTest, RefusedOrFailedCashOutChangesNothing) {
    ShadowServerData::SetToken(1'500'000);
    // A refusal carries the backend's info as its message. An unreadable answer gets the same code
    // as a refusal, while a failed connection gets C_1.
    maker->answer = R"({"status":0,"info":"wrong code"})";
    auto r = Apply(1);
    EXPECT_EQ(r.code, CashServerErrorCode::C_70202);
    EXPECT_EQ(r.message, "wrong code");
    EXPECT_FALSE(r.data);
    maker->answer = "not json";
    EXPECT_EQ(Apply(1).code, CashServerErrorCode::C_70202);
    maker->ok = false;
    maker->answer = "connection refused";
    r = Apply(1);
    EXPECT_EQ(r.code, CashServerErrorCode::C_1);
    // Checked after the three failures, so a deduction in any of them would show here.
    EXPECT_EQ(ShadowServerData::Token(), 1'500'000);
}

TEST_F(CashOutTest, VerifyCodeAcceptedOnlyWithStatusOne) {
    UserData::AccountInfo()->withDrawInfo.zoneIndex = 1;
    // Refusals, unreadable answers and failed connections give the same -1, and the backend's info
    // text is not handed to the caller.
    struct Case {
        bool ok;
        const char* answer;
        int32_t code;
    } cases[] = {{true, R"({"status":1,"info":""})", 0},
                 {true, R"({"status":0,"info":"too often"})", -1},
                 {true, "<html>", -1},
                 {false, "timeout", -1}};
    for (const auto& c : cases) {
        maker->ok = c.ok;
        maker->answer = c.answer;
        ResponseData<std::string> seen;
        CashServerHelper::SendVerifyCode("5550100", [&](const auto& r) { seen = r; });
        EXPECT_EQ(seen.code, c.code) << c.answer;
        EXPECT_FALSE(seen.message) << c.answer;
        EXPECT_FALSE(seen.data) << c.answer;
    }
    EXPECT_EQ(maker->calls.back().args, (std::vector<std::string>{"5550100", "1"}));
}

TEST_F(CashOutTest, RuleListFallsBackToTheBuiltInRules) {
    maker->answer = R"({"status":1,"info":"","data":[{"name":"cash_in_1","num":1,"in_amount":"500000.0000",
        "payment_type":1,"out_amount":"1.0000","currency":"USD"}]})";
    ResponseData<CashOutRules> seen;
    CashServerHelper::CashRuleList([&](const auto& r) { seen = r; });
    ASSERT_TRUE(seen.data);
    ASSERT_EQ(seen.data->items.size(), 1u);
    EXPECT_EQ(seen.data->items[0].in_amount, "500000.0000");

    // A refused list still reports code 0, with three built-in rules in place of the backend's;
    // their order does not follow num, as the first one is number 3.
    maker->answer = R"({"status":0})";
    CashServerHelper::CashRuleList([&](const auto& r) { seen = r; });
    EXPECT_EQ(seen.code, 0);
    ASSERT_EQ(seen.data->items.size(), 3u);
    EXPECT_EQ(seen.data->items[0].num, 3);
    EXPECT_EQ(seen.data->items[2].in_amount, "1000000.0000");
    CashServerHelper::CashRuleList(nullptr);  // nothing to answer
}

TEST_F(CashOutTest, HistoryParsesOrIsEmpty) {
    maker->answer = R"({"status":1,"info":"","data":[{"id":3,"cash_type":1,"status":2,"created_at":"2026-12-01"}]})";
    RecordResult seen;
    ShadowServerManager::GetApplyHistory([&](const RecordResult& r) { seen = r; });
    ASSERT_EQ(seen.data.size(), 1u);
    EXPECT_EQ(seen.data[0].created_at, "2026-12-01");

    // Here data is an object instead of a list. The callback still runs, with an empty result and
    // status 0 although the answer said 1; the row left in seen by the first call must be gone.
    maker->answer = R"({"status":1,"data":{"not":"a list"}})";
    logs.Expect("[GetApplyHistory]");
    ShadowServerManager::GetApplyHistory([&](const RecordResult& r) { seen = r; });
    EXPECT_TRUE(seen.data.empty());
    EXPECT_EQ(seen.status, 0);
    maker->ok = false;
    ShadowServerManager::GetApplyHistory([&](const RecordResult& r) { seen = r; });
    EXPECT_TRUE(seen.data.empty());
}

TEST_F(CashOutTest, WithoutABackendTheAnswerIsAFailureOnTheNextFrame) {
    ServerBackends::SetMakerBackend(nullptr);
    ResponseData<BalanceResult> seen;
    int calls = 0;
    CashServerHelper::CashApply(1, "p", "e", "n", "c", "w", [&](const auto& r) {
        ++calls;
        seen = r;
    });
    // Even a failure known at once is delivered later, so callers can rely on the callback not
    // running inside their own call.
    EXPECT_EQ(calls, 0) << "not inside the call";
    Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.code, -1);
    EXPECT_EQ(seen.message, ServerBackends::UnavailableText);
}

}  // namespace
}  // namespace tumbla::test
