#pragma once
// Seedable random sources.
//
// EngineRandom is the one shared generator game code draws from (the
// engine-style "Random.Range"). SeededRandom is an independent generator
// object for code that owns its own sequence (the local server). Both are
// xorshift-family generators: same seed, same sequence, on every build.
// Not for secrets (use the crypto module's CSPRNG for those).

#include <cstdint>

namespace tumbla {

class SeededRandom {
public:
    // Seeded from the clock and the process; use the other constructor to replay.
    SeededRandom();
    explicit SeededRandom(std::int32_t seed);

    // [0, 2147483647)
    std::int32_t Next();
    // [0, maxExclusive); 0 when maxExclusive <= 0.
    std::int32_t Next(std::int32_t maxExclusive);
    // [minInclusive, maxExclusive); minInclusive when the range is empty.
    std::int32_t Next(std::int32_t minInclusive, std::int32_t maxExclusive);
    // [0, 1)
    double NextDouble();
    // Raw 64 bits.
    std::uint64_t NextUInt64();

private:
    std::uint64_t state[4] = {};
};

class EngineRandom {
public:
    // Restarts the shared sequence from `seed`.
    static void InitState(std::int32_t seed);
    // [minInclusive, maxExclusive); minInclusive when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive]; the bounds may come in either order.
    static float Range(float minInclusive, float maxInclusive);
    // [0, 1] inclusive.
    static float Value();
    // Back to the process's initial (clock-seeded) state; for tests.
    static void ResetForTests();

private:
    static SeededRandom& Shared();
};

}  // namespace tumbla
