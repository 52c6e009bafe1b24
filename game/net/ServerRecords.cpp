/*
 * Builds the fallback cash-out table once, on the first call, and hands callers the same read-only
 * list.
 */
#include "game/net/ServerRecords.h"

namespace tumbla {

const std::vector<CashOutRule>& DefaultCashRules() {
    static const std::vector<CashOutRule> rules = {
        {"cash_in_3", 3, "50.0000", 1, "50.0000", "USD"},
        {"cash_in_2", 2, "10000.0000", 1, "100.0000", "USD"},
        {"cash_in_1", 1, "1000000.0000", 1, "2.0000", "USD"},
    };
    return rules;
}

}  // namespace tumbla
