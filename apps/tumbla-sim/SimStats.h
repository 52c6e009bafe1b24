#pragma once
// Statistics the simulator reports: the chi-square goodness-of-fit test of
// observed draw counts against a weight table, and percentiles.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tumbla::sim {

// Upper tail of the chi-square distribution with `df` degrees of freedom at
// `x` (the p-value of a statistic x); 1 for x <= 0.
double ChiSquareUpperTail(double x, double df);

struct FitResult {
    int64_t draws = 0;
    double statistic = 0;
    int degrees = 0;         // outcomes with weight > 0, minus one
    double p = 1;            // p-value of the statistic
    bool impossibleSeen = false;  // an outcome of weight 0 was drawn
    bool enoughData = false;      // every expected count is at least 5
    // Fails when an impossible outcome was drawn, or when p < alpha with enough data.
    bool Passes(double alpha) const { return !impossibleSeen && (!enoughData || p >= alpha); }
};

FitResult FitWeights(const std::vector<int32_t>& weights, const std::vector<int64_t>& counts);

// Linear-interpolated percentile q in [0, 1] of `values`; nothing when empty.
std::optional<double> Percentile(std::vector<double> values, double q);

}  // namespace tumbla::sim
