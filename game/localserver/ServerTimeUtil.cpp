/*
 * Keeps a server clock as two values: the last time set, and the real-time reading taken at that
 * moment. Now adds the real seconds passed since then, so changes to the device's clock setting
 * have no part in the sum. After InstallAsServerTimeSource, GameClock gets its server ticks from
 * here.
 */
#include "game/localserver/ServerTimeUtil.h"

#include <algorithm>
#include <string>

#include "game/core/GameClock.h"
#include "game/foundation/Log.h"
#include "game/localserver/RealtimeClock.h"

namespace tumbla {
namespace {

struct State {
    DateTime _netTime;
    double _realtimeSinceGetNetTime = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void ServerTimeUtil::SetNetTime(int64_t timestamp, std::optional<int64_t> offset) {
    // Outside values beyond the calendar's range are clamped first, so the
    // tick products cannot overflow (DateTime then clamps to its own range).
    constexpr int64_t kLimit = 400'000'000'000;  // seconds; > 10,000 years
    timestamp = std::clamp(timestamp, -kLimit, kLimit);
    if (offset) offset = std::clamp(*offset, -kLimit, kLimit);
    DateTime t(DateTime::UnixEpochTicks);
    t = t.AddTicks(timestamp * TimeSpan::TicksPerSecond);
    if (offset) {
        // The offset has already moved the value to local clock time, so it is only marked as
        // Local; converting it as well would shift it twice.
        t = t.AddTicks(*offset * TimeSpan::TicksPerSecond).SpecifyKind(DateTimeKind::Local);
    } else {
        t = t.SpecifyKind(DateTimeKind::Utc).ToLocalTime();
    }
    SetNetTime(t);
    Log::D("ShadowServer", "[ServerTime] timestamp:{0}, offset:{1}, time:{2}", timestamp,
           offset ? std::to_string(*offset) : std::string(), t.ToString());
}

void ServerTimeUtil::SetNetTime(DateTime dateTime) {
    // Both halves must change together, or Now would count from the wrong moment.
    S()._netTime = dateTime;
    S()._realtimeSinceGetNetTime = ShadowServer::RealtimeClock::Seconds();
}

DateTime ServerTimeUtil::Now() {
    return S()._netTime.AddSeconds(ShadowServer::RealtimeClock::Seconds() - S()._realtimeSinceGetNetTime);
}

void ServerTimeUtil::InstallAsServerTimeSource() {
    GameClock::SetServerTimeSource([] { return Now().Ticks(); });
}

void ServerTimeUtil::ResetForTests() {
    S() = State{};
}

}  // namespace tumbla
