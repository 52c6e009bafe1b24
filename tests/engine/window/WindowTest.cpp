// The window as the player gets it and the events its pump turns into engine
// events. SDL is reached directly here only to look at what the window did
// and to post the events a desktop would send.

#include "engine/window/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tumbla {
namespace {

class WindowTest : public testing::Test {
protected:
    // Call as `Open(); if (!window) return;`: a skip inside a helper only
    // leaves the helper.
    void Open(WindowDef def = {}) {
        if (!HasDisplay()) GTEST_SKIP() << "no display";
        def.hidden = true;  // nothing can take focus from the test or give it back
        window = Window::Create(def);
        if (!window) GTEST_SKIP() << "no GL window";
        sdl = SDL_GL_GetCurrentWindow();
        if (!sdl) {
            ADD_FAILURE() << "the window's GL context is not current";
            window.reset();
            return;
        }
        Poll();  // whatever the server sent on creation
    }
    std::vector<WindowEventType> Poll() {
        std::vector<WindowEventType> types;
        for (const WindowEvent& e : window->PollEvents(input)) types.push_back(e.type);
        return types;
    }
    void PostWindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(sdl);
        e.window.event = static_cast<Uint8>(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void PostMouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(sdl);
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    std::unique_ptr<Window> window;
    SDL_Window* sdl = nullptr;
    InputState input;
};

using Events = std::vector<WindowEventType>;

TEST_F(WindowTest, OpensPortraitResizableTitledWithVsyncOffAndKeepsTheScreenSaverAway) {
    Open();
    if (!window) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Tumbla");
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

TEST_F(WindowTest, MinimiseAndFocusLossPauseOnceRestoreResumesAndCloseQuits) {
    Open();
    if (!window) return;
    PostWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PostWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(Poll(), Events{WindowEventType::Pause});
    PostWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_EQ(Poll(), Events{}) << "already paused";
    PostWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PostWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(Poll(), Events{WindowEventType::Resume});
    PostWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(Poll(), Events{WindowEventType::Pause});
    PostWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(Poll(), Events{WindowEventType::Resume});

    PostWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(Poll(), Events{WindowEventType::Quit});
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(Poll(), Events{WindowEventType::Quit});
}

TEST_F(WindowTest, FocusLossReleasesAHeldPointer) {
    Open();
    if (!window) return;
    PostMouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    Poll();
    ASSERT_TRUE(input.GetMouseButton(0));
    PostWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Poll();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(WindowTest, MouseArrivesBottomUpAndTouchEchoesAndEscapeBecomeTheRightInput) {
    Open();
    if (!window) return;
    const glm::ivec2 size = window->DrawableSize();
    PostMouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    Poll();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), glm::vec2(100.0f * size.x / 540.0f, size.y - 200.0f * size.y / 960.0f));

    PostMouseButton(SDL_MOUSEBUTTONUP, 100, 200);
    Poll();
    EXPECT_TRUE(input.GetMouseButtonUp(0));

    // A touch screen also sends mouse echoes of each finger; only the finger counts.
    PostMouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    Poll();
    EXPECT_FALSE(input.GetMouseButtonDown(0));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(sdl);
    key.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    Poll();
    EXPECT_TRUE(input.BackPressed());
}

TEST_F(WindowTest, PresentHoldsTheFrameRateCap) {
    WindowDef def;
    def.fpsCap = 60;
    Open(def);
    if (!window) return;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 13; ++i) window->Present();  // twelve full frame intervals after the first
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 12.0 / 60.0 - 0.005);
}

}  // namespace
}  // namespace tumbla
