/*
 * Draws a player's two personal caps when they are unset or out of range, and clears the daily
 * counters.
 */
#include "game/state/CounterInfo.h"

#include "engine/base/Random.h"

namespace tumbla {

CounterInfo CounterInfo::Create() {
    CounterInfo c;
    c.enableFlyBuff = true;
    c.CheckValue();
    return c;
}

void CounterInfo::CheckValue() {
    // A fresh record holds 0, which is below 94 and so forces a draw; a drawn 9437 becomes 94.37.
    if (coinLimit > 98.0f || coinLimit < 94.0f) {
        coinLimit = static_cast<float>(EngineRandom::Range(9400, 9800)) / 100.0f;
    }
    if (amazionLimit < 46 || amazionLimit > 48) amazionLimit = EngineRandom::Range(46, 49);
}

void CounterInfo::OnNewDayRefresh() {
    todayWatchClearADTimes = 0;
    todayWatchLightADTimes = 0;
    offerGuideStep = 0;
    endlessTimes = 0;
    todayBuyPhysicalTimes = 0;
    todaySlotsCount = 0;
    todayWatchADTimes = 0;
    todayCostTokenTimes = 0;
}

}  // namespace tumbla
