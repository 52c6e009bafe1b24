/*
 * Decides what each wheel and slot spin gives, taking a fixed or scripted result where one applies
 * and otherwise a weighted draw. A draw picks its table by game and by a variant, A to D, that
 * follows the chips and cards in the local store, and is then counted for the audit. The game is
 * passed through the shared _slotsType, so each entry point sets it before GetWeight reads it. The
 * slot counter is raised here, but the wheel's must be raised by the caller before the spin.
 */
#include "game/localserver/SlotsManager.h"

#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/foundation/Log.h"
#include "game/localserver/OnlineGameConfigSource.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/ServerAudit.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/UserData.h"

namespace tumbla::ShadowServer {
namespace {

constexpr const char* kTag = "ShadowServer";
constexpr size_t kRouletteList = 0;
constexpr size_t kSlotsList = 1;
constexpr int32_t kScriptedCount = SlotsManager::ScriptedCount;

// Process-wide state beside the class's own static members: the variant chosen last, and the hook
// that tells whether a spin was given to the player.
struct State {
    char variant = 'A';
    std::function<bool()> takeGiveTime;
};

// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialised.
State& S() {
    static State state;
    return state;
}

// The span views the array passed in and copies nothing, so the tables must outlive it. A letter
// other than B, C or D gets table A.
template <size_t N>
std::span<const int32_t> Pick(char variant, const std::array<int32_t, N>& a, const std::array<int32_t, N>& b,
                              const std::array<int32_t, N>& c, const std::array<int32_t, N>& d) {
    switch (variant) {
        case 'B': return b;
        case 'C': return c;
        case 'D': return d;
        default: return a;
    }
}

const char* KindName(SlotsType type) {
    switch (type) {
        case SlotsType::ROULETTE: return "Wheel";
        case SlotsType::SLOTS: return "Slots";
        case SlotsType::GOLDEN: return "Golden";
        case SlotsType::PURPLE: return "Purple";
    }
    // Reached for a value outside the enum; TableOf falls back to the wheel as well, so the name
    // and the table still match.
    return "Wheel";
}

std::vector<TokenCoinNum> Tokens(int32_t n) {
    return TokenManager::GetReward(n).tokencoin_nums;
}

// A scripted value when it names an outcome of the game; else nothing (logged).
std::optional<int32_t> Scripted(size_t list, int32_t index, int32_t outcomes) {
    // A missing value and one outside 0 to outcomes - 1 both end in an ordinary draw, so a bad
    // configuration cannot produce an unknown prize.
    const auto v = OnlineGameConfigSource::ScriptedResult(list, static_cast<size_t>(index));
    if (!v) {
        Log::W(kTag, "[SlotsManager] default_result[{0}] has no value {1}; drawing from the table", list, index);
        return std::nullopt;
    }
    if (*v < 0 || *v >= outcomes) {
        Log::W(kTag, "[SlotsManager] default_result[{0}].value[{1}] = {2} is no outcome; drawing from the table",
               list, index, *v);
        return std::nullopt;
    }
    return v;
}

// A weighted pick from the table chosen now, counted under the table's name.
int32_t DrawChosen(std::span<const int32_t> table) {
    // The table must come from GetWeight, which also sets UserData::weight. That name is the key
    // the draw is counted under, so a table from elsewhere would be booked under the previous one.
    const int32_t pick = RandomHelper::GetResult(table);
    ServerAudit::RecordDraw(UserData::weight, table, pick);
    return pick;
}

}  // namespace

// Chips must be above their limit, while cards need only reach theirs. Cards lying in the scene
// count as held: with a limit of 10, 9 held and 1 in the scene give C, or D when the chips are
// over too. Chips exactly at the limit still count as under it.
char SlotsManager::ChooseVariant() {
    const int32_t chips = ShadowServerData::Coin();
    const int32_t cards = ShadowServerData::AmazonCard() + ShadowServerData::AmazonCardInScene();
    const bool overDollar = chips > ServerUtils::GetCoinLimit();
    const bool atCards = cards >= ServerUtils::GetAmazonLimit();
    return overDollar ? (atCards ? 'D' : 'B') : (atCards ? 'C' : 'A');
}

std::span<const int32_t> SlotsManager::TableOf(SlotsType type, char variant) {
    switch (type) {
        case SlotsType::ROULETTE: return Pick(variant, WheelWeightA, WheelWeightB, WheelWeightC, WheelWeightD);
        case SlotsType::SLOTS: return Pick(variant, SlotsWeightA, SlotsWeightB, SlotsWeightC, SlotsWeightD);
        case SlotsType::GOLDEN: return Pick(variant, GoldenWeightA, GoldenWeightB, GoldenWeightC, GoldenWeightD);
        case SlotsType::PURPLE: return Pick(variant, PurpleWeightA, PurpleWeightB, PurpleWeightC, PurpleWeightD);
    }
    return Pick(variant, WheelWeightA, WheelWeightB, WheelWeightC, WheelWeightD);
}

std::span<const int32_t> SlotsManager::GetWeight() {
    const char variant = ChooseVariant();
    S().variant = variant;
    // Only the chip limit counts as limited. Variant C, where the cards alone have reached their
    // limit, leaves this false.
    isLimited = variant == 'B' || variant == 'D';
    const std::span<const int32_t> table = TableOf(_slotsType, variant);
    // Set before the event is posted, so its listeners find the new name, such as GoldenWeightC.
    UserData::weight = std::string(KindName(_slotsType)) + "Weight" + variant;
    EventCenter::PostDispatchEvent(EventID::WEIGHT);
    return table;
}

// Not a plain getter: it chooses the variant again, rewrites UserData::weight and posts the WEIGHT
// event. The answer depends on the store alone, not on which game was played last.
bool SlotsManager::GetIsLimited() {
    GetWeight();
    return isLimited;
}

char SlotsManager::LastVariant() {
    return S().variant;
}

RouletteResult SlotsManager::GetWheelResult() {
    _slotsType = SlotsType::ROULETTE;
    const int32_t t = ShadowServerData::RouletteTime();
    const int32_t m = ShadowServerData::RouletteRecordTime();

    RouletteResult record;
    std::optional<int32_t> result;
    // A recorded start m opens a scripted window from spin m + 1 to m + kScriptedCount. With m =
    // 5, spin 6 reads entry 0 and spin 7 entry 1. Outside the window, or with no start recorded
    // (-1), spins 1 and 2 have fixed prizes, which return before any table is chosen or draw
    // counted.
    if (m == -1 || m + kScriptedCount < t) {
        if (t == 1) {
            record.type = static_cast<int32_t>(RouletteType::Tokens30);
            record.tokencoin_nums = Tokens(30);
            return record;
        }
        if (t == 2) {
            record.type = static_cast<int32_t>(RouletteType::Coins10);
            record.chipcoin_nums = CoinManager::GetReward(10);
            return record;
        }
    } else {
        result = Scripted(kRouletteList, t - m - 1, static_cast<int32_t>(RouletteType::MAX));
    }
    // Reached by spins outside the window and by scripted spins whose value was missing or
    // unusable.
    if (!result) result = DrawChosen(GetWeight());

    record.type = *result;
    switch (static_cast<RouletteType>(*result)) {
        case RouletteType::Tokens30: record.tokencoin_nums = Tokens(30); break;
        case RouletteType::Tokens10: record.tokencoin_nums = Tokens(10); break;
        case RouletteType::Coins10: record.chipcoin_nums = CoinManager::GetReward(10); break;
        case RouletteType::DriftBottle: record.fruit_type = RandomHelper::Range(1, FruitKindMax + 1); break;
        default: break;  // the game gives these prizes itself
    }
    return record;
}

int32_t SlotsManager::GetGoldenResult() {
    _slotsType = SlotsType::GOLDEN;
    return DrawChosen(GetWeight());
}

int32_t SlotsManager::GetPurpleResult() {
    _slotsType = SlotsType::PURPLE;
    return DrawChosen(GetWeight());
}

SlotsResult SlotsManager::GetCrazyResult() {
    _slotsType = SlotsType::SLOTS;
    SlotsResult record;
    // A given spin returns before SlotsTime is raised, so it does not use up one of the scripted
    // results.
    if (S().takeGiveTime && S().takeGiveTime()) {
        record.type = static_cast<int32_t>(SlotsRewardType::Tokens150);
        record.tokencoin_nums = Tokens(GivenSpinTokens);
        return record;
    }

    const int32_t n = ShadowServerData::SlotsTime() + 1;
    ShadowServerData::SetSlotsTime(n);
    std::optional<int32_t> result;
    if (n >= 1 && n <= kScriptedCount) {
        // Spin 1 reads entry 0. NONE is a valid outcome here, so the number of outcomes is one
        // more than its value, whereas the wheel's MAX is already the count.
        result = Scripted(kSlotsList, n - 1, static_cast<int32_t>(SlotsRewardType::NONE) + 1);
    }
    if (!result) result = DrawChosen(GetWeight());

    record.type = *result;
    switch (static_cast<SlotsRewardType>(*result)) {
        case SlotsRewardType::Golden777: {
            // A second draw, from the golden table, decides the prize, while record.type keeps the
            // outcome of the first. Outcomes below GoldenTokenOutcomes pay tokens and the rest
            // chips; one outside the prize table pays nothing.
            const int32_t outcome = GetGoldenResult();
            if (outcome >= 0 && outcome < static_cast<int32_t>(GoldenPrize.size())) {
                const int32_t prize = GoldenPrize[static_cast<size_t>(outcome)];
                if (outcome < GoldenTokenOutcomes) {
                    record.tokencoin_nums = Tokens(prize);
                } else {
                    record.chipcoin_nums = CoinManager::GetReward(prize);
                }
            }
            break;
        }
        case SlotsRewardType::Tokens150: record.tokencoin_nums = Tokens(Tokens150Prize); break;
        case SlotsRewardType::Coins100: record.chipcoin_nums = CoinManager::GetReward(Coins100Prize); break;
        case SlotsRewardType::Purple777: {
            // Shifted to count from 1, so the table's first entry pays tokens and any other pays
            // the same number in chips.
            const int32_t outcome = GetPurpleResult() + 1;
            if (outcome == 1) {
                record.tokencoin_nums = Tokens(PurplePrize);
            } else {
                record.chipcoin_nums = CoinManager::GetReward(PurplePrize);
            }
            break;
        }
        default: break;  // Green777, AmazonCard, NONE: the game gives these itself
    }
    return record;
}

// An empty function turns given spins off, since GetCrazyResult tests the hook before calling it.
void SlotsManager::SetTakeGiveTime(std::function<bool()> takeGiveTime) {
    S().takeGiveTime = std::move(takeGiveTime);
}

void SlotsManager::ResetForTests() {
    // Also drops the given-spin hook, so a test that needs it must set it again.
    S() = State{};
    _slotsType = SlotsType::ROULETTE;
    isLimited = false;
}

}  // namespace tumbla::ShadowServer
