#pragma once
// The local server's one random generator, seeded once per process with 4
// bytes from the cryptographic source (OpenSSL's RAND_bytes through
// Crypto::RandomBytes; getrandom(2) or /dev/urandom when that fails).
// The draws themselves are not secret; the seed only keeps players apart.
// The setting "server.seed" (a decimal 32-bit number; empty: the OS source)
// fixes the seed instead, so a scripted run replays its draws exactly.
//
// Main thread only; the generator is not guarded.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/base/Random.h"

namespace tumbla::ShadowServer {

class RandomHelper {
public:
    // Weighted pick: s = sum of the weights; r uniform in 1..s; the first
    // index whose running total reaches r. -1 when s is 0. Negative weights
    // count as 0.
    static int32_t GetResult(std::span<const int32_t> weights);
    // The pick for a given r (1..s), without drawing; -1 when r is outside.
    static int32_t PickIndex(std::span<const int32_t> weights, int64_t r);
    // Uniform integer in [minInclusive, maxExclusive) from the server generator.
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive);

    // The seed the generator started from.
    static int32_t GetRandomSeed();

    // Restarts the generator from `seed` (tests, replays).
    static void SeedForTests(int32_t seed);
    // Back to a fresh seed from the OS source.
    static void ResetForTests();

    // 4 bytes of the OS cryptographic source as a 32-bit number.
    static int32_t OsSeed();
    // The seed a "server.seed" value stands for: nothing for empty text (the
    // OS source) and for text that is not a whole number in the 32-bit range
    // (unsigned numbers up to 2^32 - 1 wrap to their signed form).
    static std::optional<int32_t> ParseSeed(std::string_view text);

private:
    static SeededRandom& random();
};

}  // namespace tumbla::ShadowServer
