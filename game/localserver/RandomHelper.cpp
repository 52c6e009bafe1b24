/*
 * Makes the local server's weighted and uniform draws from one generator created on first use.
 * random() settles the seed at that moment: a usable server.seed, otherwise OsSeed. GetResult and
 * Range advance the same generator, so a replay needs the same calls in the same order. PickIndex
 * holds the weighted choice apart from the drawing and leaves the generator untouched.
 */
#include "game/localserver/RandomHelper.h"

#include <sys/random.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

#include "engine/crypto/Crypto.h"
#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"

namespace tumbla::ShadowServer {
namespace {

struct State {
    std::optional<SeededRandom> random;
    int32_t seed = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

// Tries the sources in turn and accepts one just when it delivers all four bytes; the clock is the
// last resort, so a seed is returned in every case.
int32_t RandomHelper::OsSeed() {
    uint32_t bits = 0;
    if (const auto bytes = Crypto::RandomBytes(sizeof bits); bytes && bytes->size() == sizeof bits) {
        std::memcpy(&bits, bytes->data(), sizeof bits);
        return static_cast<int32_t>(bits);
    }
    if (getrandom(&bits, sizeof bits, 0) == static_cast<ssize_t>(sizeof bits)) {
        return static_cast<int32_t>(bits);
    }
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (urandom.read(reinterpret_cast<char*>(&bits), sizeof bits)) return static_cast<int32_t>(bits);
    Log::W("ShadowServer", "[RandomHelper] no OS random source; seeding from the clock");
    return static_cast<int32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::optional<int32_t> RandomHelper::ParseSeed(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Read as 64 bits so the unsigned half of the range survives until the test below: 4294967295
    // becomes -1, and 4294967296 is refused. from_chars skips no spaces and takes no plus sign, so
    // " 5" and "+5" are refused too.
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (v < std::numeric_limits<int32_t>::min() || v > int64_t{std::numeric_limits<uint32_t>::max()}) return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

SeededRandom& RandomHelper::random() {
    if (!S().random) {
        const std::string text = Settings::Global().GetString("server.seed", "");
        const std::optional<int32_t> fixed = ParseSeed(text);
        // Unusable text is reported and then treated like an absent setting.
        if (!fixed && !text.empty())
            Log::W("ShadowServer", "[RandomHelper] server.seed \"{0}\" is not a 32-bit number; seeding from the OS", text);
        S().seed = fixed ? *fixed : OsSeed();
        if (fixed) Log::I("ShadowServer", "[RandomHelper] draws seeded from server.seed {0}", S().seed);
        S().random.emplace(S().seed);
    }
    return *S().random;
}

int32_t RandomHelper::GetRandomSeed() {
    // Called for its side effect: before the first draw the seed has not been chosen yet.
    random();
    return S().seed;
}

int32_t RandomHelper::PickIndex(std::span<const int32_t> weights, int64_t r) {
    int64_t total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // With weights 25, 5, 1, r = 25 gives index 0, 26 gives 1, 31 gives 2 and 32 gives -1. A
        // zero or negative weight leaves the total unchanged, so its index is never the first to
        // reach r.
        total += std::max(weights[i], 0);
        if (r >= 1 && total >= r) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t RandomHelper::GetResult(std::span<const int32_t> weights) {
    int64_t sum = 0;
    for (int32_t w : weights) sum += std::max(w, 0);
    if (sum <= 0) return -1;
    int64_t r;
    // Next excludes its upper bound, so sum + 1 has to fit in an int32_t; the strict comparison
    // leaves the largest value to the 64-bit branch.
    if (sum < std::numeric_limits<int32_t>::max()) {
        r = random().Next(1, static_cast<int32_t>(sum) + 1);
    } else {
        r = 1 + static_cast<int64_t>(random().NextUInt64() % static_cast<uint64_t>(sum));
    }
    return PickIndex(weights, r);
}

int32_t RandomHelper::Range(int32_t minInclusive, int32_t maxExclusive) {
    return random().Next(minInclusive, maxExclusive);
}

void RandomHelper::SeedForTests(int32_t seed) {
    // Seed and generator are set together, so GetRandomSeed reports this seed and random() does
    // not consult server.seed.
    S().seed = seed;
    S().random.emplace(seed);
}

void RandomHelper::ResetForTests() {
    // The next use chooses a seed again through random(), where a server.seed setting still comes
    // before the OS source.
    S() = State{};
}

}  // namespace tumbla::ShadowServer
