/*
 * Turns observed draw counts into a chi-square p-value, and a sample into interpolated
 * percentiles. FitWeights adds up the statistic over the outcomes that can occur and passes it to
 * ChiSquareUpperTail, which picks one of two expansions of the incomplete gamma function by the
 * size of its argument. No function keeps data between calls.
 */
#include "SimStats.h"

#include <algorithm>
#include <cmath>

namespace tumbla::sim {
namespace {

// Regularized lower incomplete gamma P(a, x) by its series (x < a + 1).
double LowerSeries(double a, double x) {
    double sum = 1.0 / a;
    double term = sum;
    for (int n = 1; n < 1000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-15) break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Regularized upper incomplete gamma Q(a, x) by Lentz's continued fraction (x >= a + 1).
double UpperFraction(double a, double x) {
    // Stands in for a denominator that comes out near zero, so the recurrence never divides by
    // zero; c starts at its inverse.
    constexpr double tiny = 1e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-15) break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double ChiSquareUpperTail(double x, double df) {
    if (x <= 0 || df <= 0) return 1.0;
    const double a = df / 2.0;
    const double half = x / 2.0;
    // Each expansion converges quickly on its own side of a + 1. For x = 3.84 and df = 1, a is 0.5
    // and half is 1.92, past 1.5, so the fraction runs and gives about 0.05.
    return half < a + 1.0 ? 1.0 - LowerSeries(a, half) : UpperFraction(a, half);
}

FitResult FitWeights(const std::vector<int32_t>& weights, const std::vector<int64_t>& counts) {
    FitResult r;
    int64_t sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (i < counts.size()) r.draws += counts[i];
        sum += std::max(weights[i], 0);
    }
    // Leaves before a zero expected count could become a divisor below; without draws the default
    // p of 1 passes.
    if (sum <= 0 || r.draws == 0) return r;
    int possible = 0;
    double minExpected = 1e300;
    for (size_t i = 0; i < weights.size(); ++i) {
        const int64_t seen = i < counts.size() ? counts[i] : 0;
        if (weights[i] <= 0) {
            if (seen > 0) r.impossibleSeen = true;
            continue;
        }
        ++possible;
        // Weights 1 and 3 over 100 draws expect 25 and 75; seeing 30 and 70 adds 1 and 0.33.
        const double expected = static_cast<double>(r.draws) * weights[i] / static_cast<double>(sum);
        minExpected = std::min(minExpected, expected);
        r.statistic += (seen - expected) * (seen - expected) / expected;
    }
    r.degrees = std::max(possible - 1, 0);
    r.enoughData = r.degrees > 0 && minExpected >= 5.0;
    r.p = r.degrees > 0 ? ChiSquareUpperTail(r.statistic, r.degrees) : 1.0;
    return r;
}

std::optional<double> Percentile(std::vector<double> values, double q) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    // For 10, 20, 30, 40 and q = 0.5, pos is 1.5, halfway between 20 and 30, giving 25. At q = 1
    // lo is already the last index, hence the clamp on hi.
    const double pos = std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (pos - static_cast<double>(lo));
}

}  // namespace tumbla::sim
