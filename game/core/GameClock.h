#pragma once
// The game's clock seam. Date-times are int64 ticks of 100 ns since
// 0001-01-01 00:00:00, the unit the save file keeps. "Local" ticks are the
// wall clock of the machine's time zone (what the daily check times 10:00,
// 12:00 and 21:00 refer to); "UTC" ticks are universal time.
//
// Every reader of the time goes through here so tests can pin it. The
// network-time service plugs itself in as the server-time source.
//
// Automation runs use the scripted clock: the device's local time is a
// start instant plus the frame clock's real seconds (exact frame steps)
// plus the jumps of the script's "clock" steps, and the local server's
// real-time clock (RealtimeClock) counts the same seconds and jumps, so the
// server time stays on the device's base and timers agree with clocks.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/DateTime.h"

namespace tumbla {

class GameClock {
public:
    static constexpr int64_t TicksPerSecond = TimeSpan::TicksPerSecond;
    static constexpr int64_t TicksPerDay = TimeSpan::TicksPerDay;
    static constexpr int64_t UnixEpochTicks = DateTime::UnixEpochTicks;

    // Local wall-clock time now.
    static int64_t NowTicks();
    // Universal time now.
    static int64_t UtcNowTicks();
    // The trusted "server" time now; the local clock until a source is set.
    static int64_t ServerNowTicks();
    // Game time in seconds since launch (the engine's scaled clock).
    static double GameTimeSeconds();

    // Installs the server-time source (the network-time service); empty restores the local clock.
    static void SetServerTimeSource(std::function<int64_t()> source);
    // Installs the game-time source (the engine's frame clock).
    static void SetGameTimeSource(std::function<double()> source);

    // Starts the scripted clock at the local time `startLocalTicks`.
    // `realSeconds` is the frame clock's unscaled seconds since launch
    // (default: the current world's).
    static void UseScriptedClock(int64_t startLocalTicks, std::function<double()> realSeconds = {});
    static bool IsScripted();
    // Sets the device's local time. Before the first frame this only moves
    // the start instant; once time has run it is a forward jump of every
    // clock, and an instant before the device time is refused (the error
    // text; empty when done).
    static std::string SetScriptedNow(int64_t localTicks);
    // Moves every clock forward by `seconds` (> 0) at once, as a machine
    // that slept that long would see it. False without the scripted clock.
    static bool JumpScripted(double seconds);
    // The seconds the local server's real-time clock counts: the frame
    // clock's real seconds plus the jumps.
    static double ScriptedRealSeconds();

    // Tests: pin local, UTC and server time to `ticks` (one value; tests run in UTC).
    static void SetNowForTests(int64_t ticks);
    static void SetGameTimeForTests(double seconds);
    static void ResetForTests();

    // Midnight of the date of `ticks`.
    static constexpr int64_t DateOf(int64_t ticks) { return ticks - ticks % TicksPerDay; }
    // Ticks of a civil date and time (proleptic Gregorian, no time zone applied);
    // year 1 (logged) for fields that make no date.
    static int64_t FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
};

}  // namespace tumbla
