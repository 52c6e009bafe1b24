#pragma once
// The slot machine above the board: plays every spin the player holds, one
// after the other, at night only. All its state is static.

#include <cstdint>

#include "engine/core/Component.h"

namespace tumbla {

class Slots : public Component {
public:
    // A spin request or its animation/effect is in progress.
    static bool isSlotings;
    // The next spin is a granted one (read and cleared by the local server).
    static bool giveTime;

    // Spins if allowed (night, nothing in progress, spins held).
    static void CheckDoSlots();
    // One granted spin (a collection success or a crazy night).
    static void AddGiveSlotTime();
    // The machine object is shown from the first night on.
    static void ShowMachine();
    static void ResetForTests();
};

}  // namespace tumbla
