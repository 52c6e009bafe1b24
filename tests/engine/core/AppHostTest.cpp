/*
 * Tests the main loop by running it with scripted parts and reading back the order of events. Each
 * round polls the platform, delivers pause and resume, updates the world, then renders and
 * presents. A run ends through a quit request or the frame limit, and components are told in
 * either case. Time comes from a fixed step or from a clock moved by hand.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace tumbla {
using test::Journal;
using test::Recorder;

namespace {
// Reports a close request on its third poll.
class ScriptedBackend : public IPlatformBackend {
public:
    explicit ScriptedBackend(Journal* out) : j(out) {}
    PlatformEvents PollEvents() override {
        ++polls;
        j->push_back("poll");
        PlatformEvents e;
        // The counter has already been raised, so the first poll is number 1 and requests nothing.
        e.pauseRequested = polls == 2;
        e.resumeRequested = polls == 3;
        e.quitRequested = polls == 3;
        return e;
    }
    void RenderFrame(World& world) override {
        j->push_back("render " + std::to_string(world.ObjectCount()));
    }
    void Present() override { j->push_back("present"); }
    int polls = 0;

private:
    Journal* j;
};
}  // namespace

TEST(AppHost, RunsFramesBetweenPollAndRenderAndQuitsOnRequest) {
    Journal j;
    auto clock = std::make_unique<ManualClock>();
    AppHostDef def;
    def.fixedFrameTime = 1.0 / 60.0;
    AppHost host(def, std::make_unique<ScriptedBackend>(&j), std::move(clock));
    World& world = host.GetWorld();
    struct Dying : Component {
        void LateUpdate() override { Owner().GetWorld().Destroy(Owner()); }
    };
    world.CreateObject("r").AddComponent<Recorder>(&j, "r").logUpdates = true;
    world.CreateObject("d").AddComponent<Dying>();
    // Drops what was logged while the objects were created, so the journal starts at the first
    // poll.
    j.clear();
    EXPECT_EQ(host.Run(), 0);
    // Pausing only notifies: the second round still updates and renders. In the third, quit ends
    // the run before any update, so the frame count stays at 2.
    EXPECT_EQ(j, (Journal{"poll", "r.Start", "r.Update", "r.LateUpdate", "render 1", "present",  // swept before render
                          "poll", "r.Pause", "r.Update", "r.LateUpdate", "render 1", "present",
                          "poll", "r.Resume", "r.Quit"}));
    EXPECT_EQ(world.time.frameCount, 2);
    EXPECT_TRUE(host.HasQuit());
}

TEST(AppHost, MaxFramesEndsTheRunWithQuitNotifications) {
    Journal j;
    AppHostDef def;
    def.maxFrames = 10;
    def.fixedFrameTime = 0.1;
    AppHost host(def);
    host.GetWorld().CreateObject("r").AddComponent<Recorder>(&j, "r");
    EXPECT_EQ(host.Run(), 0);
    EXPECT_EQ(host.GetWorld().time.frameCount, 10);
    EXPECT_NEAR(host.GetWorld().time.time, 1.0, 1e-6);
    EXPECT_EQ(j.back(), "r.Quit");
}

TEST(AppHost, ClockDeltaIsClampedToMaxDeltaTime) {
    auto clock = std::make_unique<ManualClock>();
    // The host takes ownership of the clock, so this plain pointer is valid only while the host
    // lives.
    ManualClock* c = clock.get();
    struct Stall : Component {
        ManualClock* clock = nullptr;
        // Time added during one frame is measured at the start of the next, so the 5 seconds from
        // frame 1 appear in frame 2.
        void Update() override { clock->Advance(Time::FrameCount() == 1 ? 5.0 : 0.01); }
    };
    AppHostDef def;
    def.maxFrames = 3;
    AppHost host(def, nullptr, std::move(clock));
    host.GetWorld().CreateObject("s").AddComponent<Stall>().clock = c;
    host.Run();
    // frame 1: dt 0 (first frame), frame 2: 5 s stall clamped to 0.25, frame 3: 0.01
    EXPECT_NEAR(host.GetWorld().time.realtimeSinceStartup, 0.26, 1e-6);
}

}  // namespace tumbla
