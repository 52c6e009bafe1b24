#include "game/bonus/LuckyEnergy.h"

// Placeholder until the lucky-energy record lands: an empty jar.

namespace tumbla {

void LuckyEnergy::InitCountTimeTask() {}
void LuckyEnergy::DoCountTimer(int32_t) {}
void LuckyEnergy::AddPower(int32_t) {}
void LuckyEnergy::ConsumeLuckyEnergy() {}
int32_t LuckyEnergy::LuckyPower() { return 0; }
int32_t LuckyEnergy::Times() { return 0; }
void LuckyEnergy::ResetForTests() {}

}  // namespace tumbla
