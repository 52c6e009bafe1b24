/*
 * Gives static access to the current world's time state, reading an all-default state when there
 * is no world and dropping writes in that case, and implements the steady wall clock.
 */
#include "engine/core/Time.h"

#include "engine/base/EngineLog.h"
#include "engine/core/World.h"

namespace tumbla {

double SteadyClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

namespace {
const TimeState kNoTime{};
const TimeState& Current() {
    World* w = World::Current();
    return w ? w->time : kNoTime;
}
}  // namespace

double Time::GameTime() { return Current().time; }
double Time::RealtimeSinceStartup() { return Current().realtimeSinceStartup; }
float Time::DeltaTime() { return Current().deltaTime; }
float Time::UnscaledDeltaTime() { return Current().unscaledDeltaTime; }
float Time::TimeScale() { return Current().timeScale; }
int64_t Time::FrameCount() { return Current().frameCount; }
float Time::FixedDeltaTime() { return Current().fixedDeltaTime; }

void Time::SetTimeScale(float scale) {
    World* w = World::Current();
    if (!w) return;
    // Written as a negated >= so that NaN, for which every such comparison is false, is refused
    // along with negative values. Zero passes and pauses game time.
    if (!(scale >= 0.0f)) {
        EngineLog::Write(LogSeverity::Warning, "[Time] time scale must be >= 0, ignored");
        return;
    }
    w->time.timeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    World* w = World::Current();
    if (!w) return;
    // Unlike the time scale, zero is refused here too, as is NaN.
    if (!(seconds > 0.0f)) {
        EngineLog::Write(LogSeverity::Warning, "[Time] fixed step must be > 0, ignored");
        return;
    }
    w->time.fixedDeltaTime = seconds;
}

}  // namespace tumbla
