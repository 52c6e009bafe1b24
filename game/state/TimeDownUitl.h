#pragma once
// The daily-grant clock. After each login it checks, now and then every
// INTERVAL seconds, whether one of the day's check times (10:00, 12:00 and
// 21:00 local) has passed since the last check, and then refills the free
// tool uses (set to 1) and the token-by-video allowance (+10 per passed
// check time, at most 30); once per date it sets the no-video allowance to 10.
//
// Times are server-time ticks (GameClock::ServerNowTicks). The repeating
// check runs on the timer "TimeDownUitl"; starting again replaces it, which
// grants the same as several running checks would (each check moves its
// reference time to now). Main thread only.

#include <cstdint>

namespace tumbla {

class TimeDownUitl {
public:
    static constexpr int32_t INTERVAL = 30;  // seconds between checks
    static constexpr const char* TimerKey = "TimeDownUitl";

    // Called after every successful login.
    static void StartTimeDown();
    // One pass of the check loop (the timer calls it every INTERVAL seconds).
    static void Check();

    static int64_t am10();
    static int64_t am12();
    static int64_t pm09();
    static int64_t today();
    static int64_t now();

    static void ResetForTests();

    // The individual checks, with `now` and the check times as they are.
    static void WallShakeCheck();
    static void VideoCheck();
    static void NoVideoCheck();

private:
    static void ComputeCheckTimes();
};

}  // namespace tumbla
