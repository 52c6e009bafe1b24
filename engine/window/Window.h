#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, the event pump
// and the frame-rate cap. The only module that talks to SDL's video and
// event parts. Absent when headless: Create() then returns null and the
// caller runs without a window (nothing else fails).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/Image.h"
#include "engine/input/InputState.h"

namespace tumbla {

struct WindowDef {
    int width = 540;  // portrait by default
    int height = 960;
    std::string title = "Tumbla";
    bool resizable = true;
    bool headless = false;  // --headless: never open a window
    int fpsCap = 60;        // 0 = uncapped (timing runs)
    bool hidden = false;    // create the context without showing the window
};

enum class WindowEventType {
    Pause,    // minimised or lost focus
    Resume,   // restored or regained focus
    Quit,     // the window was closed (or SDL_QUIT)
    Resized,  // drawable size changed; read DrawableSize()
};

struct WindowEvent {
    WindowEventType type;
};

class Window {
public:
    // Opens the window and makes its GL context current. Null (with one info
    // line in the log) when headless, when there is no display, or when SDL
    // or GL cannot be initialised.
    static std::unique_ptr<Window> Create(const WindowDef& def);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Called once per frame before game updates: starts the input frame and
    // feeds it everything SDL queued. Returns lifecycle events in order;
    // Pause/Resume are reported once per change, not per SDL event.
    std::vector<WindowEvent> PollEvents(InputState& input);

    // The icon the window manager shows for the window; false when SDL
    // refuses the picture.
    bool SetIcon(const Image& icon);

    // Size in pixels of the GL drawable (what the renderer draws into).
    glm::ivec2 DrawableSize() const;

    // Swaps buffers and sleeps to keep to the fps cap.
    void Present();

    // Text entry for input fields (IME and key repeat go to OnText).
    void StartTextInput();
    void StopTextInput();

    void SetFpsCap(int fps) { fpsCap = fps; }

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl;
    int fpsCap = 60;
    bool paused = false;
};

// True when a display server is reachable by name (DISPLAY or
// WAYLAND_DISPLAY set). Tests use it to skip windowed cases.
bool HasDisplay();

}  // namespace tumbla
