#pragma once
// The player side's copy of the server time, set from every successful login
// answer and counted on with the real time since (RealtimeClock). The player
// rules (energy refill clock, daily grants, day change) read it through
// GameClock::ServerNowTicks once InstallAsServerTimeSource has run.

#include <cstdint>
#include <optional>

#include "engine/base/DateTime.h"

namespace tumbla {

class ServerTimeUtil {
public:
    // `timestamp`: whole seconds since 1970-01-01 00:00 UTC. With `offset`
    // (seconds) the time is taken as a local clock value: epoch + timestamp +
    // offset. Without it the UTC instant is converted to the device's zone.
    static void SetNetTime(int64_t timestamp, std::optional<int64_t> offset);

    // The time set plus the real time since; before the first login the empty
    // date (year 1) plus the seconds since launch.
    static DateTime Now();

    // Makes Now() the game's server-time source (GameClock).
    static void InstallAsServerTimeSource();

    static void ResetForTests();

private:
    static void SetNetTime(DateTime dateTime);
};

}  // namespace tumbla
