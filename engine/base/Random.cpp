/*
 * Produces seedable pseudo-random numbers and one generator shared by the process. A 32-bit seed
 * is stretched into the four state words, and every draw then goes through NextUInt64, which
 * advances that state. Equal seeds followed by the same calls therefore give the same sequence.
 */
#include "engine/base/Random.h"

#include <unistd.h>

#include <chrono>
#include <memory>

namespace tumbla {
namespace {

// Advances `x` through the reference, so repeated calls on one variable yield different words.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// `k` must be 1 to 63, since a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Mixing in the process id keeps processes that start on the same clock tick apart.
std::int32_t ClockSeed() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(now) ^
                                     (static_cast<std::uint64_t>(::getpid()) << 16));
}

// Uniform in [0, bound) without modulo bias.
std::uint64_t Below(SeededRandom& r, std::uint64_t bound) {
    // A multiple of `bound`; draws at or above it are repeated so each remainder is equally
    // likely. `bound` must not be zero.
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t x = 0;
    do {
        x = r.NextUInt64();
    } while (x >= limit);
    return x % bound;
}

}  // namespace

SeededRandom::SeededRandom() : SeededRandom(ClockSeed()) {}

SeededRandom::SeededRandom(std::int32_t seed) {
    // Going through uint32 keeps a negative seed from being sign-extended: -1 becomes 0xFFFFFFFF.
    std::uint64_t x = static_cast<std::uint32_t>(seed);
    for (auto& s : state) s = SplitMix(x);
}

std::uint64_t SeededRandom::NextUInt64() {
    // xoshiro256**
    const std::uint64_t result = Rotl(state[1] * 5, 7) * 9;
    const std::uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 45);
    return result;
}

std::int32_t SeededRandom::Next() {
    return static_cast<std::int32_t>(Below(*this, 2147483647u));
}

std::int32_t SeededRandom::Next(std::int32_t maxExclusive) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (maxExclusive <= 0) return 0;
    return static_cast<std::int32_t>(Below(*this, static_cast<std::uint64_t>(maxExclusive)));
}

std::int32_t SeededRandom::Next(std::int32_t minInclusive, std::int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Computed in 64 bits because the full int range spans 4294967295, too much for an int32.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<std::int32_t>(minInclusive + static_cast<std::int64_t>(Below(*this, span)));
}

double SeededRandom::NextDouble() {
    // Keeps the top 53 bits, all a double can hold exactly, so the result stays below 1.
    return static_cast<double>(NextUInt64() >> 11) * 0x1.0p-53;
}

SeededRandom& EngineRandom::Shared() {
    static SeededRandom shared;
    return shared;
}

void EngineRandom::InitState(std::int32_t seed) {
    // Assigns in place, so references from Shared() stay valid.
    Shared() = SeededRandom(seed);
}

void EngineRandom::ResetForTests() {
    Shared() = SeededRandom();
}

int EngineRandom::Range(int minInclusive, int maxExclusive) {
    return Shared().Next(minInclusive, maxExclusive);
}

float EngineRandom::Value() {
    // 24 random bits over 2^24 - 1 steps so both 0 and 1 can come out.
    const auto bits = static_cast<std::uint32_t>(Shared().NextUInt64() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

float EngineRandom::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    float v = minInclusive + (maxInclusive - minInclusive) * t;
    // Keep rounding from stepping past either bound.
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    // The bounds may come in either order, so they are sorted before clamping.
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

}  // namespace tumbla
