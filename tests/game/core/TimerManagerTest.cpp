/*
 * Drives the static TimerManager by hand and checks at which moment its callbacks run. Timers are
 * started with actions that append a tag and the fixture's clock to an event list, or that bump a
 * local counter. The tests then tick the manager and compare the result with the expected stamps.
 * Since the manager's state is static, the fixture clears it around each test.
 */
#include "game/core/TimerManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tumbla {
namespace {

class TimerManagerTest : public ::testing::Test {
protected:
    // Cleared on both sides: a timer left running would hold an action that points into a fixture
    // that no longer exists.
    void SetUp() override { TimerManager::ResetForTests(); }
    void TearDown() override { TimerManager::ResetForTests(); }

    // Advances `ticks` frames of `dt`, returning the clock after each.
    void Run(int ticks, float dt) {
        for (int i = 0; i < ticks; ++i) {
            // The clock moves before the update, so an action that fires in this tick is stamped
            // with the time at the end of the frame.
            clock += dt;
            TimerManager::OnUpdate(dt);
        }
    }
    // The tag is copied into the action, but the clock is read when the action runs. The stamp is
    // therefore the firing time, not the start time.
    TimerManager::Action Record(const std::string& tag) {
        return [this, tag] { events.push_back(tag + "@" + std::to_string(clock)); };
    }

