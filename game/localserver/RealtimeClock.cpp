/*
 * Supplies elapsed seconds from the first of three sources that applies: an installed test source,
 * the scripted game clock, or the machine's boot clock.
 */
#include "game/localserver/RealtimeClock.h"

#include <time.h>

#include <chrono>

#include "game/core/GameClock.h"

namespace tumbla::ShadowServer {
namespace {

std::function<double()>& Source() {
    static std::function<double()> source;
    return source;
}

}  // namespace

double RealtimeClock::BootSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
    // Kernels without it (older than 2.6.39) count without suspend.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double RealtimeClock::Seconds() {
    // The order matters: a test source wins even in a scripted run.
    if (Source()) return Source()();
    if (GameClock::IsScripted()) return GameClock::ScriptedRealSeconds();
    // Set once, by the first call that gets this far; that call returns about 0 and later ones
    // count from it.
    static const double start = BootSeconds();
    return BootSeconds() - start;
}

void RealtimeClock::SetSourceForTests(std::function<double()> source) {
    Source() = std::move(source);
}

void RealtimeClock::ResetForTests() {
    Source() = nullptr;
}

}  // namespace tumbla::ShadowServer
