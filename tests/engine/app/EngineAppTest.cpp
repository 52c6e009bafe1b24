// The engine app run headless end to end: automation scripts, the Input
// facade, pause/quit order, and SIGTERM arriving from outside.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/EngineApp.h"
#include "engine/app/Input.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/core/World.h"

namespace tumbla {
namespace {

// Records what the game sees and hears, through the public facades only.
class Probe : public Component {
public:
    // Required before a pause or quit arrives, because both handlers write through it without a
    // null check. The other two members may stay empty: Update tests each before using it.
    std::vector<std::string>* events = nullptr;
    std::vector<std::string>* pointer = nullptr;  // one entry per frame
    std::function<void()> onUpdate;

    void Update() override {
        // Down and up are asked before held, so the frame of a press reads as down even if the
        // button also counts as held in it. The coordinates are cut to whole numbers, giving
        // entries such as "down@100,800".
        if (pointer) {
            glm::vec2 p = Input::MousePosition();
            std::string s = Input::GetMouseButtonDown(0) ? "down" : Input::GetMouseButtonUp(0) ? "up"
                            : Input::GetMouseButton(0) ? "held" : "-";
            pointer->push_back(s + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
        if (onUpdate) onUpdate();
    }
    void OnApplicationPause(bool paused) override {
        // The frame count is read at the moment of the call, which lets a test tell in which frame
        // a notification was delivered.
        events->push_back(std::string(paused ? "pause" : "resume") + " component@" +
                          std::to_string(Time::FrameCount()));
    }
    void OnApplicationQuit() override { events->push_back("quit component"); }
};

// With frames left at 0 the script decides when the run ends; the --frames test passes an empty
// script and a count instead.
EngineOptions Headless(std::string autoScript, int frames = 0) {
    EngineOptions o;
    o.headless = true;
    o.autoScript = std::move(autoScript);
    o.frames = frames;
    return o;
}

// In headless runs script time turns into frames at 60 per second, so wait 0.5 is 30 updates. The
// screenshot step adds no frame and, with no window to read from, does not count as a failed step
// either: the exit code stays 0.
TEST(EngineApp, HeadlessScriptRunsItsFramesAndQuitsThroughTheNotifications) {
    std::vector<std::string> events;
    int updates = 0;
    EngineAppDef def;
    def.setup = [&](EngineApp& app) {
        EXPECT_EQ(EngineApp::Current(), &app);
        EXPECT_FALSE(app.Backend().HasWindow());
        Probe& p = app.GetWorld().CreateObject("Probe").AddComponent<Probe>();
        p.events = &events;
        p.onUpdate = [&] { ++updates; };
        app.Lifecycle().AddQuitListener(0, [&] { events.push_back("quit service"); });
    };
    def.teardown = [&](EngineApp&) { events.push_back("teardown"); };
    // Declared after everything the callbacks capture by reference, so the app is destroyed before
    // the locals they point to.
    EngineApp app(def);
    EXPECT_EQ(app.Run(Headless("frames 5; screenshot skipped.png; wait 0.5; quit; frames 100")), 0);
    EXPECT_EQ(updates, 35);  // 5 + 30, nothing after the quit
    // Components hear the quit before service listeners, and teardown follows both. All three
    // entries are there as soon as Run returns, so none of them waits for the destructor.
    EXPECT_EQ(events, (std::vector<std::string>{"quit component", "quit service", "teardown"}));
    EXPECT_EQ(EngineApp::Current(), nullptr);
}

TEST(EngineApp, AFailedStepMakesTheExitCodeOneAndTheAppStillQuits) {
    std::vector<std::string> events;
    EngineAppDef def;
    def.setup = [&](EngineApp& app) { app.GetWorld().CreateObject("Probe").AddComponent<Probe>().events = &events; };
    EngineApp app(def);
    // Status 1 means the app started and a step failed while running. A script that cannot be
    // parsed gives 2 instead, and then setup is not called at all.
    EXPECT_EQ(app.Run(Headless("frames 2; up; frames 2")), 1);  // nothing is pressed
    EXPECT_EQ(events, (std::vector<std::string>{"quit component"}));  // quit came from the end of the script
}

// The whole script is checked up front: the bad op is the third step, yet the two valid steps
// before it must not run and setup must not be called.
TEST(EngineApp, ABadScriptIsRefusedWithStatusTwoBeforeAnythingStarts) {
    bool started = false;
    EngineAppDef def;
    def.setup = [&](EngineApp&) { started = true; };
    EngineApp app(def);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(Headless("frames 2; tap 1 2; hodl 1 2 3; quit")), 2);
    // Reading the text also ends the capture. gtest allows one stderr capture at a time, so the
    // second CaptureStderr below depends on this call.
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    EXPECT_NE(error.find("--auto: step 3 \"hodl 1 2 3\": unknown op \"hodl\" (did you mean \"hold\"?)"),
              std::string::npos)
        << error;

    // The same app object is run again here, so a refused Run has to leave it able to take another
    // one. An unreadable script file gets the same status as a bad script.
    EngineOptions missing;
    missing.headless = true;
    missing.scriptFile = "/nonexistent/steps.txt";
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(missing), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the script /nonexistent/steps.txt"),
              std::string::npos);
    EXPECT_FALSE(started);
}

TEST(EngineApp, StepsRegisteredBeforeTheCheckPassItAndRunBetweenFrames) {
    std::vector<int64_t> ranAt;
    EngineAppDef def;
    // Has to be called before the script is checked, otherwise "mark" would be an unknown op and
    // Run would return 2.
    def.registerSteps = [&ranAt] {
        AutomationSteps::StepDef mark;
        mark.name = "mark";
        mark.handler = [&ranAt](World&, const nlohmann::json&) {
            ranAt.push_back(Time::FrameCount());
            return nlohmann::json::object();
        };
        AutomationSteps::Register(std::move(mark));
    };
    EngineApp app(def);
    EXPECT_EQ(app.Run(Headless("frames 2; mark; frames 3; mark; quit")), 0);
    // The step itself uses up no frame: the first mark sees the count after 2 frames, the second
    // after 2 + 3 = 5.
    EXPECT_EQ(ranAt, (std::vector<int64_t>{2, 5}));
    // The registered handler holds a reference to the local ranAt, and the registry outlives this
    // test, so the step must be removed before returning.
    AutomationSteps::ResetForTests();
}

TEST(EngineApp, FramesFlagStopsAfterThatManyFramesWithTheQuitNotifications) {
    std::vector<std::string> events;
    int updates = 0;
    EngineAppDef def;
    def.setup = [&](EngineApp& app) {
        Probe& p = app.GetWorld().CreateObject("Probe").AddComponent<Probe>();
        p.events = &events;
        p.onUpdate = [&] { ++updates; };
    };
    EngineApp app(def);
    // No script at all: the frame limit alone ends the run, and reaching it is a normal end with
    // status 0.
    EXPECT_EQ(app.Run(Headless("", 12)), 0);
    EXPECT_EQ(updates, 12);
    EXPECT_EQ(events, (std::vector<std::string>{"quit component"}));
}

TEST(EngineApp, ScriptedPointerReachesTheGameAsDownHeldUpThroughInput) {
    std::vector<std::string> events, pointer;
    EngineAppDef def;
    def.setup = [&](EngineApp& app) {
        Probe& p = app.GetWorld().CreateObject("Probe").AddComponent<Probe>();
        p.events = &events;
        p.pointer = &pointer;
    };
    EngineApp app(def);
    // Headless screen 540x960; script points are top-left, the game's bottom-left.
    ASSERT_EQ(app.Run(Headless("frames 1; down 100 160; hold 0.05; move 110 200; up; tap 5 950; frames 1; quit")), 0);
    // The y axis is flipped by the screen height: 960 - 160 = 800, 960 - 200 = 760, 960 - 950 =
    // 10. Down, move and up take one frame each, tap takes two, and hold 0.05 takes 0.05 * 60 = 3,
    // which makes 10 entries with the two plain frames. After a release the pointer stays where it
    // was.
    EXPECT_EQ(pointer, (std::vector<std::string>{
                           "-@0,0",  // frames 1
                           "down@100,800", "held@100,800", "held@100,800", "held@100,800",  // down, hold 3 frames
                           "held@110,760", "up@110,760",                                    // move, up
                           "down@5,10", "up@5,10",                                          // tap
                           "-@5,10",                                                        // frames 1
                       }));
}

TEST(EngineApp, PauseReachesComponentsThenServicesInTheSameFrame) {
    std::vector<std::string> events;
    EngineAppDef def;
    def.setup = [&](EngineApp& app) {
        Probe& p = app.GetWorld().CreateObject("Probe").AddComponent<Probe>();
        p.events = &events;
        p.onUpdate = [&app] {
            // The component must still be updated while the app is paused: the resume is requested
            // from its own update in frame 6, three frames after the pause was asked for.
            if (Time::FrameCount() == 3) app.Host().RequestPause(true);
            if (Time::FrameCount() == 6) app.Host().RequestPause(false);
        };
        app.Lifecycle().AddPauseListener(0, [&events](bool paused) {
            events.push_back(std::string(paused ? "pause" : "resume") + " service@" +
                             std::to_string(Time::FrameCount()));
        });
    };
    EngineApp app(def);
    // Eight frames leave room for the service to hear the resume in frame 7 before the script
    // quits.
    ASSERT_EQ(app.Run(Headless("frames 8; quit")), 0);
    // The component hears it between frames 3 and 4; the service in frame 4's pollers.
    EXPECT_EQ(events, (std::vector<std::string>{"pause component@3", "pause service@4", "resume component@6",
                                                "resume service@7", "quit component"}));
}

// SIGTERM from another process takes the same quit path as a closed window.
TEST(EngineApp, SigtermFromOutsideRunsTheQuitPathAndExitsZero) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        int out = fds[1];
        // The negation uses the result of write, since a plain cast to void does not silence the
        // unused-result warning in GCC.
        auto say = [out](const char* s) { (void)!write(out, s, std::char_traits<char>::length(s)); };
        std::vector<std::string> events;
        EngineAppDef def;
        def.setup = [&](EngineApp& app) {
            Probe& p = app.GetWorld().CreateObject("Probe").AddComponent<Probe>();
            p.events = &events;
            p.onUpdate = [&] {
                if (Time::FrameCount() == 2) say("R");  // running: the parent may signal now
            };
            // The order is checked inside the service listener itself: Q is sent only if the
            // component's entry is already there, and is the only one, when the service is told.
            app.Lifecycle().AddQuitListener(0, [&] { say(events == std::vector<std::string>{"quit component"} ? "Q" : "x"); });
        };
        EngineApp app(def);
        EngineOptions real;  // real time, no frame limit: only the signal ends it
        real.headless = true;
        int code = app.Run(real);
        // Leaves without returning into the test runner, which the child inherited from the fork,
        // and without running exit handlers or flushing the copied stdio buffers a second time.
        _exit(code);
    }
    // Without this the parent would hold a write end itself, and a child that died early would
    // show up as a full timeout instead of an end of file.
    close(fds[1]);
    // Returns the zero character on timeout, end of file or error, which matches neither R nor Q,
    // so each of these fails the expectation instead of blocking the test.
    auto readChar = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, timeoutMs) == 1 && read(fds[0], &c, 1) == 1) return c;
        return '\0';
    };
    EXPECT_EQ(readChar(10000), 'R');
    kill(child, SIGTERM);
    EXPECT_EQ(readChar(10000), 'Q');  // component first, then the services
    int status = 0;
    pid_t done = 0;
    // Polls for at most about 10 s (1000 tries of 10 ms), because a blocking waitpid would hang
    // the whole test run if the child ignored the signal.
    for (int i = 0; i < 1000 && done == 0; ++i) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        // The child is killed and then reaped, so neither a running process nor a zombie is left
        // behind when the test fails.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not quit after SIGTERM";
    }
    close(fds[0]);
    // Tells a real exit from death by the signal's default action; the exit code below has a
    // meaning only in the first case.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tumbla
