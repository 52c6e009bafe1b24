#include "game/core/GameClock.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace tumbla {
namespace {

struct ClockState {
    std::optional<int64_t> fixedNow;
    std::optional<double> fixedGameTime;
    std::function<int64_t()> serverSource;
    std::function<double()> gameTimeSource;
};

ClockState& State() {
    static ClockState state;
    return state;
}

const std::chrono::steady_clock::time_point& LaunchTime() {
    static const auto launch = std::chrono::steady_clock::now();
    return launch;
}

int64_t SystemUtcTicks() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return GameClock::UnixEpochTicks + sinceEpoch * 10;
}

// Days from 1970-01-01 to a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

int64_t GameClock::UtcNowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    return SystemUtcTicks();
}

int64_t GameClock::NowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    const int64_t utc = SystemUtcTicks();
    const std::time_t secs = static_cast<std::time_t>((utc - UnixEpochTicks) / TicksPerSecond);
    std::tm local{};
    localtime_r(&secs, &local);
    return utc + static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

int64_t GameClock::ServerNowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    if (State().serverSource) return State().serverSource();
    return NowTicks();
}

double GameClock::GameTimeSeconds() {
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
    State() = ClockState{};
}

int64_t GameClock::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return UnixEpochTicks + (days * 86'400 + hour * 3600 + minute * 60 + second) * TicksPerSecond;
}

}  // namespace tumbla
