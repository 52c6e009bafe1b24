/*
 * Answers what time it is from one shared state, trying its sources in a fixed order: a pinned
 * test value, then the scripted clock or an installed source, then the machine. The scripted clock
 * stores no current time; it computes it on each read from a start instant, the real seconds and
 * the jumps added so far. Server time without its own source falls back to local time, and so
 * follows the pinned or scripted clock too.
 */
#include "game/core/GameClock.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "engine/base/DateTime.h"
#include "engine/core/Time.h"

namespace tumbla {
namespace {

// The optionals tell "not pinned" apart from a pinned value of 0, which is a valid time.
struct ClockState {
    std::optional<int64_t> fixedNow;
    std::optional<double> fixedGameTime;
    std::function<int64_t()> serverSource;
    std::function<double()> gameTimeSource;
    // The scripted clock (automation runs).
    bool scripted = false;
    int64_t scriptedStart = 0;  // local ticks at real second 0
    double jumped = 0.0;        // seconds added by jumps
    std::function<double()> realSeconds;
};

ClockState& State() {
    static ClockState state;
    return state;
}

const std::chrono::steady_clock::time_point& LaunchTime() {
    // Captured on the first call and kept from then on. The steady clock is used because it does
    // not move when the machine's wall clock is changed.
    static const auto launch = std::chrono::steady_clock::now();
    return launch;
}

int64_t ScriptedLocalTicks() {
    const ClockState& s = State();
    const double real = s.realSeconds ? s.realSeconds() : 0.0;
    // With 2.5 real seconds and 10 jumped, 12.5 s gives 125,000,000 ticks on top of the start.
    // Rounding avoids losing a tick when the floating-point product falls just below a whole
    // number.
    return s.scriptedStart + static_cast<int64_t>(std::llround((real + s.jumped) * GameClock::TicksPerSecond));
}

}  // namespace

int64_t GameClock::UtcNowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    // Converted from the scripted local time, so that local and UTC readings describe the same
    // instant.
    if (State().scripted) return DateTime(ScriptedLocalTicks(), DateTimeKind::Local).ToUniversalTime().Ticks();
    return DateTime::UtcNow().Ticks();
}

int64_t GameClock::NowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    if (State().scripted) return ScriptedLocalTicks();
    return DateTime::Now().Ticks();
}

void GameClock::UseScriptedClock(int64_t startLocalTicks, std::function<double()> realSeconds) {
    ClockState& s = State();
    s.scripted = true;
    s.scriptedStart = startLocalTicks;
    // Starting the clock again discards earlier jumps. A time pinned with SetNowForTests still
    // takes precedence over it.
    s.jumped = 0.0;
    s.realSeconds = realSeconds ? std::move(realSeconds) : [] { return Time::RealtimeSinceStartup(); };
}

bool GameClock::IsScripted() {
    return State().scripted;
}

double GameClock::ScriptedRealSeconds() {
    const ClockState& s = State();
    return (s.realSeconds ? s.realSeconds() : 0.0) + s.jumped;
}

std::string GameClock::SetScriptedNow(int64_t localTicks) {
    ClockState& s = State();
    if (!s.scripted) return "the clock is the machine's (automation runs only)";
    // At this point the start itself can move, backwards as well, and no jump is recorded, so the
    // seconds counted stay at 0.
    if (ScriptedRealSeconds() <= 0.0) {  // nothing has counted on the clock yet
        s.scriptedStart = localTicks;
        return {};
    }
    const int64_t now = ScriptedLocalTicks();
    if (localTicks < now) {
        return "the game is running: the clock only moves forward (it reads " +
               DateTime(now, DateTimeKind::Local).ToString("yyyy-MM-dd HH:mm:ss") + ")";
    }
    // Recorded as a jump instead of a new start, so ScriptedRealSeconds advances by the same
    // amount. Going from 09:00:00 to 09:59:50 adds 3,590 s; setting the time it already reads adds
    // 0.
    s.jumped += static_cast<double>(localTicks - now) / TicksPerSecond;
    return {};
}

bool GameClock::JumpScripted(double seconds) {
    // Written as a negated comparison so that NaN is refused too, since `NaN > 0.0` is false.
    if (!State().scripted || !(seconds > 0.0)) return false;
    State().jumped += seconds;
    return true;
}

int64_t GameClock::ServerNowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    if (State().serverSource) return State().serverSource();
    return NowTicks();
}

double GameClock::GameTimeSeconds() {
    // Pinned separately from the date-time: SetNowForTests leaves game time running.
    if (State().fixedGameTime) return *State().fixedGameTime;
    if (State().gameTimeSource) return State().gameTimeSource();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - LaunchTime()).count();
}

void GameClock::SetServerTimeSource(std::function<int64_t()> source) {
    State().serverSource = std::move(source);
}
void GameClock::SetGameTimeSource(std::function<double()> source) {
    State().gameTimeSource = std::move(source);
}
void GameClock::SetNowForTests(int64_t ticks) {
    State().fixedNow = ticks;
}
void GameClock::SetGameTimeForTests(double seconds) {
    State().fixedGameTime = seconds;
}
void GameClock::ResetForTests() {
    // Also drops the installed sources and the scripted clock, not just the pinned values.
    State() = ClockState{};
}

int64_t GameClock::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    // Invalid fields are logged by DateTime and give year 1.
    return DateTime(year, month, day, hour, minute, second).Ticks();
}

}  // namespace tumbla
