// Observed frequencies of 100,000 seeded draws per table against the
// weights (Pearson chi-square). The seed is fixed, so the statistic is the
// same on every run; the bound is the 0.1 % critical value for the table's
// degrees of freedom, so a wrong walk (off by one, a skipped weight, r drawn
// from 0..s-1) fails by a wide margin.
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/SlotsManager.h"

namespace tumbla::test {
namespace {

using ShadowServer::CoinManager;
using ShadowServer::RandomHelper;
using ShadowServer::SlotsManager;
using ShadowServer::TokenManager;

// Upper 0.1 % points of the chi-square distribution, df 1-7.
constexpr double kCritical[] = {0, 10.83, 13.82, 16.27, 18.47, 20.52, 22.46, 24.32};
constexpr int kDraws = 100'000;

class DrawStatisticsTest : public ServerTest {};

TEST_F(DrawStatisticsTest, FrequenciesMatchTheWeightsOfEveryTable) {
    struct Table {
        std::string name;
        std::span<const int32_t> weights;
    };
    const std::vector<Table> tables = {
        {"WheelWeightA", SlotsManager::WheelWeightA},   {"WheelWeightB", SlotsManager::WheelWeightB},
        {"WheelWeightC", SlotsManager::WheelWeightC},   {"WheelWeightD", SlotsManager::WheelWeightD},
        {"SlotsWeightA", SlotsManager::SlotsWeightA},   {"SlotsWeightB", SlotsManager::SlotsWeightB},
        {"SlotsWeightC", SlotsManager::SlotsWeightC},   {"SlotsWeightD", SlotsManager::SlotsWeightD},
        {"GoldenWeightA", SlotsManager::GoldenWeightA}, {"GoldenWeightB", SlotsManager::GoldenWeightB},
        {"GoldenWeightC", SlotsManager::GoldenWeightC}, {"GoldenWeightD", SlotsManager::GoldenWeightD},
        {"PurpleWeightA", SlotsManager::PurpleWeightA}, {"PurpleWeightB", SlotsManager::PurpleWeightB},
        {"PurpleWeightC", SlotsManager::PurpleWeightC}, {"PurpleWeightD", SlotsManager::PurpleWeightD},
        {"TokenWeightMulti", TokenManager::WeightMulti}, {"CoinWeightMulti", CoinManager::WeightMulti},
    };
    RandomHelper::SeedForTests(424242);
    for (const Table& t : tables) {
        std::vector<int64_t> observed(t.weights.size(), 0);
        for (int i = 0; i < kDraws; ++i) {
            const int32_t r = RandomHelper::GetResult(t.weights);
            ASSERT_GE(r, 0) << t.name;
            ASSERT_LT(r, static_cast<int32_t>(t.weights.size())) << t.name;
            observed[static_cast<size_t>(r)]++;
        }
        double sum = 0;
        for (int32_t w : t.weights) sum += w;
        double chi2 = 0;
        int outcomes = 0;
        for (size_t i = 0; i < t.weights.size(); ++i) {
            if (t.weights[i] == 0) {
                EXPECT_EQ(observed[i], 0) << t.name << " outcome " << i << " has weight 0";
                continue;
            }
            const double expected = kDraws * t.weights[i] / sum;
            chi2 += (observed[i] - expected) * (observed[i] - expected) / expected;
            ++outcomes;
        }
        if (outcomes < 2) continue;  // a single possible outcome has nothing to test
        EXPECT_LT(chi2, kCritical[outcomes - 1]) << t.name << " chi-square " << chi2 << ", df " << outcomes - 1;
    }
}

}  // namespace
}  // namespace tumbla::test
