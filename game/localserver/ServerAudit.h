#pragma once
// The local server's own account of what it handed out, for long automated
// runs (the economy simulator reads it through the "server" dump section):
//
// - every weighted draw, by table name ("WheelWeightA", "TokenMulti", ...),
//   with the weights it was drawn from, so observed frequencies can be
//   compared with the table;
// - every player balance write mirrored into the server store: after each
//   one the player's and the server's balances must be equal, no balance may
//   be below 0 and the dollar and card caps must hold; a write that breaks
//   one of these is counted and the first few are kept with their values;
// - the prizes handed out, by source: the server's answers (roulette,
//   slots, offline, energy refills) and the grants the game makes itself
//   (offerwall energy, the saved tokens of tool videos, crazy nights bought
//   with lucky energy);
// - the seed its draws started from.
//
// Always on: a few comparisons per write and one counter per draw.
// Main thread only, like the rest of the local server.

#include <cstdint>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tumbla::ShadowServer {

class ServerAudit {
public:
    // After ServerMirror wrote a player balance into the server store.
    static void AfterBalanceWrite();
    // One weighted draw from `table` (a name that stands for one weight list).
    static void RecordDraw(std::string_view table, std::span<const int32_t> weights, int32_t outcome);
    // A prize from `source`: tokens, chips (hundredths) and energy units; one answer.
    static void RecordPrize(std::string_view source, int64_t tokens, int64_t chips, int64_t energy);

    // The "server" dump section: balances, draws, prizes, checks.
    static nlohmann::json Dump();
    // Adds the "server" dump section (the local server's start-up calls it).
    static void InstallDump();
    static void ResetForTests();
};

}  // namespace tumbla::ShadowServer
