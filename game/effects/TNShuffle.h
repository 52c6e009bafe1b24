#pragma once
// Shuffles arrays with a random generator of its own, apart from the shared
// engine random, so shuffling never shifts the board's other draws. Seed it
// to replay a run. Main thread only.

#include <cstdint>
#include <span>
#include <utility>

#include "engine/base/Random.h"

namespace tumbla {

class TNShuffle {
public:
    // Fisher-Yates: position i is swapped with a uniformly drawn position from
    // i to the end. Fewer than two elements stay as they are (and draw nothing).
    template <class T>
    static void Shuffle(std::span<T> array) {
        const int n = static_cast<int>(array.size());
        if (n < 2) return;
        SeededRandom& rng = Generator();
        for (int i = 0; i < n - 1; ++i) {
            const int j = rng.Next(i, n);
            if (j != i) std::swap(array[i], array[j]);
        }
    }
    template <class Container>
    static void Shuffle(Container& array) {
        Shuffle(std::span<typename Container::value_type>(array));
    }

    // Restarts the generator's sequence from `seed`.
    static void Seed(std::int32_t seed);
    // Back to a fresh clock-seeded generator.
    static void ResetForTests();

private:
    static SeededRandom& Generator();
};

}  // namespace tumbla
