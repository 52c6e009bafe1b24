#pragma once
// The bonus-game draws of the local server: the roulette wheel and the slot
// machine with its golden and purple sub-draws.
//
// Every prize table exists in four variants, chosen at each draw from the
// server's balances and today's limits (ServerUtils):
//   A: chips <= dollar limit, cards <  card limit   (not limited)
//   B: chips >  dollar limit, cards <  card limit   (limited)
//   C: chips <= dollar limit, cards >= card limit   (not limited)
//   D: chips >  dollar limit, cards >= card limit   (limited)
// where cards = AmazonCard + AmazonCardInScene. A limited server pays tokens
// where an unlimited one pays coins; at the card limit gift cards vanish.
// Each choice names the table in UserData::weight ("WheelWeightA" ...
// "PurpleWeightD") and raises EventID::WEIGHT.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "game/net/ServerRecords.h"

namespace tumbla::ShadowServer {

enum class SlotsType : int32_t { ROULETTE = 0, SLOTS = 1, GOLDEN = 2, PURPLE = 3 };

class SlotsManager {
public:
    using Table8 = std::array<int32_t, 8>;
    using Table7 = std::array<int32_t, 7>;
    using Table2 = std::array<int32_t, 2>;

    // Wheel, indexed by RouletteType 0-7.
    static constexpr Table8 WheelWeightA = {0, 0, 42, 126, 168, 126, 256, 600};
    static constexpr Table8 WheelWeightB = {0, 0, 42, 126, 168, 0, 504, 600};
    static constexpr Table8 WheelWeightC = {0, 0, 42, 126, 168, 126, 256, 600};
    static constexpr Table8 WheelWeightD = {0, 0, 84, 126, 168, 0, 504, 600};
    // Slots, indexed by SlotsRewardType 0-6.
    static constexpr Table7 SlotsWeightA = {0, 1, 1, 1, 1, 1, 4};
    static constexpr Table7 SlotsWeightB = {0, 1, 1, 0, 1, 1, 4};
    static constexpr Table7 SlotsWeightC = {0, 1, 1, 1, 0, 1, 4};
    static constexpr Table7 SlotsWeightD = {0, 1, 1, 0, 0, 1, 4};
    // Golden sub-draw outcomes 0-3 pay tokens, 4-7 pay coins.
    static constexpr Table8 GoldenWeightA = {0, 0, 0, 0, 1, 1, 1, 1};
    static constexpr Table8 GoldenWeightB = {1, 1, 1, 1, 0, 0, 0, 0};
    static constexpr Table8 GoldenWeightC = {0, 0, 0, 0, 1, 1, 1, 1};
    static constexpr Table8 GoldenWeightD = {1, 1, 1, 1, 0, 0, 0, 0};
    // Purple sub-draw: outcome 0 pays tokens, 1 pays coins.
    static constexpr Table2 PurpleWeightA = {0, 1};
    static constexpr Table2 PurpleWeightB = {1, 0};
    static constexpr Table2 PurpleWeightC = {0, 1};
    static constexpr Table2 PurpleWeightD = {1, 0};

    // Prizes (counts of worth 1).
    static constexpr std::array<int32_t, 8> GoldenPrize = {144, 90, 180, 214, 112, 60, 102, 72};
    static constexpr int32_t GoldenTokenOutcomes = 4;  // outcomes below this pay tokens
    static constexpr int32_t GivenSpinTokens = 75;
    static constexpr int32_t Tokens150Prize = 75;
    static constexpr int32_t Coins100Prize = 50;
    static constexpr int32_t PurplePrize = 100;
    static constexpr int32_t FruitKindMax = 37;  // drift bottles hold kinds 1-37

    static inline SlotsType _slotsType = SlotsType::ROULETTE;
    static inline bool isLimited = false;

    // The table of _slotsType in the variant the balances and limits choose.
    static std::span<const int32_t> GetWeight();
    // Chooses a table for the current _slotsType and returns isLimited.
    static bool GetIsLimited();
    // The variant letter of the last choice ('A'-'D'), for tests and the debug panel.
    static char LastVariant();
    // The variant the balances and limits choose now, without recording it
    // (no `weight`, no WEIGHT event): what the next draw will use.
    static char ChooseVariant();
    // The table of `type` in `variant` ('A'-'D'; anything else reads as 'A').
    static std::span<const int32_t> TableOf(SlotsType type, char variant);
    // How many of the first results after the first night (roulette) and
    // of the first spins (slots) the game configuration scripts.
    static constexpr int32_t ScriptedCount = 4;

    // Called after RouletteTime was increased for this request.
    static RouletteResult GetWheelResult();
    static SlotsResult GetCrazyResult();
    // Sub-draws: the outcome index, -1 when the table is all zero.
    static int32_t GetGoldenResult();
    static int32_t GetPurpleResult();

    // The slot machine's "granted spin" flag: returns true and clears the
    // flag when it was set. The slot machine installs it; empty = never set.
    static void SetTakeGiveTime(std::function<bool()> takeGiveTime);

    static void ResetForTests();
};

}  // namespace tumbla::ShadowServer
