/*
 * Builds one-element reward records and draws batches of worth-tier ids, reporting each draw to
 * ServerAudit under the batch's name.
 */
#include "game/localserver/RewardManagers.h"

#include <algorithm>

#include "game/localserver/RandomHelper.h"
#include "game/localserver/ServerAudit.h"

namespace tumbla::ShadowServer {
namespace {

// Takes `size` draws from the shared generator, so an added or resized batch shifts the draws
// after it in a seeded replay.
template <size_t N>
std::vector<int32_t> Batch(const char* name, const std::array<int32_t, N>& weights, int32_t size) {
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i) {
        const int32_t pick = RandomHelper::GetResult(weights);
        ServerAudit::RecordDraw(name, weights, pick);
        // Picks count from 0 and ids from 1: pick 0 is stored as id 1, pick 6 as id 7.
        ids.push_back(pick + 1);
    }
    return ids;
}

}  // namespace

TokenCoinNums TokenManager::GetReward(int32_t num) {
    TokenCoinNums r;
    r.tokencoin_nums.push_back(TokenCoinNum{1, std::max(num, 0)});
    return r;
}

std::vector<int32_t> TokenManager::GetTokenMulti() {
    return Batch("TokenMulti", WeightMulti, BatchSize);
}

std::vector<ChipCoinNum> CoinManager::GetReward(int32_t num) {
    return {ChipCoinNum{1, std::max(num, 0)}};
}

std::vector<int32_t> CoinManager::GetCoinMulti() {
    return Batch("CoinMulti", WeightMulti, BatchSize);
}

}  // namespace tumbla::ShadowServer
