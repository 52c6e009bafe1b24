#include "game/core/GameClock.h"

#include <chrono>
#include <optional>

#include "engine/base/DateTime.h"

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

}  // namespace

int64_t GameClock::UtcNowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    return DateTime::UtcNow().Ticks();
}

int64_t GameClock::NowTicks() {
    if (State().fixedNow) return *State().fixedNow;
    return DateTime::Now().Ticks();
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
    // Invalid fields are logged by DateTime and give year 1.
    return DateTime(year, month, day, hour, minute, second).Ticks();
}

}  // namespace tumbla
