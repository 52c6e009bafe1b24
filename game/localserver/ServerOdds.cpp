/*
 * Builds a forecast of the next draws from the player's stored state and the weight tables of
 * SlotsManager, TokenManager and CoinManager. ServerOdds::Now picks the variant first, since it
 * selects the wheel, slot, golden and purple tables. For the wheel and the slots it then looks for
 * a result that is already decided, and turns either that or the weight list into an OddsTable. A
 * small prize function fills in the payout of each outcome.
 */
#include "game/localserver/ServerOdds.h"

#include <numeric>
#include <optional>
#include <span>

#include "game/localserver/OnlineGameConfigSource.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/SlotsManager.h"
#include "game/net/RewardTypes.h"

namespace tumbla::ShadowServer {
namespace {

constexpr size_t kRouletteList = 0;
constexpr size_t kSlotsList = 1;

// What the wheel's record pays for an outcome (the game adds the others itself).
void WheelPrize(OddsOutcome& o) {
    switch (static_cast<RouletteType>(o.outcome)) {
        case RouletteType::Tokens30: o.tokens = 30; break;
        case RouletteType::Tokens10: o.tokens = 10; break;
        case RouletteType::Coins10: o.chips = 10; break;
        default: break;
    }
}

void SlotsPrize(OddsOutcome& o) {
    switch (static_cast<SlotsRewardType>(o.outcome)) {
        case SlotsRewardType::Tokens150: o.tokens = SlotsManager::Tokens150Prize; break;
        case SlotsRewardType::Coins100: o.chips = SlotsManager::Coins100Prize; break;
        default: break;  // the golden and purple prizes come from their sub-draws
    }
}

void GoldenPrize(OddsOutcome& o) {
    if (o.outcome < 0 || o.outcome >= static_cast<int32_t>(SlotsManager::GoldenPrize.size())) return;
    const int32_t prize = SlotsManager::GoldenPrize[static_cast<size_t>(o.outcome)];
    // Outcomes below GoldenTokenOutcomes pay tokens and the rest pay hundredths of a dollar, so
    // the order of the GoldenPrize array matters.
    if (o.outcome < SlotsManager::GoldenTokenOutcomes)
        o.tokens = prize;
    else
        o.chips = prize;
}

void PurplePrize(OddsOutcome& o) {
    // The draw's outcome 0 pays tokens, 1 dollars.
    if (o.outcome == 0)
        o.tokens = SlotsManager::PurplePrize;
    else
        o.chips = SlotsManager::PurplePrize;
}

template <class Prize>
OddsTable FromWeights(std::string name, std::span<const int32_t> weights, Prize prize) {
    OddsTable table;
    table.name = std::move(name);
    const int64_t sum = std::accumulate(weights.begin(), weights.end(), int64_t{0});
    // With nothing to draw from, the table keeps its name but has no outcomes, which also avoids a
    // division by zero.
    if (sum <= 0) return table;
    for (size_t i = 0; i < weights.size(); ++i) {
        // Skipped entries don't shift the numbering: weights 0, 30, 10 give outcome 1 with chance
        // 0.75 and outcome 2 with 0.25.
        if (weights[i] <= 0) continue;
        OddsOutcome o;
        o.outcome = static_cast<int32_t>(i);
        o.weight = weights[i];
        o.chance = static_cast<double>(weights[i]) / static_cast<double>(sum);
        // The prize function reads o.outcome, so it has to run after that is set.
        prize(o);
        table.outcomes.push_back(o);
    }
    return table;
}

template <class Prize>
OddsTable Fixed(int32_t outcome, Prize prize) {
    OddsTable table;
    table.name = "Fixed";
    table.fixed = true;
    OddsOutcome o;
    o.outcome = outcome;
    o.chance = 1.0;
    prize(o);
    table.outcomes.push_back(o);
    return table;
}

// A scripted value that names an outcome, as the draw takes it.
std::optional<int32_t> Scripted(size_t list, int32_t index, int32_t outcomes) {
    // Without a value, the caller falls back to the weighted table. That happens for a negative
    // index, a missing entry or a number outside 0 to outcomes - 1.
    if (index < 0) return std::nullopt;
    const auto v = OnlineGameConfigSource::ScriptedResult(list, static_cast<size_t>(index));
    if (!v || *v < 0 || *v >= outcomes) return std::nullopt;
    return v;
}

std::string TableName(const char* kind, char variant) { return std::string(kind) + "Weight" + variant; }

}  // namespace

ServerOdds ServerOdds::Now() {
    ServerOdds odds;
    odds.variant = SlotsManager::ChooseVariant();
    odds.limited = odds.variant == 'B' || odds.variant == 'D';
    odds.chips = ShadowServerData::Coin();
    odds.coinLimit = ServerUtils::GetCoinLimit();
    odds.cards = ShadowServerData::AmazonCard() + ShadowServerData::AmazonCardInScene();
    odds.cardLimit = ServerUtils::GetAmazonLimit();
    odds.loginDay = ShadowServerData::LoginDay();
    const char v = odds.variant;

    // The next roulette: the request raises RouletteTime before it draws.
    const int32_t t = ShadowServerData::RouletteTime() + 1;
    const int32_t m = ShadowServerData::RouletteRecordTime();
    std::optional<int32_t> wheelFixed;
    // The script covers roulettes m + 1 to m + ScriptedCount, and the two fixed openers apply only
    // outside it. With m = 0, roulette 1 therefore takes the script's first entry and not
    // Tokens30.
    if (m == -1 || m + SlotsManager::ScriptedCount < t) {
        if (t == 1) wheelFixed = static_cast<int32_t>(RouletteType::Tokens30);
        if (t == 2) wheelFixed = static_cast<int32_t>(RouletteType::Coins10);
    } else {
        // The index starts at 0 on the first roulette after the recorded one: m = 5 and t = 6 give
        // 0. If t is not above m the index is negative and Scripted returns nothing.
        wheelFixed = Scripted(kRouletteList, t - m - 1, static_cast<int32_t>(RouletteType::MAX));
    }
    odds.wheel = wheelFixed ? Fixed(*wheelFixed, WheelPrize)
                            : FromWeights(TableName("Wheel", v), SlotsManager::TableOf(SlotsType::ROULETTE, v),
                                          WheelPrize);

    // The next slot spin (a granted spin, which pays 75 tokens, is not foreseen).
    const int32_t n = ShadowServerData::SlotsTime() + 1;
    std::optional<int32_t> slotsFixed;
    // Spins count from 1 and script entries from 0. The bound is NONE + 1, so a script may also
    // name NONE itself, whereas the wheel's bound leaves MAX out.
    if (n >= 1 && n <= SlotsManager::ScriptedCount)
        slotsFixed = Scripted(kSlotsList, n - 1, static_cast<int32_t>(SlotsRewardType::NONE) + 1);
    odds.slots = slotsFixed ? Fixed(*slotsFixed, SlotsPrize)
                            : FromWeights(TableName("Slots", v), SlotsManager::TableOf(SlotsType::SLOTS, v),
                                          SlotsPrize);

    // Both sub-draws are listed whatever the slot result is; their chances hold once a golden or
    // purple prize has come up.
    odds.golden = FromWeights(TableName("Golden", v), SlotsManager::TableOf(SlotsType::GOLDEN, v), GoldenPrize);
    odds.purple = FromWeights(TableName("Purple", v), SlotsManager::TableOf(SlotsType::PURPLE, v), PurplePrize);
    // Tier tables carry only chances, so their tokens and chips stay 0.
    auto noPrize = [](OddsOutcome&) {};
    odds.tokenTiers = FromWeights("TokenWeightMulti", TokenManager::WeightMulti, noPrize);
    odds.coinTiers = FromWeights("CoinWeightMulti", CoinManager::WeightMulti, noPrize);
    return odds;
}

}  // namespace tumbla::ShadowServer
