#pragma once
// Frame time: scaled game time, unscaled real time, time scale, frame count
// and the fixed physics step.
//
// All values are seconds. Game time advances by dt * timeScale each frame;
// real time by dt whatever the scale. A time scale of 0 freezes game time,
// FixedUpdate and routines waiting on game seconds, but frames, Update and
// real-time waits go on. The World owns one TimeState; the static Time
// accessors read the current world's (zero when there is none).

#include <chrono>
#include <cstdint>

namespace tumbla {

// Where the app host reads the wall clock from. Tests inject ManualClock.
class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic seconds since an arbitrary origin.
    virtual double Now() = 0;
};

class SteadyClock final : public IClock {
public:
    double Now() override;

private:
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
};

class ManualClock final : public IClock {
public:
    double Now() override { return now; }
    void Advance(double seconds) { now += seconds; }
    double now = 0.0;
};

struct TimeState {
    double time = 0.0;               // game seconds since start (scaled)
    double realtimeSinceStartup = 0.0;  // real seconds since start (unscaled)
    float deltaTime = 0.0f;          // scaled seconds of this frame (fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    float timeScale = 1.0f;          // 0 pauses game time; negative values are refused
    int64_t frameCount = 0;          // 1 in the first frame
    float fixedDeltaTime = 1.0f / 60.0f;
    double fixedTime = 0.0;          // game time at the start of the current/last fixed step
    int maxFixedStepsPerFrame = 5;   // guard against the spiral of death; excess time is dropped
    double fixedAccumulator = 0.0;
    bool inFixedStep = false;
};

class Time {
public:
    static double GameTime();
    static double RealtimeSinceStartup();
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int64_t FrameCount();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
};

}  // namespace tumbla
