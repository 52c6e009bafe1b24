// The cash rules and the numbers the conversion panel and the short note
// derive from them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/account/CashLines.h"
#include "game/account/CashRuleManager.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Builds a rule whose kind follows from num alone; payment_type 1, USD and the name are fixed
// because no test that uses this helper varies them. Amounts are decimal text, as in the stored
// rules.
CashOutRule Rule(int32_t num, std::string in, std::string out = "1.0000") {
    return {"r" + std::to_string(num), num, std::move(in), 1, std::move(out), "USD"};
}

// The stored rules live in UserData, which is shared by the whole process, so it is reset before
// and after each test. Without that, a list stored by one test would replace the defaults another
// one expects.
class CashRules : public ::testing::Test {
protected:
    CashRules() { UserData::ResetForTests(); }
    ~CashRules() override { UserData::ResetForTests(); }
    test::TempDir dir;
    test::LogCapture log;
};

TEST_F(CashRules, TheBuiltInRulesAreTheThreeDefaultsAsJsonAndAsASuccessAnswer) {
    const auto list = nlohmann::json::parse(CashRuleManager::Json());
    ASSERT_EQ(list.size(), 3u);
    // Both sides are parsed, so key order and spacing do not matter, but types do: the amounts
    // must be strings with four decimals, while num and payment_type must be numbers.
    EXPECT_EQ(list[0], nlohmann::json::parse(R"({"num":3,"payment_type":1,"name":"cash_in_3","in_amount":"50.0000",
        "out_amount":"50.0000","currency":"USD"})"));
    EXPECT_EQ(list[2]["in_amount"], "1000000.0000");
    const auto answer = CashRuleManager::GetCashRules();
    EXPECT_EQ(answer.code, 0);
    ASSERT_TRUE(answer.data);
    EXPECT_EQ(answer.data->items.size(), 3u);
}

TEST_F(CashRules, TheRuleOfAKindIsTheLastOneInListOrderAndNegativeNumbersNameNoKind) {
    const std::vector<CashOutRule> rules = {Rule(1, "10"), Rule(4, "20"), Rule(-2, "30"), Rule(5, "40"), Rule(2, "50")};
    // The kind is num mod 3: 1 and 4 are tokens, 2 and 5 dollars, multiples of 3 cards. A modulo
    // that rounds down would turn -2 into 1, and this lookup would then return -2, which stands
    // after 4.
    EXPECT_EQ(CashRuleManager::FindRule(rules, CashEnum::TOKEN)->num, 4);
    // List position decides, not the larger number: 5 and 2 are both dollars, and 2 comes later.
    EXPECT_EQ(CashRuleManager::FindRule(rules, CashEnum::DOLLAR)->num, 2);
    EXPECT_FALSE(CashRuleManager::FindRule(rules, CashEnum::CARD).has_value());  // -2 mod 3 is no kind
}

TEST_F(CashRules, TheStoredListWinsAndTheDefaultsStandInWhileNoneOrAnUnreadableOneIsStored) {
    EXPECT_EQ(CashRuleManager::GetCashRule(CashEnum::TOKEN)->in_amount, "1000000.0000");
    CashRuleManager::StoreRules({Rule(1, "500.0000"), Rule(7, "600.0000")});
    EXPECT_EQ(CashRuleManager::GetCashRule(CashEnum::TOKEN)->num, 7);
    // A stored list replaces the defaults as a whole. It holds no card rule, and the default card
    // rule is not mixed in.
    EXPECT_FALSE(CashRuleManager::GetCashRule(CashEnum::CARD).has_value());

    // The record has the right type name but its JSON is cut off, so reading fails at the parse
    // and the lookup falls back to default token rule 1 instead of the stored 7.
    auto broken = std::make_shared<OpaqueRecord>();
    broken->typeName = CashRuleManager::kRecordType;
    broken->bytes = "[{\"num\":";
    UserData::SetCashRules(broken);
    log.Expect("cannot be read");
    EXPECT_EQ(CashRuleManager::GetCashRule(CashEnum::TOKEN)->num, 1);
}

TEST_F(CashRules, BalanceLinesShowTheThresholdsInTheirOwnForms) {
    const auto& d = DefaultCashRules();  // cards, dollars, tokens
    // Only the threshold gets thousands separators; the balance is printed as plain digits.
    EXPECT_EQ(CashLines::TokenLine(d[2], 999999), "<color=#00D67E>999999</color> / 1,000,000");
    EXPECT_EQ(CashLines::DollarLine(d[1], 97.5f), "<color=#00D67E>97.50</color> / 100");
    EXPECT_EQ(CashLines::CardLine(d[0], 3), "<color=#00D67E>3</color> / 50");
    // Thresholds that are not whole keep their fraction where the form has one.
    EXPECT_EQ(CashLines::TokenThresholdText(Rule(1, "1500.5")), "1,500.50");
    // Dollar thresholds are stored in cents: 10050 / 100 = 100.5, shown without a trailing zero,
    // unlike the two decimals of a token threshold.
    EXPECT_EQ(CashLines::DollarThresholdText(Rule(2, "10050")), "100.5");
    EXPECT_EQ(CashLines::CardThresholdText(Rule(3, "50")), "50");
}

TEST_F(CashRules, ThresholdChecksAndShortfallsAtTheirEdges) {
    const auto& d = DefaultCashRules();
    EXPECT_FALSE(CashLines::TokenPasses(d[2], 999999));
    // Reaching the threshold exactly is enough; one token less fails and leaves a shortfall of 1.
    EXPECT_TRUE(CashLines::TokenPasses(d[2], 1000000));
    EXPECT_EQ(CashLines::TokenShortText(d[2], 999999), "1");
    EXPECT_EQ(CashLines::TokenShortText(d[2], 0), "1,000,000");
    EXPECT_FALSE(CashLines::DollarPasses(d[1], 99.99f));
    EXPECT_TRUE(CashLines::DollarPasses(d[1], 100.0f));
    EXPECT_EQ(CashLines::MoneyShortText(d[1], 97.5f), "2.50");
    // Dollars are held against the integer part of the threshold: 100.50 asks for 100.
    EXPECT_TRUE(CashLines::DollarPasses(Rule(2, "10050.0000"), 100.0f));
    // 10050 cents are 100.50 dollars, cut to 100, so 99 dollars fall short by 1.00 and not 1.50.
    // The shortfall must use the same cut as the check, or a passing balance could still show an
    // amount missing.
    EXPECT_EQ(CashLines::MoneyShortText(Rule(2, "10050.0000"), 99.0f), "1.00");
    EXPECT_FALSE(CashLines::CardPasses(d[0], 48));
    EXPECT_EQ(CashLines::CardShortText(d[0], 45), "5");
}

TEST_F(CashRules, AmountsReadTheirIntegerPartAndTextThatIsNoNumberReadsAsZero) {
    struct Case {
        const char* text;
        int64_t whole;
    };
    // The fraction is cut toward zero, not rounded: 0.99 gives 0, and -1.5 gives -1 where rounding
    // down would give -2.
    for (const Case& c : {Case{"2.0000", 2}, Case{"0.99", 0}, Case{"100", 100}, Case{"-1.5", -1}})
        EXPECT_EQ(CashLines::IntegerPart(c.text), c.whole) << c.text;
    log.Expect("is no number");
    EXPECT_EQ(CashLines::IntegerPart("two"), 0);
}

}  // namespace
}  // namespace tumbla
