#pragma once
// The energy refill countdown: one unit of energy every 301 s of countdown
// while the energy is below 40. The main screen's energy counter
// (UIMainCoinNumber) owns one and advances it every frame.
//
// Steps (all on the main thread):
//   CatchUp   once at creation: the part of a 300 s period spent away since
//             UserData::PhysicalTime comes off PhysicalCountTime (whole
//             periods are credited by the local server at login).
//   Refresh   at creation and on UPDATE_PHYSICAL: below 40 the countdown
//             runs, at 40 or more it stops (saving the player state if it
//             was running); the count is mirrored into the server.
//   Advance   every frame with the real frame time: one countdown step per
//             second. A step at PhysicalCountTime -1 asks for one unit and
//             restarts at 300, so the counter shows 300 down to 0.

#include <cstdint>
#include <functional>
#include <vector>

#include "game/state/RewardCounts.h"

namespace tumbla {

struct EnergyRefillClockDef {
    // Asks the server for the unit; `answer` gets the units on success only.
    std::function<void(std::function<void(const std::vector<TokenCoinNum>&)> answer)> requestUnit;
    // Copies the player's energy count into the server's store.
    std::function<void(int32_t count)> mirrorCount;
};

class EnergyRefillClock {
public:
    static constexpr int32_t kMaxEnergy = 40;
    static constexpr int32_t kSecondsPerUnit = 300;

    explicit EnergyRefillClock(EnergyRefillClockDef def);

    void CatchUp();
    void Refresh();
    void Advance(double realSeconds);

    bool Running() const { return running; }
    // The seconds last shown by a countdown step (-1 before the first).
    int32_t Shown() const { return shown; }

private:
    void Step();

    EnergyRefillClockDef def;
    bool running = false;
    double untilStep = 0.0;
    int32_t shown = -1;
};

}  // namespace tumbla
