#include "game/bonus/Slots.h"

#include "game/state/UserData.h"

// Placeholder until the reels land: spins are only counted.

namespace tumbla {

bool Slots::isSlotings = false;
bool Slots::giveTime = false;

void Slots::CheckDoSlots() {}

void Slots::AddGiveSlotTime() {
    UserData::AddSlotsNum(1);
    giveTime = true;
}

void Slots::ShowMachine() {}

void Slots::ResetForTests() {
    isSlotings = false;
    giveTime = false;
}

}  // namespace tumbla
