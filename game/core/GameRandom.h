#pragma once
// The game's seedable random source (the engine's will replace it). Main thread only.

#include <cstdint>

namespace tumbla {

class GameRandom {
public:
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    static void Seed(uint64_t seed);
};

}  // namespace tumbla
