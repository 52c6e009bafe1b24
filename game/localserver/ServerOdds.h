#pragma once
// What the next draws can give and how likely each outcome is, read from
// the local server's own tables for the player's state now: the wheel and
// slot tables of the variant the balances and today's limits choose, the
// golden and purple sub-draws, and the worth tiers of the collectors'
// token and coin batches. A next result that is fixed (the first two
// roulettes, the scripted results after the first night and of the first
// slot spins) is given as one outcome with chance 1.
//
// Reading the odds changes nothing: no draw, no `weight`, no event.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace tumbla::ShadowServer {

struct OddsOutcome {
    int32_t outcome = 0;  // RouletteType, SlotsRewardType, sub-draw outcome or worth tier
    int32_t weight = 0;   // the table's weight (0 for a fixed result)
    double chance = 0.0;  // 0-1
    int32_t tokens = 0;   // tokens the server's record pays
    int32_t chips = 0;    // dollars in hundredths the server's record pays
};

struct OddsTable {
    std::string name;        // "WheelWeightA" ... ; "Fixed" for a fixed next result
    bool fixed = false;      // the next result is decided already
    std::vector<OddsOutcome> outcomes;  // only outcomes with a chance above 0
};

struct ServerOdds {
    char variant = 'A';
    bool limited = false;     // above today's dollar limit: dollar prizes turn into tokens
    int32_t chips = 0;        // the server's dollar balance in hundredths
    int32_t coinLimit = 0;    // today's dollar limit in hundredths
    int32_t cards = 0;        // gift cards owned plus those on the board
    int32_t cardLimit = 0;    // today's card limit
    int32_t loginDay = 0;
    OddsTable wheel;          // the next roulette
    OddsTable slots;          // the next slot spin
    OddsTable golden;         // a Golden777's sub-draw
    OddsTable purple;         // a Purple777's sub-draw
    OddsTable tokenTiers;     // worth tier of a token a collector turns (tiers 0-6)
    OddsTable coinTiers;      // worth tier of a coin a collector turns

    static ServerOdds Now();
};

}  // namespace tumbla::ShadowServer
