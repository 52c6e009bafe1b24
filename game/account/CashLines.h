#pragma once
// The numbers the conversion panel and the short note show and test, from
// a rule and the player's balances. Thresholds are the rule's `in_amount`
// in the balance's own unit: tokens, dollar cents, card points.
//
//   token line      "<color=#00D67E>" + tokens + "</color> / " + "1,000,000"
//   dollar line     "<color=#00D67E>" + "97.50" + "</color> / " + "100"
//   card line       "<color=#00D67E>" + cards + "</color> / " + "50"
//
// A threshold text that is no number reads as 0 (logged).

#include <cstdint>
#include <string>

#include "game/net/ServerRecords.h"

namespace tumbla::CashLines {

// The current value in the balance lines' colour.
std::string Highlight(const std::string& value);

// A decimal text as a number; 0 (logged) when it is none.
double Amount(const std::string& text);
// The integer part of a decimal text ("2.0000" -> 2, "0.99" -> 0).
int64_t IntegerPart(const std::string& text);
// A number in the "N" form without ".00": 1000000 -> "1,000,000", 1.5 -> "1.50".
std::string GroupedWithoutCents(double value);

// Threshold texts of the three lines.
std::string TokenThresholdText(const CashOutRule& rule);
std::string DollarThresholdText(const CashOutRule& rule);  // cents as dollars, plain
std::string CardThresholdText(const CashOutRule& rule);    // the text up to its first "."

// The balance lines.
std::string TokenLine(const CashOutRule& rule, int32_t tokens);
std::string DollarLine(const CashOutRule& rule, float dollars);
std::string CardLine(const CashOutRule& rule, int32_t cards);

// Whether the balance reaches the rule. Dollars are held against the
// integer part of the threshold in dollars.
bool TokenPasses(const CashOutRule& rule, int32_t tokens);
bool DollarPasses(const CashOutRule& rule, float dollars);
bool CardPasses(const CashOutRule& rule, int32_t cards);

// What is still missing, as the short note shows it.
std::string TokenShortText(const CashOutRule& rule, int32_t tokens);   // "N" without ".00"
std::string MoneyShortText(const CashOutRule& rule, float dollars);    // "F2"
std::string CardShortText(const CashOutRule& rule, int32_t cards);     // plain

}  // namespace tumbla::CashLines
