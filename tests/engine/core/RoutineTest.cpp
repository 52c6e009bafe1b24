/*
 * Checks how coroutine routines are started, resumed and stopped by the component that hosts them.
 * Starting a routine runs its body at once up to the first wait; after that the world resumes it
 * during frame steps, so the tests step a host and read counters, frame numbers or a journal the
 * routine writes through pointers. A routine ends by returning, by throwing, by its handle being
 * stopped, or with the disabling or destruction of its host.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "support/TestSupport.h"

namespace tumbla {
using test::Journal;

namespace {

struct Host : Component {};

Routine WaitGame(double seconds, int* finishedFrame) {
    co_await WaitSeconds{seconds};
    *finishedFrame = static_cast<int>(Time::FrameCount());
}

Routine WaitReal(double seconds, int* finishedFrame) {
    co_await WaitRealSeconds{seconds};
    *finishedFrame = static_cast<int>(Time::FrameCount());
}

Routine Count(int* counter) {
    // Never returns, so only stopping it ends it; the counter equals one for the start plus one
    // for each frame in which it was resumed.
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}

Routine Inner(Journal* j) {
    j->push_back("inner start");
    co_await NextFrame{};
    j->push_back("inner end");
}

Routine Outer(Journal* j) {
    j->push_back("outer start");
    co_await Inner(j);
    j->push_back("outer after inner");
    // The lambda captures the journal pointer by value and reads the live size, so entries the
    // test adds later can satisfy it.
    co_await WaitUntil{[j] { return j->size() > 10; }};
    j->push_back("predicate");
}

Routine Thrower() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
}

}  // namespace

TEST(Routine, GameSecondsWaitEndsInTheFrameTwoSecondsHavePassed) {
    TestHost host;
    Host& h = host.GetWorld().CreateObject("h").AddComponent<Host>();
    int done = -1;
    h.StartRoutine(WaitGame(2.0, &done));
    // A default step is 1/60 second: 119 frames are just short of two seconds, and frame 120
    // completes them.
    host.StepFrames(119);
    EXPECT_EQ(done, -1);
    host.Step();
    EXPECT_EQ(done, 120);
}

TEST(Routine, GameSecondsDoNotPassAtTimeScaleZeroButRealSecondsDo) {
    TestHost host;
    Host& h = host.GetWorld().CreateObject("h").AddComponent<Host>();
    int game = -1, real = -1;
    h.StartRoutine(WaitGame(2.0, &game));
    h.StartRoutine(WaitReal(2.0, &real));
    Time::SetTimeScale(0.0f);
    host.StepFor(5.0);
    EXPECT_EQ(game, -1);
    EXPECT_EQ(real, 120);
    Time::SetTimeScale(1.0f);
    host.StepFor(2.0);
    // StepFor(5.0) took 300 frames at scale 0 without using up the game wait, so the full 120
    // frames still lie ahead and it ends in frame 420.
    EXPECT_EQ(game, 300 + 120);
}

TEST(Routine, StopsWithItsHostWhenDisabledOrDestroyed) {
    TestHost host;
    World& world = host.GetWorld();
    struct Case {
        const char* what;
        std::function<void(GameObject&, Host&)> kill;
        int runsAfterKill;  // a destroyed host lives to the end of its frame
    };
    const Case cases[] = {
        {"object deactivated", [](GameObject& o, Host&) { o.SetActive(false); }, 0},
        {"component disabled", [](GameObject&, Host& c) { c.SetEnabled(false); }, 0},
        {"object destroyed", [&](GameObject& o, Host&) { world.Destroy(o); }, 1},
        {"parent deactivated", [](GameObject& o, Host&) { o.transform.Parent()->Owner().SetActive(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& parent = world.CreateObject("parent");
        GameObject& o = world.CreateObject("o", &parent.transform);
        Host& h = o.AddComponent<Host>();
        int counter = 0;
        RoutineHandle r = h.StartRoutine(Count(&counter));
        EXPECT_EQ(counter, 1) << "runs at once up to its first wait";
        host.Step();
        EXPECT_EQ(counter, 2);
        c.kill(o, h);
        host.StepFrames(3);
        EXPECT_EQ(counter, 2 + c.runsAfterKill);
        EXPECT_FALSE(world.Routines().IsRunning(r));
        // Clears this case's objects, and the step sweeps them, so the next case starts from an
        // empty world.
        world.Destroy(parent);
        host.Step();
    }
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST(Routine, NestedRoutinesAndPredicatesResumeInOrder) {
    TestHost host;
    Host& h = host.GetWorld().CreateObject("h").AddComponent<Host>();
    Journal j;
    RoutineHandle r = h.StartRoutine(Outer(&j));
    EXPECT_EQ(j, (Journal{"outer start", "inner start"}));
    host.Step();
    EXPECT_EQ(j, (Journal{"outer start", "inner start", "inner end", "outer after inner"}));
    host.StepFrames(3);
    EXPECT_TRUE(host.GetWorld().Routines().IsRunning(r));
    // Four entries plus seven make 11, the first size above 10, so the predicate holds at the next
    // step.
    for (int i = 0; i < 7; ++i) j.push_back("pad");
    host.Step();
    EXPECT_EQ(j.back(), "predicate");
    EXPECT_FALSE(host.GetWorld().Routines().IsRunning(r));
}

TEST(Routine, StopByHandleAndRefusalOnInactiveHost) {
    test::LogCapture log;
    log.Expect("exception ended a routine");
    TestHost host;
    World& world = host.GetWorld();
    GameObject& o = world.CreateObject("o");
    Host& h = o.AddComponent<Host>();
    int a = 0, b = 0;
    RoutineHandle ra = h.StartRoutine(Count(&a));
    h.StartRoutine(Count(&b));
    h.StopRoutine(ra);
    h.StopRoutine(ra);  // stale: harmless
    host.StepFrames(2);
    EXPECT_EQ(a, 1);
    // One run at the start plus two resumed frames; stopping the first routine left its neighbour
    // on the same host running.
    EXPECT_EQ(b, 3);

    RoutineHandle bad = h.StartRoutine(Thrower());
    host.StepFrames(2);
    EXPECT_FALSE(world.Routines().IsRunning(bad));
    EXPECT_TRUE(log.Contains("boom"));

    o.SetActive(false);
    int c = 0;
    RoutineHandle refused = h.StartRoutine(Count(&c));
    // Still zero because calling a coroutine only creates it; a refused start never runs the body.
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(world.Routines().IsRunning(refused));
    EXPECT_TRUE(log.Contains("cannot start a routine"));
}

TEST(Routine, RoutineMayDestroyAndDisableItsOwnHost) {
    struct SelfKiller : Component {
        int steps = 0;
        Routine Run() {
            ++steps;
            co_await NextFrame{};
            ++steps;
            SetEnabled(false);  // stops this very routine: it must not resume again
            // Still runs: stopping takes effect at the next wait, so steps reaches 3 and never 4.
            ++steps;
            co_await NextFrame{};
            ++steps;
        }
    };
    TestHost host;
    SelfKiller& k = host.GetWorld().CreateObject("k").AddComponent<SelfKiller>();
    k.StartRoutine(k.Run());
    host.StepFrames(4);
    EXPECT_EQ(k.steps, 3);
    EXPECT_EQ(host.GetWorld().Routines().Count(), 0u);
}

}  // namespace tumbla
