#pragma once
// The cash-out rules as the player side reads them: the built-in default
// rules (kept with the local server's records, which answers with them when
// the maker backend's list cannot be had) and the look-up of the rule of a
// kind in the stored list (UserData.CashRules).
//
// The stored list is an opaque player record of type "CashOutRule" whose
// bytes are the JSON list of rules. While none is stored (before the first
// rule fetch) the look-up reads the built-in rules, so the conversion panel
// always has thresholds to show.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

// The kind of a rule: its `num` mod 3.
enum class CashEnum : int32_t { CARD = 0, TOKEN = 1, DOLLAR = 2 };

class CashRuleManager {
public:
    static constexpr const char* kRecordType = "CashOutRule";

    // The built-in rules as JSON text: a list of objects with "num",
    // "payment_type", "name", "in_amount", "out_amount" and "currency".
    static const std::string& Json();
    // A success answer (code 0) holding the built-in rules.
    static ResponseData<CashOutRules> GetCashRules();
    // The last rule in list order whose num mod 3 is `kind`; nothing when
    // the list has none.
    static std::optional<CashOutRule> GetCashRule(CashEnum kind);
    // The same over a given list.
    static std::optional<CashOutRule> FindRule(const std::vector<CashOutRule>& rules, CashEnum kind);

    // The stored list; the built-in rules while nothing (or nothing
    // readable, logged) is stored.
    static std::vector<CashOutRule> StoredRules();
    // Stores `rules` as the player's list (the login's rule fetch calls it).
    static void StoreRules(const std::vector<CashOutRule>& rules);
};

}  // namespace tumbla
