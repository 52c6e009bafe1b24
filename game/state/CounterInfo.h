#pragma once
// Per-player counters, tutorial flags and the personal balance caps.
// Stored under Attr::CounterInfo.

#include <cstdint>

namespace tumbla {

struct CounterInfo {
    int32_t launchTimes = 0;
    int32_t todayWatchADTimes = 0;
    int32_t todayCostTokenTimes = 0;
    int32_t todaySlotsCount = 0;
    int32_t todayWatchClearADTimes = 0;
    int32_t todayWatchLightADTimes = 0;
    int32_t todayBuyPhysicalTimes = 0;
    int32_t adTimes2Tower = 0;  // reserved
    int32_t wallGuideStep = 0;
    int32_t freeTimeGuideStep = 0;
    int32_t shakeGuideStep = 0;
    int32_t offerGuideStep = 0;
    bool isRateGuideFinish = false;
    bool hasCollectSuccess = false;
    int32_t endlessTimes = 0;
    bool enableFlyBuff = true;
    int32_t flyBuffLeftTime = 0;  // seconds
    float coinLimit = 0;          // personal dollar cap, 94.00-97.99
    int32_t amazionLimit = 0;     // personal gift-card cap, 46-48

    bool operator==(const CounterInfo&) const = default;

    // A new record: fly-buff offered, caps drawn.
    static CounterInfo Create();

    // Draws a cap that is out of range again: coinLimit in whole hundredths
    // 94.00-97.99, amazionLimit 46-48.
    void CheckValue();

    // Zeroes the daily counters; run when a login falls on a new date.
    void OnNewDayRefresh();
};

}  // namespace tumbla
