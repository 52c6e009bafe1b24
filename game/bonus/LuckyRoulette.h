#pragma once
// The lucky roulette on the board: plays every roulette spin the player
// holds by day, one after the other. All its state is static.

#include <cstdint>

#include "engine/core/Component.h"

namespace tumbla {

class LuckyRoulette : public Component {
public:
    // Spins if allowed (not night, nothing in progress, spins held).
    static void CheckDoRoulette();
    // A request, wheel animation or prize sequence is in progress.
    static bool IsRunning();
    // Seconds of free time left; > 0 while free time runs (drops cost no energy).
    static int32_t countTime;
    static bool IsFreeTimeRunning() { return countTime > 0; }
    // 30 s of free drops (also started from the free-time panel).
    static void StartFreeTime();
    static void ResetForTests();
};

}  // namespace tumbla
