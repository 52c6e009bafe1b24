// The outside ways of pausing and ending the game, end to end through the
// engine app: SIGINT, SIGTERM and SIGHUP from another process, and a real window
// (Xvfb in CI) being minimised, restored and closed. Each must reach the
// game's components as pause or quit, and a save made on quit must be on
// disk when the process is gone.

#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/EngineApp.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/Preferences.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Stands in for the game: saves on quit, records what it hears.
class SavingGame : public Component {
public:
    std::vector<std::string>* events = nullptr;
    std::function<void()> onUpdate;

    void Update() override {
        if (onUpdate) onUpdate();
    }
    void OnApplicationPause(bool paused) override { events->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override {
        events->push_back("quit");
        PlayerPrefs::SetString("savedOnQuit", "yes");
        PlayerPrefs::SetInt("framesPlayed", Time::FrameCount());
    }
};

std::string PrefsFile(const test::TempDir& dir) {
    return dir.DataPath() + PlayerPrefs::kFileName;
}

// Other tests' windows on the same X server take the focus now and then,
// which rightly pauses the game; such real focus changes are dropped here so
// the events a test sends are the only ones.
int DropFocusChanges(void*, SDL_Event* e) {
    const bool focus = e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                      e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
    return focus ? 0 : 1;
}

// Runs a real-time engine in a child until `sig` arrives from here; the
// child reports "R" once running and "Q" from a late quit listener when the
// game's quit (and its save) came first.
void SignalEndsTheRunAfterTheSave(int sig, bool windowed) {
    test::TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        const int out = fds[1];
        auto say = [out](const char* s) { (void)!write(out, s, 1); };
        PlayerPrefs::Reset();
        std::vector<std::string> events;
        EngineAppDef def;
        def.setup = [&](EngineApp& app) {
            if (app.Backend().HasWindow()) SDL_SetEventFilter(&DropFocusChanges, nullptr);
            SavingGame& game = app.GetWorld().CreateObject("Game").AddComponent<SavingGame>();
            game.events = &events;
            game.onUpdate = [&] {
                if (Time::FrameCount() == 2) say("R");
            };
            app.Lifecycle().AddQuitListener(0, [&] {
                const bool saved = PlayerPrefs::GetString("savedOnQuit") == "yes";
                say(events == std::vector<std::string>{"quit"} && saved ? "Q" : "x");
            });
        };
        EngineApp app(def);
        EngineOptions real;  // no script, no frame limit: only the signal ends it
        real.headless = !windowed;
        _exit(app.Run(real));
    }
    close(fds[1]);
    auto readChar = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        if (poll(&p, 1, timeoutMs) == 1 && read(fds[0], &c, 1) == 1) return c;
        return '\0';
    };
    EXPECT_EQ(readChar(20000), 'R');
    kill(child, sig);
    EXPECT_EQ(readChar(20000), 'Q');
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 2000 && done == 0; ++i) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fds[0]);
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not end after signal " << sig;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    auto prefs = Preferences::Open(PrefsFile(dir));
    EXPECT_EQ(prefs->GetString("savedOnQuit"), "yes");
    EXPECT_GE(prefs->GetInt("framesPlayed"), 2);
}

TEST(LifecyclePaths, IntTermAndHupQuitHeadlessWithTheSaveOnDisk) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        SignalEndsTheRunAfterTheSave(sig, false);
    }
}

// With a window the event subsystem is up too; the signals must still take
// the engine's quit path rather than vanishing into the event queue.
TEST(LifecyclePaths, IntTermAndHupQuitAWindowedRunWithTheSaveOnDisk) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        SignalEndsTheRunAfterTheSave(sig, true);
    }
}

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(LifecyclePaths, MinimiseIsAPauseAndClosingTheWindowIsAQuitWithTheSave) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    test::TempDir dir;
    PlayerPrefs::Reset();
    std::vector<std::string> events;
    bool windowed = false;
    int lastFrame = 0;
    EngineAppDef def;
    def.setup = [&](EngineApp& app) {
        windowed = app.Backend().HasWindow();
        if (windowed) SDL_SetEventFilter(&DropFocusChanges, nullptr);
        SavingGame& game = app.GetWorld().CreateObject("Game").AddComponent<SavingGame>();
        game.events = &events;
        game.onUpdate = [&] {
            lastFrame = Time::FrameCount();
            if (lastFrame == 3) PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
            if (lastFrame == 4) PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // no second pause
            if (lastFrame == 6) PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
            if (lastFrame == 9) PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        };
        app.Lifecycle().AddPauseListener(
            0, [&](bool paused) { events.push_back(paused ? "pause service" : "resume service"); });
        app.Lifecycle().AddQuitListener(0, [&] {
            events.push_back(PlayerPrefs::GetString("savedOnQuit") == "yes" ? "quit service after save"
                                                                            : "quit service");
        });
    };
    EngineApp app(def);
    EngineOptions options;
    options.frames = 600;  // a bound only: the close ends it long before
    ASSERT_EQ(app.Run(options), 0);
    SDL_SetEventFilter(nullptr, nullptr);
    if (!windowed) GTEST_SKIP() << "no GL window";
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "pause service", "resume", "resume service", "quit",
                                                "quit service after save"}));
    EXPECT_LE(lastFrame, 11);  // the close ended the run at once
    PlayerPrefs::Reset();
    EXPECT_EQ(Preferences::Open(PrefsFile(dir))->GetString("savedOnQuit"), "yes");
}

}  // namespace
}  // namespace tumbla
