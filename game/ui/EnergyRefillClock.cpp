/*
 * Counts down to the next unit of energy, with the remaining seconds kept in UserData and not in
 * this object. CatchUp and Refresh start the clock, Refresh and Step stop it, and Advance turns
 * frame time into one-second steps. Starting sets untilStep to 0, so the first step runs on the
 * next Advance.
 */
#include "game/ui/EnergyRefillClock.h"

#include "game/core/GameClock.h"
#include "game/state/UserData.h"

namespace tumbla {

EnergyRefillClock::EnergyRefillClock(EnergyRefillClockDef d) : def(std::move(d)) {}

void EnergyRefillClock::CatchUp() {
    if (UserData::PhysicalCount() >= kMaxEnergy) return;
    const int64_t away = (GameClock::ServerNowTicks() - UserData::PhysicalTime()) / GameClock::TicksPerSecond;
    if (away > 0) {
        // 700 s away leaves r = 100. With 60 s on the countdown that gives -40, which wraps to 260
        // s in the following period.
        const int32_t r = static_cast<int32_t>(away % kSecondsPerUnit);
        if (r > 0) {
            int32_t left = UserData::PhysicalCountTime() - r;
            if (left <= 0) left += kSecondsPerUnit;
            UserData::SetPhysicalCountTime(left);
        }
    }
    UserData::SaveData();
    if (!running) {
        running = true;
        untilStep = 0.0;
    }
}

void EnergyRefillClock::Refresh() {
    const int32_t count = UserData::PhysicalCount();
    if (count >= kMaxEnergy) {
        if (running) {
            running = false;
            UserData::SaveData();
        }
    } else if (!running) {
        running = true;
        untilStep = 0.0;
    }
    if (def.mirrorCount) def.mirrorCount(count);
}

void EnergyRefillClock::Advance(double realSeconds) {
    if (!running) return;
    untilStep -= realSeconds;
    // A long frame runs the steps it covered, one per second, as the
    // one-second waits of a routine would.
    while (running && untilStep <= 0.0) {
        Step();
        untilStep += 1.0;
    }
}

void EnergyRefillClock::Step() {
    // -1 follows the step that showed 0. This step asks for the unit and shows 300 in the same
    // call, so requests are 301 steps apart.
    if (UserData::PhysicalCountTime() == -1) {
        UserData::SetPhysicalCountTime(kSecondsPerUnit);
        if (def.requestUnit) def.requestUnit([](const std::vector<TokenCoinNum>& nums) { UserData::PhysicalAdd(nums); });
    }
    const int32_t left = UserData::PhysicalCountTime();
    if (left < 0) {
        running = false;
        return;
    }
    shown = left;
    UserData::SetPhysicalCountTime(left - 1);
}

}  // namespace tumbla
