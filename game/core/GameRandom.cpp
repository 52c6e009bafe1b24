/*
 * Shares one 64-bit Mersenne Twister between all draws, seeded from the system's random device on
 * first use; Seed restarts it for a repeatable sequence.
 */
#include "game/core/GameRandom.h"

#include <random>

namespace tumbla {
namespace {
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}
}  // namespace

int32_t GameRandom::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The guard above keeps this subtraction from overflowing; Range(0, 6) yields 0 to 5.
    std::uniform_int_distribution<int32_t> dist(minInclusive, maxExclusive - 1);
    return dist(Engine());
}

void GameRandom::Seed(uint64_t seed) {
    Engine().seed(seed);
}

}  // namespace tumbla
