#pragma once
// Real (unscaled) seconds since launch, the clock both server-time copies
// count on. It ignores the device clock, so changing the device's time
// moves neither copy.
//
// It keeps counting while the machine sleeps (CLOCK_BOOTTIME, not the
// monotonic clock, which stops during suspend): a laptop closed for a night
// comes back to a night's worth of offline energy. In automation runs it is
// the scripted clock's real seconds (GameClock::ScriptedRealSeconds), so the
// server time moves with the script's frames and clock jumps. Tests install
// their own source.

#include <functional>

namespace tumbla::ShadowServer {

class RealtimeClock {
public:
    static double Seconds();
    // Seconds of the machine's suspend-counting clock since an arbitrary origin.
    static double BootSeconds();
    static void SetSourceForTests(std::function<double()> source);
    static void ResetForTests();
};

}  // namespace tumbla::ShadowServer
