#pragma once
// Outcome numbers of the two bonus games. They travel in the server's answers
// ("type") and in the scripted first results of the game configuration.

#include <cstdint>

namespace tumbla {

enum class RouletteType : int32_t {
    Dollar777 = 0,
    SavedCoins = 1,
    FreeTime = 2,
    Tokens30 = 3,
    Tokens10 = 4,
    Coins10 = 5,
    DriftBottle = 6,
    NOPrize = 7,
    MAX = 8,
};

enum class SlotsRewardType : int32_t {
    Green777 = 0,
    Golden777 = 1,
    Tokens150 = 2,
    Coins100 = 3,
    AmazonCard = 4,
    Purple777 = 5,
    NONE = 6,
};

}  // namespace tumbla
