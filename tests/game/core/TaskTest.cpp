/*
 * Tests the two kinds of chained task: CoroutineTask, which advances with the frames of a host,
 * and RunableTask, which runs on a thread of its own. Both are built by adding delays, actions and
 * callbacks, and nothing runs before Execute. The frame tests log each action with its frame
 * number, so the timing can be compared exactly. The thread tests wait for the task to exit before
 * they check its results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/framework/MonoSingleton.h"
#include "game/core/CoroutineTaskExecutor.h"
#include "game/core/CoroutineTaskExtension.h"
#include "game/core/CoroutineTaskManager.h"
#include "game/core/RunableTask.h"
#include "game/core/TaskHelper.h"
#include "game/foundation/Singleton.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Empty on purpose: a task needs some component to run on, and its object can then be destroyed
// under it.
class Host : public Component {};

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        host.reset();
        Reset();
    }
    static void Reset() {
        MonoSingleton<CoroutineTaskExecutor>::ResetForTests();
        SingletonRegistry::ResetAllForTests();
    }
    // Makes an action that logs its tag and the frame in which it runs. Frame 0 means before the
    // first step, so "a@0" ran inside Execute and "a@1" in the first frame.
    std::function<void()> Mark(const std::string& tag) {
        return [this, tag] { log.push_back(tag + "@" + std::to_string(host ? frame : -1)); };
    }
    void Step(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the step, so actions that run in the step log its own number.
            ++frame;
            host->Step(dt);
        }
    }

    test::LogCapture logs;
    std::unique_ptr<TestHost> host = std::make_unique<TestHost>();
    int frame = 0;
    std::vector<std::string> log;
};

TEST_F(TaskTest, ADelayOfZeroRunsTheNextActionInTheNextFrame) {
    auto task = TaskHelper::Create<CoroutineTask>();
    // Even a delay of zero gives up the current frame, so the log is still empty after Execute.
    task->Delay(0.0f).Do(Mark("a")).OnFinish(Mark("finish")).Execute();
    EXPECT_TRUE(log.empty());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "finish@1"}));
}

TEST_F(TaskTest, ActionsWithoutWaitsRunAndFinishInsideExecute) {
    auto task = TaskHelper::Create<CoroutineTask>();
    // Recycling is turned off so that the finished task keeps its status for the check below.
    task->AutoRecycle(false).Do(Mark("a")).Do(Mark("b")).OnFinish(Mark("finish")).Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@0", "finish@0"}));
    EXPECT_EQ(task->status(), TaskStatus::Done);
}

TEST_F(TaskTest, SetMinHoldsTheFinishUntilTheMinimumRealTimeHasPassed) {
    auto task = TaskHelper::Create<CoroutineTask>();
    bool finished = false;
    double finishedAt = 0;
    const double startedAt = Time::RealtimeSinceStartup();
    task->SetMin(2.0f).Delay(0.5f).Do(Mark("a")).OnFinish([&] {
        finished = true;
        finishedAt = Time::RealtimeSinceStartup();
    });
    task->Execute();
    // Five frames of 0.1 s reach the end of the 0.5 s delay: the action has run, but the finish is
    // held back until 2.0 s.
    Step(5);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(finished);
    Step(30);
    ASSERT_TRUE(finished);
    // The finish can only come on a frame, so it may be up to one frame of 0.1 s late; the rest of
    // the tolerance is for rounding.
    EXPECT_NEAR(finishedAt - startedAt, 2.0, 0.11);
}

TEST_F(TaskTest, ExecutingTwiceStartsTheTaskOnce) {
    auto task = TaskHelper::Create<CoroutineTask>();
    int starts = 0, runs = 0;
    task->AutoRecycle(false).OnStart([&] { ++starts; }).Delay(0.2f).Do([&] { ++runs; });
    task->Execute();
    // This call comes while the task is executing and the one further down after it is done, as
    // five frames are 0.5 s against a delay of 0.2 s. Both are ignored.
    task->Execute();
    Step(5);
    task->Execute();
    Step(5);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskTest, CancelWorksOnlyWhileExecuting) {
    auto done = TaskHelper::Create<CoroutineTask>();
    int cancels = 0;
    done->AutoRecycle(false).OnCancel([&] { ++cancels; }).Do(Mark("a")).Execute();
    ASSERT_EQ(done->status(), TaskStatus::Done);
    logs.Expect("cancel failed");
    // The work ended inside Execute, so this comes too late: an error is logged, the status stays
    // Done and the cancel callback is not run.
    done->Cancel();
    EXPECT_EQ(done->status(), TaskStatus::Done);
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(logs.Contains("cancel failed! you can only cancel executing task, current status is Done"));

    auto running = TaskHelper::Create<CoroutineTask>();
    running->Delay(1.0f).Do(Mark("never")).OnCancel([&] { ++cancels; }).Execute();
    running->Cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(running->isRecycled());
    // Twenty frames are 2 s, well past the 1 s delay, so the action would have been logged by now
    // if the cancel had not stopped it.
    Step(20);
    EXPECT_EQ(log, (std::vector<std::string>{"a@0"}));
}

TEST_F(TaskTest, ATaskWhoseHostDiesNeverFinishesAndIsRecycledAtTheNextSceneUnload) {
    World& world = host->GetWorld();
    GameObject& obj = world.CreateObject("host");
    Host& h = obj.AddComponent<Host>();
    // Runs on h instead of the executor. The name is made from the host object's name and the
    // delay.
    auto task = CoroutineTaskExtension::Delay(h, 0.5f);
    EXPECT_EQ(task->name, "host_delay_0.5");
    bool finished = false;
    task->Do(Mark("a")).OnFinish([&] { finished = true; }).Execute();
    // A hostless task runs on the executor, which survives the scene switch.
    auto hostless = TaskHelper::Create<CoroutineTask>();
    hostless->AutoRecycle(false).Delay(2.0f).Do(Mark("hostless")).Execute();
    EXPECT_EQ(CoroutineTaskManager::instance()->Count(), 2u);
    world.Destroy(obj);
    // One second is twice the delay, yet the task does not finish: its routine went with the host.
    // Nothing is left to recycle it either, so that waits for the scene switch.
    Step(10);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(task->isRecycled());

    world.ActivateScene(std::make_shared<SceneTemplate>(SceneTemplate{"Next", {}}));
    EXPECT_TRUE(task->isRecycled());
    EXPECT_TRUE(logs.Contains("Recycle coroutine task [host_delay_0.5]"));
    // With the ten frames before the switch this makes 25. The 2.0 s delay ends at frame 20, so
    // the switch neither stopped nor restarted the hostless task.
    Step(15);
    EXPECT_EQ(log, (std::vector<std::string>{"hostless@20"}));
}

TEST_F(TaskTest, RunableTaskRunsItsWorkAndFinishOnItsOwnThread) {
    auto task = TaskHelper::Create<RunableTask>();
    std::atomic<bool> finished{false};
    std::thread::id workThread, finishThread;
    task->Delay(0.05f)
        .Do([&] { workThread = std::this_thread::get_id(); })
        .OnFinish([&] {
            finishThread = std::this_thread::get_id();
            finished = true;
        })
        .Execute();
    // The limit turns a stuck thread into a failure instead of a hang. The thread ids are read
    // only after the exit.
    ASSERT_TRUE(task->WaitForExit(std::chrono::seconds(5)));
    EXPECT_TRUE(finished);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(workThread, finishThread);
}

TEST_F(TaskTest, CancellingARunableTaskStopsItCooperativelyAndReturnsItOnce) {
    // Cancel during the delay, during long work, and after the work has ended.
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        auto task = TaskHelper::Create<RunableTask>();
        std::atomic<bool> inWork{false}, sawCancel{false}, finished{false};
        std::atomic<int> cancels{0};
        // In phase 0 the delay of 10 s is longer than the 5 s wait below, so the test passes only
        // if the cancel cuts the delay short. The action holds the task by plain pointer, so that
        // the task does not keep itself alive.
        task->Delay(phase == 0 ? 10.0f : 0.0f)
            .Do([&, t = task.get()] {
                inWork = true;
                // A cancel does not break into running work; the action has to poll for the
                // request and return by itself.
                if (phase == 1) {
                    while (!t->IsCancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    sawCancel = true;
                }
            })
            .OnFinish([&] { finished = true; })
            .OnCancel([&] { ++cancels; })
            .Execute();
        // Without this wait the cancel could arrive before the work has begun, and phase 1 would
        // turn into phase 0.
        if (phase == 1) {
            while (!inWork) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (phase == 2) {
            // Lets the thread end first, so that the cancel finds a finished task and only logs
            // its error.
            ASSERT_TRUE(task->WaitForExit(std::chrono::seconds(5)));
            logs.Expect("cancel failed");
        }
        task->Cancel();
        ASSERT_TRUE(task->WaitForExit(std::chrono::seconds(5)));
        if (phase == 2) {
            EXPECT_TRUE(finished);
            EXPECT_EQ(cancels, 0);
        } else {
            EXPECT_FALSE(finished);
            EXPECT_EQ(cancels, 1);
            // Phase 0 was stopped before its work began; phase 1 was inside it and saw the
            // request.
            EXPECT_EQ(inWork.load(), phase == 1);
            EXPECT_EQ(sawCancel.load(), phase == 1);
        }
        // The task is recycled whichever way it ended, by finishing or by a cancel.
        EXPECT_TRUE(task->isRecycled());
    }
}

}  // namespace
}  // namespace tumbla
