#pragma once
// Two remembered times (ticks, see GameClock). Stored under Attr::TimeInfo.

#include <cstdint>

namespace tumbla {

struct TimeInfo {
    int64_t lastLoginTime = 0;      // server time of the last successful login
    int64_t offerwallWaitTime = 0;  // server time of the first login; read by the offerwall gate
    bool operator==(const TimeInfo&) const = default;
};

}  // namespace tumbla
