/*
 * Drives the application frame by frame and turns pause, resume and quit requests into world
 * notifications. Run works out each frame's dt and calls Step, which polls the backend, applies
 * lifecycle changes, advances the world, then draws and presents. Requests wait in atomic flags
 * until ApplyLifecycle consumes them, so the hooks run on the thread that steps the host. TestHost
 * calls Step directly, bypassing the clock and the dt clamp.
 */
#include "engine/core/AppHost.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace tumbla {

AppHost::AppHost(AppHostDef hostDef, std::unique_ptr<IPlatformBackend> platformBackend,
                 std::unique_ptr<IClock> platformClock)
    : def(hostDef),
      backend(platformBackend ? std::move(platformBackend) : std::make_unique<NullBackend>()),
      clock(platformClock ? std::move(platformClock) : std::make_unique<SteadyClock>()),
      world(std::make_unique<World>()) {
    world->time.fixedDeltaTime = def.fixedDeltaTime > 0.0f ? def.fixedDeltaTime : 1.0f / 60.0f;
    world->time.maxFixedStepsPerFrame = def.maxFixedStepsPerFrame > 0 ? def.maxFixedStepsPerFrame : 1;
}

AppHost::~AppHost() = default;

void AppHost::SetBackend(std::unique_ptr<IPlatformBackend> newBackend) {
    backend = newBackend ? std::move(newBackend) : std::make_unique<NullBackend>();
}

void AppHost::ApplyLifecycle(const PlatformEvents& events) {
    bool wantPause = pauseRequest.exchange(false) || events.pauseRequested;
    bool wantResume = resumeRequest.exchange(false) || events.resumeRequested;
    if (wantPause && !paused) {
        paused = true;
        world->DeliverApplicationPause(true);
    }
    // Pause wins when both requests land in one frame: the exchange has already consumed the
    // resume, so the app stays paused until another one arrives.
    if (wantResume && paused && !wantPause) {
        paused = false;
        world->DeliverApplicationPause(false);
    }
    if ((quitRequest.exchange(false) || events.quitRequested) && !quit) {
        quit = true;
        world->DeliverApplicationQuit();
    }
}

bool AppHost::Step(float dt) {
    if (quit) return false;
    ApplyLifecycle(backend->PollEvents());
    if (quit) return false;
    world->Frame(dt);
    backend->RenderFrame(*world);
    backend->Present();
    return true;
}

int AppHost::Run() {
    double last = clock->Now();
    int64_t frames = 0;
    while (!quit) {
        double frameStart = clock->Now();
        double dt = def.fixedFrameTime > 0.0 ? def.fixedFrameTime : frameStart - last;
        last = frameStart;
        if (def.maxDeltaTime > 0.0 && dt > def.maxDeltaTime) dt = def.maxDeltaTime;
        if (!Step(static_cast<float>(dt))) break;
        if (def.maxFrames > 0 && ++frames >= def.maxFrames) {
            RequestQuit();
            // No further Step will pick up the request, so it is applied here to deliver the quit
            // notifications.
            ApplyLifecycle({});
            break;
        }
        if (def.targetFrameRate > 0 && def.fixedFrameTime <= 0.0) {
            // At 50 frames per second the budget is 20 ms: a frame that took 5 ms sleeps 15, and
            // one over budget does not sleep.
            double remaining = 1.0 / def.targetFrameRate - (clock->Now() - frameStart);
            if (remaining > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
        }
    }
    return 0;
}

void TestHost::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) host.Step(dt);
}

void TestHost::StepFor(double seconds, float dt) {
    // Rounding matters: 1.0 s over a float 1/60 gives about 59.999997, which truncation would turn
    // into 59 frames instead of 60.
    StepFrames(static_cast<int>(std::llround(seconds / dt)), dt);
}

bool TestHost::StepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        host.Step(dt);
    }
    return done();
}

}  // namespace tumbla