    float clock = 0;
    std::vector<std::string> events;
};

// Must format exactly as Record does, since the stamps are compared as text.
std::string At(const std::string& tag, float t) {
    return tag + "@" + std::to_string(t);
}

TEST_F(TimerManagerTest, DelayOvershootAndIntervalsCarryForCountedButNotEndlessTimers) {
    // Binary-exact steps: delay 0.5, interval 1, frames of 0.75 s.
    TimerManager::Start("counted", Record("c"), 0.5f, 1.0f, 3, Record("done"));
    // For both timers the delay ends 0.25 s into the first frame, and that rest counts towards the
    // first interval: 0.25 + 0.75 = 1.0 at 1.5 s. At 3.0 s the interval clock stands at 1.5, and
    // here they part: keeping 0.5 gives 1.25 at 3.75 s, while restarting from 0 has to wait until
    // 4.5 s.
    TimerManager::Start("endless", Record("e"), 0.5f, 1.0f, TimerManager::Endless);
    Run(6, 0.75f);
    // Counted: 1.5 (= delay + interval), 3.0, then 3.75 thanks to the carried 0.5 s overshoot.
    // Endless: 1.5, 3.0, 4.5 (the overshoot is dropped).
    std::vector<std::string> counted, endless;
    // Sorts by first letter, so "done" lands with the counted timer's own events.
    for (const auto& e : events) (e[0] == 'e' ? endless : counted).push_back(e);
    EXPECT_EQ(counted,
              (std::vector<std::string>{At("c", 1.5f), At("c", 3.0f), At("c", 3.75f), At("done", 3.75f)}));
    EXPECT_EQ(endless, (std::vector<std::string>{At("e", 1.5f), At("e", 3.0f), At("e", 4.5f)}));
    EXPECT_NE(TimerManager::Find("endless"), nullptr);
    EXPECT_EQ(TimerManager::Find("counted"), nullptr);  // stopped at 3.75, removed at the next tick
}

TEST_F(TimerManagerTest, EndlessTimerFiresAfterDelayPlusIntervalThenEveryInterval) {
    TimerManager::Start("poll", Record("p"), 1.0f, 10.0f, TimerManager::Endless);
    // Adding 0.1f over and over is not exact, so the stamps are compared within one and a half
    // frames. The fourth firing would be due at 41 s, past the end of the run.
    Run(320, 0.1f);  // 32 s
    ASSERT_EQ(events.size(), 3u);
    const float firsts[] = {11.0f, 21.0f, 31.0f};
    for (size_t i = 0; i < 3; ++i) {
        const float t = std::stof(events[i].substr(2));
        EXPECT_NEAR(t, firsts[i], 0.15f) << events[i];
    }
}

TEST_F(TimerManagerTest, ZeroIntervalSingleShotFiresWhenTheDelayRunsOutThenCompletesAndLeaves) {
    TimerManager::Start("hint", Record("f"), 2.0f, 0.0f, 1, Record("done"));
    Run(3, 0.5f);
    EXPECT_TRUE(events.empty());
    Run(1, 0.5f);  // 2.0 s
    EXPECT_EQ(events, (std::vector<std::string>{At("f", 2.0f), At("done", 2.0f)}));
    // A finished timer stays findable, marked as stopped, until the following tick removes it.
    ASSERT_NE(TimerManager::Find("hint"), nullptr);
    EXPECT_TRUE(TimerManager::Find("hint")->isStoped);
    Run(1, 0.5f);
    EXPECT_EQ(TimerManager::Find("hint"), nullptr);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TimerManagerTest, CountsZeroAndOneBothFireOnce) {
    // A count of 0 behaves like 1: one firing and one completion over ten ticks, not endless and
    // not silent.
    for (int32_t count : {0, 1}) {
        SCOPED_TRACE(count);
        TimerManager::ResetForTests();
        int fired = 0, completed = 0;
        TimerManager::Start(
            "k", [&] { ++fired; }, 0.0f, 1.0f, count, [&] { ++completed; });
        for (int i = 0; i < 10; ++i) TimerManager::OnUpdate(1.0f);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TimerManagerTest, ALongFrameFiresAnEndlessTimerOnlyOnce) {
    TimerManager::Start("k", Record("k"), 0.0f, 1.0f, TimerManager::Endless);
    Run(1, 0.5f);  // interval clock running, 1 s to go
    // Three intervals fit into this frame, yet the action runs once; missed firings are not made
    // up.
    Run(1, 3.0f);
    EXPECT_EQ(events.size(), 1u);
    Run(1, 3.0f);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TimerManagerTest, StartTwiceKeepsOnlyTheSecondTimer) {
    // Replacing a timer drops it silently: neither its action nor its completion runs.
    TimerManager::Start("k", Record("first"), 0.0f, 1.0f, 1, Record("firstDone"));
    TimerManager::Start("k", Record("second"), 0.0f, 1.0f, 1, Record("secondDone"));
    // Without a delay the first tick only starts the interval clock.
    Run(3, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{At("second", 2.0f), At("secondDone", 2.0f)}));
}

TEST_F(TimerManagerTest, ACompletionThatRestartsItsOwnKeySeesTheNewTimerStopped) {
    int restartedFired = 0;
    TimerManager::Start("k", nullptr, 0.0f, 1.0f, 1, [&] {
        // Runs inside the completion of the old "k". The replacement takes the key but is found
        // already stopped after that tick, so it never fires and is gone after later ticks.
        TimerManager::Start(
            "k", [&] { ++restartedFired; }, 0.0f, 1.0f, TimerManager::Endless);
    });
    Run(2, 1.0f);
    ASSERT_NE(TimerManager::Find("k"), nullptr);
    EXPECT_TRUE(TimerManager::Find("k")->isStoped);
    Run(5, 1.0f);
    EXPECT_EQ(restartedFired, 0);
    EXPECT_EQ(TimerManager::Count(), 0u);
}

TEST_F(TimerManagerTest, PausedTimersFreezeAndUnknownKeysAreIgnored) {
    TimerManager::Start("k", Record("k"), 0.0f, 1.0f, TimerManager::Endless);
    TimerManager::PauseOrResume("k", true);
    TimerManager::PauseOrResume("missing", true);
    TimerManager::Stop("missing");
    Run(5, 1.0f);
    EXPECT_TRUE(events.empty());
    TimerManager::PauseOrResume("k", false);
    // The paused ticks did not even start the interval clock: the first tick here starts it and
    // the second fires. Had it been running already, there would be two events.
    Run(2, 1.0f);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TimerManagerTest, TimersStartedDuringATickWaitForTheNextTick) {
    // With neither delay nor interval, "outer" fires in the first tick and registers "inner" in
    // the middle of it. The same settings let "inner" fire one tick later, at 2.0.
    TimerManager::Start(
        "outer", [&] { TimerManager::Start("inner", Record("inner"), 0.0f, 0.0f, 1); }, 0.0f, 0.0f, 1);
    Run(1, 1.0f);
    EXPECT_TRUE(events.empty());
    Run(1, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{At("inner", 2.0f)});
}

TEST_F(TimerManagerTest, StartMulitCompletesTheOldTimerAtOnce) {
    // Unlike Start, replacing a timer this way runs the old completion within the call, hence the
    // stamp 0.0. The old action itself is skipped.
    TimerManager::StartMulit("k", Record("old"), 0.0f, 5.0f, 1, Record("oldDone"));
    TimerManager::StartMulit("k", Record("new"), 0.0f, 1.0f, 1);
    EXPECT_EQ(events, std::vector<std::string>{At("oldDone", 0.0f)});
    Run(2, 1.0f);
    EXPECT_EQ(events.back(), At("new", 2.0f));
}

TEST_F(TimerManagerTest, StartQueneWaitsUntilTheQueuedModeTimerStops) {
    TimerManager::StartQuene("k", Record("a"), 0.0f, 1.0f, 1);
    TimerManager::StartQuene("k", Record("b"), 0.0f, 1.0f, 1);
    EXPECT_EQ(TimerManager::QueueLength(), 1u);
    Run(2, 1.0f);  // a fires and stops; b takes the key
    EXPECT_EQ(TimerManager::QueueLength(), 0u);
    // b takes the key during the tick at 2.0, starts its interval clock at 3.0 and fires at 4.0.
    Run(2, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{At("a", 2.0f), At("b", 4.0f)}));
}

TEST_F(TimerManagerTest, StopAllStopsEveryRegisteredTimer) {
    TimerManager::Start("a", Record("a"), 0.0f, 1.0f, TimerManager::Endless, Record("aDone"));
    TimerManager::Start("b", Record("b"), 0.0f, 1.0f, TimerManager::Endless);
    // Stopping is not completing: "aDone" must not appear either.
    TimerManager::StopAll();
    Run(2, 1.0f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(TimerManager::Count(), 0u);
}

}  // namespace
}  // namespace tumbla
