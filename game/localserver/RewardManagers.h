#pragma once
// The reward builders and worth-tier batches of the local server.
//
// A batch is 1,000 tier ids drawn from the manager's WeightMulti table, each
// id = tier + 1 (the player's reward queue stores id - 1). Token ids span
// 1-7; coin ids 1-3 (tiers above 2 have weight 0).

#include <array>
#include <cstdint>
#include <vector>

#include "game/net/ServerRecords.h"

namespace tumbla::ShadowServer {

struct TokenManager {
    static constexpr int32_t BatchSize = 1000;
    // Weights of token worth tiers 0-6; sum 10,000.
    static constexpr std::array<int32_t, 7> WeightMulti = {4565, 500, 1000, 2400, 1000, 500, 35};

    // One element: worth 1, count `num` (0 when num <= 0).
    static TokenCoinNums GetReward(int32_t num);
    static std::vector<int32_t> GetTokenMulti();
};

struct CoinManager {
    static constexpr int32_t BatchSize = 1000;
    // Weights of coin worth tiers 0-6; sum 31.
    static constexpr std::array<int32_t, 7> WeightMulti = {25, 5, 1, 0, 0, 0, 0};

    // One element: worth 1, count `num` (0 when num <= 0).
    static std::vector<ChipCoinNum> GetReward(int32_t num);
    static std::vector<int32_t> GetCoinMulti();
};

}  // namespace tumbla::ShadowServer
