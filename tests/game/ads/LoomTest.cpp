// Loom: work from other threads reaches the main thread in order, once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "game/ads/Loom.h"
#include "game/core/GameClock.h"

namespace tumbla {
namespace {

class LoomTest : public ::testing::Test {
protected:
    LoomTest() : world(host.GetWorld()) {
        GameClock::UseScriptedClock(GameClock::FromCivil(2026, 3, 1, 10, 0, 0),
                                    [w = &world] { return w->time.realtimeSinceStartup; });
        Loom::Create(world);
    }
    ~LoomTest() override {
        Loom::ResetForTests();
        GameClock::ResetForTests();
    }
    TestHost host;
    World& world;
};

TEST_F(LoomTest, ActionsFromSeveralThreadsRunOnceEachInTheirProducersOrderOnTheMainThread) {
    constexpr int kProducers = 6;
    constexpr int kEach = 2000;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kProducers);  // written on the main thread only
    std::atomic<int> offMain{0};
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // p is copied because the loop variable moves on while the thread runs. The locals taken
        // by reference outlive the threads, which are joined before the test ends.
        producers.emplace_back([&, p] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                Loom::QueueOnMainThread([&, p, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[p].push_back(i);
                });
            }
            ++finished;
        });
    }
    // The producers spin until this is set, so they start queueing together and compete for the
    // queue, not one after another as they are created.
    go = true;
    // Frames run while the producers are still queueing.
    while (finished < kProducers) host.Step();
    for (auto& t : producers) t.join();
    // Actions queued after the loop's last frame are still waiting here. Without these frames a
    // list could end up short of its 2000 entries.
    host.StepFrames(2);

    EXPECT_EQ(offMain.load(), 0);
    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kEach)) << "producer " << p;
        // Each list has to read 0, 1, 2 and so on up to 1999. The order between producers is left
        // open, since it depends on thread scheduling.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[p][i], i) << "producer " << p << " out of order";
    }
    EXPECT_EQ(Loom::QueuedCount(), 0u);
}

TEST_F(LoomTest, AnActionQueuedWhileTheQueueRunsWaitsForTheNextFrame) {
    std::vector<int64_t> frames;
    Loom::QueueOnMainThread([&] {
        frames.push_back(world.time.frameCount);
        Loom::QueueOnMainThread([&] { frames.push_back(world.time.frameCount); });
    });
    host.StepFrames(3);
    ASSERT_EQ(frames.size(), 2u);
    // Had the nested action run in the same pass, both entries would hold the same frame number.
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(LoomTest, DelayedActionsRunOnTheFirstFrameAtOrAfterTheirTimeInQueueOrder) {
    std::vector<std::pair<char, double>> ran;
    const double start = world.time.realtimeSinceStartup;
    // The letter is copied into the action because mark's parameter is gone by the time the action
    // runs.
    auto mark = [&](char c) { return [&, c] { ran.emplace_back(c, world.time.realtimeSinceStartup - start); }; };
    Loom::QueueOnMainThread(mark('a'), 8.0);
    Loom::QueueOnMainThread(mark('b'), 0.0);
    Loom::QueueOnMainThread(mark('c'), 8.0);
    Loom::QueueOnMainThread(mark('d'), 0.0005);  // at or below a millisecond: immediate
    // Stops 0.1 s short of the two 8-second actions. The later step of 0.2 s takes the time to
    // about 8.1 s, past both, and a must still come before c.
    host.StepFor(7.9);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].first, 'b');
    EXPECT_EQ(ran[1].first, 'd');
    EXPECT_LT(ran[0].second, 0.02);
    host.StepFor(0.2);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[2].first, 'a');
    EXPECT_EQ(ran[3].first, 'c');
    EXPECT_GE(ran[2].second, 8.0 - 1e-6);
    // An action can only run on a frame, so it may be late by up to one frame, about 0.0167 s at
    // 60 frames a second. The 1e-6 absorbs rounding.
    EXPECT_LT(ran[2].second, 8.0 + 1.0 / 60.0 + 1e-6);
}

TEST_F(LoomTest, ADelayFromAnotherThreadCountsFromTheCurrentFrame) {
    host.StepFor(1.0);
    std::atomic<bool> done{false};
    // Stays at -1 if the action does not run, which fails the lower bound at the end.
    double ranAt = -1;
    std::thread producer([&] { Loom::QueueOnMainThread([&] { ranAt = world.time.realtimeSinceStartup; }, 2.0); done = true; });
    producer.join();
    // No frame is stepped between the queueing and this read, so it gives the time of the frame in
    // which the other thread queued its action.
    const double queuedAt = world.time.realtimeSinceStartup;
    host.StepFor(2.1);
    EXPECT_GE(ranAt, queuedAt + 2.0 - 1e-6);
    EXPECT_LT(ranAt, queuedAt + 2.0 + 2.0 / 60.0);
}

}  // namespace
}  // namespace tumbla
