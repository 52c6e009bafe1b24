#pragma once
// Runs the frame loop, headless or on a platform backend, and delivers the
// application's pause/resume/quit requests.
//
// One loop iteration (AppHost::Step):
//   a. backend.PollEvents()  (OS events, input; returns lifecycle requests)
//   b. lifecycle: requests from the backend or from RequestPause/RequestQuit
//      (any thread, SIGTERM handler included) are applied here: a pause change
//      delivers OnApplicationPause(paused) to every live component; a quit
//      delivers OnApplicationQuit and ends the loop before the frame runs.
//   c. World::Frame(dt)      (see World.h for the order inside)
//   d. backend.RenderFrame(world), then backend.Present()
// Frames keep running while paused (timers, network polls); components decide
// what a pause means for them.

#include <atomic>
#include <functional>
#include <memory>

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace tumbla {

struct PlatformEvents {
    bool quitRequested = false;    // window closed
    bool pauseRequested = false;   // minimised / focus lost
    bool resumeRequested = false;  // restored / focus back
};

// Implemented by the window module (SDL + GL); NullBackend when headless.
class IPlatformBackend {
public:
    virtual ~IPlatformBackend() = default;
    // Start of every frame, main thread: pump OS events, feed input.
    virtual PlatformEvents PollEvents() = 0;
    // After World::Frame (LateUpdate and the destroy sweep are done): draw.
    virtual void RenderFrame(World& world) = 0;
    // Swap buffers / frame pacing.
    virtual void Present() = 0;
};

class NullBackend final : public IPlatformBackend {
public:
    PlatformEvents PollEvents() override { return {}; }
    void RenderFrame(World&) override {}
    void Present() override {}
};

struct AppHostDef {
    float fixedDeltaTime = 1.0f / 60.0f;
    int maxFixedStepsPerFrame = 5;
    // A frame never advances time by more than this (a stall or a debugger
    // stop would otherwise jump the game); 0 disables the clamp.
    double maxDeltaTime = 0.25;
    // > 0: every Run() frame advances exactly this much, ignoring the clock
    // (deterministic headless runs). 0: dt comes from the clock.
    double fixedFrameTime = 0.0;
    // > 0: Run() sleeps to hold this rate (only with a real clock).
    int targetFrameRate = 0;
    // > 0: Run() stops after this many frames (sending the quit notifications).
    int64_t maxFrames = 0;
};

class AppHost {
public:
    explicit AppHost(AppHostDef def = {}, std::unique_ptr<IPlatformBackend> backend = nullptr,
                     std::unique_ptr<IClock> clock = nullptr);
    ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    World& GetWorld() { return *world; }
    IPlatformBackend& Backend() { return *backend; }
    void SetBackend(std::unique_ptr<IPlatformBackend> newBackend);

    // Runs frames until quit (or maxFrames). Returns the process exit code (0).
    int Run();
    // One loop iteration with an explicit dt. Returns false once the app has quit.
    bool Step(float dt);

    // Thread-safe and async-signal-safe (lock-free atomics): applied at the next frame start.
    void RequestQuit() { quitRequest.store(true); }
    void RequestPause(bool paused) { (paused ? pauseRequest : resumeRequest).store(true); }
    bool IsPaused() const { return paused; }
    bool HasQuit() const { return quit; }

private:
    void ApplyLifecycle(const PlatformEvents& events);
    AppHostDef def;
    std::unique_ptr<IPlatformBackend> backend;
    std::unique_ptr<IClock> clock;
    std::unique_ptr<World> world;
    std::atomic<bool> quitRequest{false};
    std::atomic<bool> pauseRequest{false};
    std::atomic<bool> resumeRequest{false};
    bool paused = false;
    bool quit = false;
};

// Drives a headless AppHost by exact frame times, for tests.
class TestHost {
public:
    explicit TestHost(AppHostDef def = {}) : host(def) {}
    World& GetWorld() { return host.GetWorld(); }
    AppHost& Host() { return host; }
    void Step(float dt = 1.0f / 60.0f) { host.Step(dt); }
    void StepFrames(int frames, float dt = 1.0f / 60.0f);
    // round(seconds / dt) frames of dt.
    void StepFor(double seconds, float dt = 1.0f / 60.0f);
    // Steps until `done` is true (checked before each frame); false after maxFrames.
    bool StepUntil(const std::function<bool()>& done, int maxFrames, float dt = 1.0f / 60.0f);

private:
    AppHost host;
};

}  // namespace tumbla
