#include "game/bonus/LuckyRoulette.h"

// Placeholder until the wheel lands: spins are only counted.

namespace tumbla {

int32_t LuckyRoulette::countTime = 0;

void LuckyRoulette::CheckDoRoulette() {}
bool LuckyRoulette::IsRunning() { return false; }
void LuckyRoulette::StartFreeTime() {}
void LuckyRoulette::ResetForTests() { countTime = 0; }

}  // namespace tumbla
