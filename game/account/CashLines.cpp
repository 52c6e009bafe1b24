/*
 * Turns a rule's threshold text and a balance into the texts and yes/no tests for tokens, dollars
 * and cards. Amount reads the text as a number, which the other functions then scale, truncate or
 * format; nothing is kept between calls. Dollars are the special case: the test and the missing
 * sum use the truncated threshold, the shown text the exact one.
 */
#include "game/account/CashLines.h"

#include <cmath>

#include "engine/base/NumberFormat.h"
#include "game/foundation/Log.h"

namespace tumbla::CashLines {
namespace {

constexpr const char* kTag = "CashLines";

// Searches on from the cut, because the rest of the text has moved up to it. `what` must not be
// empty, or the loop would never end.
std::string RemoveAll(std::string text, const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

// The threshold in whole dollars: the integer part of cents x 0.01.
int64_t DollarThresholdWhole(const CashOutRule& rule) {
    return static_cast<int64_t>(std::trunc(Amount(rule.in_amount) * 0.01));
}

}  // namespace

std::string Highlight(const std::string& value) { return "<color=#00D67E>" + value + "</color> / "; }

double Amount(const std::string& text) {
    const std::optional<double> v = NumberFormat::TryParse(text);
    if (!v || !std::isfinite(*v)) {
        Log::E(kTag, "cash rule amount \"{0}\" is no number; read as 0", text);
        return 0.0;
    }
    return *v;
}

int64_t IntegerPart(const std::string& text) {
    const double v = Amount(text);
    // 9.0e18 lies just inside the int64_t range; casting a double beyond that range is undefined,
    // so such values read as 0.
    if (v >= 9.0e18 || v <= -9.0e18) return 0;
    return static_cast<int64_t>(std::trunc(v));
}

std::string GroupedWithoutCents(double value) { return RemoveAll(NumberFormat::Format(value, "N"), ".00"); }

std::string TokenThresholdText(const CashOutRule& rule) { return GroupedWithoutCents(Amount(rule.in_amount)); }

std::string DollarThresholdText(const CashOutRule& rule) {
    return NumberFormat::Format(Amount(rule.in_amount) * 0.01, "");
}

std::string CardThresholdText(const CashOutRule& rule) {
    // Without a "." find gives npos and substr keeps the whole text; "50.0000" becomes "50".
    return rule.in_amount.substr(0, rule.in_amount.find('.'));
}

std::string TokenLine(const CashOutRule& rule, int32_t tokens) {
    return Highlight(std::to_string(tokens)) + TokenThresholdText(rule);
}

std::string DollarLine(const CashOutRule& rule, float dollars) {
    return Highlight(NumberFormat::Format(dollars, "F2")) + DollarThresholdText(rule);
}

std::string CardLine(const CashOutRule& rule, int32_t cards) {
    return Highlight(std::to_string(cards)) + CardThresholdText(rule);
}

bool TokenPasses(const CashOutRule& rule, int32_t tokens) { return Amount(rule.in_amount) <= tokens; }

// With in_amount "10050" DollarThresholdText shows 100.5, yet a balance of 100 passes, and
// MoneyShortText then gives 0.00.
bool DollarPasses(const CashOutRule& rule, float dollars) {
    return static_cast<double>(dollars) >= static_cast<double>(DollarThresholdWhole(rule));
}

bool CardPasses(const CashOutRule& rule, int32_t cards) { return Amount(rule.in_amount) <= cards; }

// Not clamped, so a balance above the threshold gives a negative number. A threshold of 1000000
// with 250000 tokens gives "750,000".
std::string TokenShortText(const CashOutRule& rule, int32_t tokens) {
    return GroupedWithoutCents(Amount(rule.in_amount) - tokens);
}

std::string MoneyShortText(const CashOutRule& rule, float dollars) {
    // Single precision, like the balance itself: 100 - 97.5 shows 2.50.
    const float missing = static_cast<float>(DollarThresholdWhole(rule)) - dollars;
    return NumberFormat::Format(missing, "F2");
}

std::string CardShortText(const CashOutRule& rule, int32_t cards) {
    return NumberFormat::Format(Amount(rule.in_amount) - cards, "");
}

}  // namespace tumbla::CashLines
