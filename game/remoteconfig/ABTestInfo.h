#pragma once
// The player's group of each A/B test: drawn once per installation (kept in
// the preferences under the test's name) and overridden by the online game
// configuration while a scheme for the test says so. Main thread only.

#include <cstdint>
#include <map>

#include "game/core/GameSeams.h"

namespace tumbla {

class ABTestInfo {
public:
    // The number of groups of each test.
    static const std::map<ABTestType, int32_t>& abMaxRange();
    // The player's own group of each test, fixed at first use.
    static const std::map<ABTestType, ABTestState>& cache();

    // The remote state when it is not Random, else the player's own group.
    static ABTestState GetABTestState(ABTestType type);

    static void ResetForTests();
};

}  // namespace tumbla
