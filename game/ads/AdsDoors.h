#pragma once
// What the ads need from subsystems they do not include.
//
// AdsLuckyEnergyDoor: every rewarded video that closes after a completed
// view adds ADManager::kLuckyPowerPerVideo (10) to the lucky-energy jar.
// Called by the ad manager's always-notify on the main thread, after the
// caller's reward. The day/night cycle owns the jar and installs the door
// from its own start-up; until then the default does nothing (the ads'
// dump still counts the grants).

#include <cstdint>

#include "engine/base/Door.h"

namespace tumbla {

class AdsLuckyEnergyDoor : public Door<AdsLuckyEnergyDoor> {
public:
    virtual void AddPower(int32_t /*power*/) {}
};

}  // namespace tumbla
