/*
 * Supplies the cash-out rules from the player's stored list or from the built-in defaults.
 * StoreRules writes a list as JSON into an opaque record, StoredRules parses it back, and
 * GetCashRule picks one kind from the result through FindRule. Json and GetCashRules ignore the
 * stored list.
 */
#include "game/account/CashRuleManager.h"

#include <memory>

#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"
#include "game/net/JsonFields.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "CashRuleManager";

// StoredRules reads this text back, so the keys must stay the ones json_fields::FromJson expects.
std::string RulesToJson(const std::vector<CashOutRule>& rules) {
    nlohmann::json list = nlohmann::json::array();
    for (const CashOutRule& r : rules) {
        list.push_back({{"num", r.num},
                        {"payment_type", r.payment_type},
                        {"name", r.name},
                        {"in_amount", r.in_amount},
                        {"out_amount", r.out_amount},
                        {"currency", r.currency}});
    }
    return list.dump();
}

}  // namespace

const std::string& CashRuleManager::Json() {
    static const std::string text = RulesToJson(DefaultCashRules());
    return text;
}

ResponseData<CashOutRules> CashRuleManager::GetCashRules() {
    CashOutRules rules;
    rules.items = DefaultCashRules();
    return ResponseData<CashOutRules>::Success(std::move(rules));
}

// Each match overwrites the one before, which is how the last one wins: of the nums 1 and 4, both
// TOKEN, the rule with num 4 is returned.
std::optional<CashOutRule> CashRuleManager::FindRule(const std::vector<CashOutRule>& rules, CashEnum kind) {
    std::optional<CashOutRule> found;
    // Negative numbers give a negative remainder and so name no kind.
    for (const CashOutRule& r : rules)
        if (r.num % 3 == static_cast<int32_t>(kind)) found = r;
    return found;
}

std::optional<CashOutRule> CashRuleManager::GetCashRule(CashEnum kind) {
    return FindRule(StoredRules(), kind);
}

std::vector<CashOutRule> CashRuleManager::StoredRules() {
    std::shared_ptr<OpaqueRecord> stored = UserData::CashRules();
    if (!stored) return DefaultCashRules();
    std::vector<CashOutRule> rules;
    std::string error;
    const auto tree = ParseJsonLimited(stored->bytes, &error);
    // The tree is tested before it is dereferenced, and a list that fails part-way is dropped
    // whole, not returned half filled.
    if (stored->typeName != kRecordType || !tree || !json_fields::FromJson(*tree, rules, &error)) {
        Log::E(kTag, "the stored cash rules cannot be read ({0}); using the built-in rules", error);
        return DefaultCashRules();
    }
    return rules;
}

void CashRuleManager::StoreRules(const std::vector<CashOutRule>& rules) {
    auto record = std::make_shared<OpaqueRecord>();
    // Must be the name StoredRules checks; under another one the list would be passed over for the
    // built-in rules.
    record->typeName = kRecordType;
    record->bytes = RulesToJson(rules);
    UserData::SetCashRules(std::move(record));
}

}  // namespace tumbla
