/*
 * Refills free tool uses and token allowances when daily check times pass. A static Clock holds
 * one sampled `now` and the check times derived from its date, and the three checks compare these
 * with the last-check times kept in UserData. StartTimeDown fills the clock before running the
 * checks, then hands Check to a repeating timer. Each check ends by moving its own reference time
 * to `now`, so the same check time is not granted twice.
 */
#include "game/state/TimeDownUitl.h"

#include <algorithm>

#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

struct Clock {
    int64_t now = 0, today = 0, am10 = 0, am12 = 0, pm09 = 0;
};

Clock& C() {
    static Clock clock;
    return clock;
}

constexpr int64_t kHour = 3600 * GameClock::TicksPerSecond;
constexpr int64_t kDay = GameClock::TicksPerDay;

bool StrictlyBetween(int64_t t, int64_t lo, int64_t hi) {
    return lo < t && t < hi;
}

}  // namespace

int64_t TimeDownUitl::am10() {
    return C().am10;
}
int64_t TimeDownUitl::am12() {
    return C().am12;
}
int64_t TimeDownUitl::pm09() {
    return C().pm09;
}
int64_t TimeDownUitl::today() {
    return C().today;
}
int64_t TimeDownUitl::now() {
    return C().now;
}

void TimeDownUitl::ComputeCheckTimes() {
    // Needs C().now set first; the hours are added to the start of that date.
    C().today = GameClock::DateOf(C().now);
    C().am10 = C().today + 10 * kHour;
    C().am12 = C().today + 12 * kHour;
    C().pm09 = C().today + 21 * kHour;
}

void TimeDownUitl::StartTimeDown() {
    C().now = GameClock::ServerNowTicks();
    ComputeCheckTimes();
    NoVideoCheck();
    Check();
    TimerManager::Start(
        TimerKey, [] { Check(); }, 0.0f, static_cast<float>(INTERVAL), TimerManager::Endless);
}

void TimeDownUitl::Check() {
    C().now = GameClock::ServerNowTicks();
    // These two run before the date rolls over, so the first pass after midnight still measures
    // against the old day's check times. A last check at 20:00 followed by one at 00:30 thus sees
    // 21:00 as passed.
    WallShakeCheck();
    VideoCheck();
    if (GameClock::DateOf(C().now) != C().today) {
        ComputeCheckTimes();
        NoVideoCheck();
    }
}

void TimeDownUitl::WallShakeCheck() {
    const Clock& c = C();
    const int64_t last = UserData::WallFreeCheckTime();
    // The first test covers a last check before yesterday's 21:00: last at 20:00 yesterday is due
    // at 08:00 today, while last at 22:00 waits until 10:00 has passed. The uses are set to 1, so
    // missed times do not add up.
    const bool due = (GameClock::DateOf(last) != c.today && last < c.pm09 - kDay) ||
                     StrictlyBetween(c.am10, last, c.now) || StrictlyBetween(c.am12, last, c.now) ||
                     StrictlyBetween(c.pm09, last, c.now);
    if (due) {
        UserData::SetWallFreeCount(1);
        UserData::SetShakeFreeCount(1);
        UserData::SetNoBaffleFreeCount(1);
    }
    UserData::SetWallFreeCheckTime(c.now);
}

void TimeDownUitl::VideoCheck() {
    const Clock& c = C();
    const int64_t last = UserData::GetTokenByVideoTime();
    int32_t b = 0;
    for (int64_t check : {c.am10, c.am12, c.pm09}) {
        if (GameClock::DateOf(last) == c.today) {
            b += StrictlyBetween(check, last, c.now) ? 1 : 0;
        } else {
            // For a last check on an earlier date, yesterday's occurrence of each time is counted.
            // Last at 11:00 yesterday and now 08:00 gives 12:00 and 21:00, so b is 2 and an
            // allowance of 15 rises by 20 and is capped at 30.
            b += check - kDay > last ? 1 : 0;
        }
    }
    if (b > 0) {
        const int32_t allowance = std::clamp(UserData::GetTokenByVideoCount() + 10 * b, 0, 30);
        UserData::SetGetTokenByVideoCount(allowance);
        // The mirror gets the same clamped value, so the local server's count matches the
        // player's.
        UserData::ServerMirror().SetGetTokenByVideoCount(allowance);
        if (UserData::CounterInfo()->launchTimes > 1)
            Util::ShowContent("New tokens has arrived, come on try your luck.", 1);
    }
    UserData::SetGetTokenByVideoTime(c.now);
}

void TimeDownUitl::NoVideoCheck() {
    const Clock& c = C();
    // Sets the allowance to 10 rather than adding, so unused grants do not carry over to a new
    // date.
    if (GameClock::DateOf(UserData::GetTokenNoVideoTime()) != c.today) {
        UserData::SetGetTokenNoVideoCount(10);
        UserData::ServerMirror().SetGetTokenNoVideoCount(10);
    }
    UserData::SetGetTokenNoVideoTime(c.now);
}

void TimeDownUitl::ResetForTests() {
    C() = Clock{};
}

}  // namespace tumbla
