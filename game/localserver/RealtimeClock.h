#pragma once
// Real (unscaled) seconds since launch, the clock both server-time copies
// count on. It ignores the device clock, so changing the device's time
// moves neither copy. Until the engine's time service is merged this is a
// steady clock started at first use; tests install their own source.

#include <functional>

namespace tumbla::ShadowServer {

class RealtimeClock {
public:
    static double Seconds();
    static void SetSourceForTests(std::function<double()> source);
    static void ResetForTests();
};

}  // namespace tumbla::ShadowServer
