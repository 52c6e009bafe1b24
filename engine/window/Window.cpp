/*
 * Opens a desktop window with an OpenGL context, feeds SDL's queued events to the input state, and
 * paces buffer swaps. Create() acquires the video subsystem, the window and the context in that
 * order, undoing the earlier steps when a later one fails; the destructor releases them in
 * reverse. Mouse and finger positions take separate routes but both reach the input as drawable
 * pixels with y up. Two pieces of state outlive a frame: the paused flag, which filters repeated
 * focus events, and the time of the last present, which the next one is measured against.
 */
#include "engine/window/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "engine/base/EngineLog.h"

namespace tumbla {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Performance-counter ticks, not milliseconds. Zero means no capped present has happened yet,
    // so the first one does not wait.
    Uint64 lastPresent = 0;
};

namespace {

void LogInfo(const std::string& line) {
    EngineLog::Write(LogSeverity::Info, "[window] " + line);
}

// SDL window pixels are top-left based with y down; everything above the
// window works in bottom-left based pixels of the drawable.
glm::vec2 ToScreen(SDL_Window* window, float x, float y) {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // On a high-DPI display the drawable has more pixels than the window. With a 540x960 window
    // and a 1080x1920 drawable both scales are 2, so (100, 200) becomes (200, 1920 - 400) = (200,
    // 1520). A window size of zero falls back to scale 1 instead of dividing by zero.
    float sx = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    float sy = h > 0 ? static_cast<float>(dh) / static_cast<float>(h) : 1.0f;
    return {x * sx, static_cast<float>(dh) - y * sy};
}

}  // namespace

// A variable that is set but empty counts as absent. No connection is tried, so Create() can still
// fail after this returns true.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

std::unique_ptr<Window> Window::Create(const WindowDef& def) {
    if (def.headless) {
        LogInfo("headless: no window");
        return nullptr;
    }
    if (!HasDisplay()) {
        LogInfo("no display: running without a window");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogInfo(std::string("video init failed: ") + SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes while creating the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* sdlWindow = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                             SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
    if (!sdlWindow) {
        LogInfo(std::string("window creation failed: ") + SDL_GetError());
        // No Window object exists yet, so its destructor cannot clean up; each failure path from
        // here releases by hand what was acquired before it. SDL counts subsystem inits, so a
        // successful init needs exactly one matching quit.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        LogInfo(std::string("GL 3.3 core context failed: ") + SDL_GetError());
        SDL_DestroyWindow(sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The swap interval applies to the current context, so this has to come first.
    SDL_GL_MakeCurrent(sdlWindow, context);
    SDL_GL_SetSwapInterval(0);  // vsync off; Present() caps the rate
    SDL_DisableScreenSaver();

    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<Window> window(new Window());
    window->impl = std::make_unique<Impl>();
    window->impl->window = sdlWindow;
    window->impl->context = context;
    window->fpsCap = def.fpsCap;
    return window;
}

Window::~Window() {
    if (!impl) return;
    SDL_EnableScreenSaver();
    SDL_StopTextInput();
    // The context goes before its window, and both before the video subsystem they depend on.
    if (impl->context) SDL_GL_DeleteContext(impl->context);
    if (impl->window) SDL_DestroyWindow(impl->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Takes tightly packed RGBA, four bytes a pixel: a 64x64 icon must hold exactly 16384 bytes.
// Anything else is refused before SDL sees the pointer.
bool Window::SetIcon(const Image& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height) * 4)
        return false;
    // The surface borrows the icon's pixels instead of copying them, and SDL takes its own copy
    // when the icon is set. Freeing the surface afterwards therefore leaves the caller's image
    // intact.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                              icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(impl->window, surface);
    SDL_FreeSurface(surface);
    return true;
}

std::vector<WindowEvent> Window::PollEvents(InputState& input) {
    std::vector<WindowEvent> events;
    input.BeginFrame();
    // Minimising can raise both a minimised and a focus-lost event; the second finds the flag
    // already set and adds nothing to the list.
    auto setPaused = [&](bool value) {
        if (paused == value) return;
        paused = value;
        events.push_back({value ? WindowEventType::Pause : WindowEventType::Resume});
    };
    glm::ivec2 size = DrawableSize();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                events.push_back({WindowEventType::Quit});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // A button or finger let go while the window is unfocused may never be
                        // reported here, so held input is dropped now. This runs even when the
                        // window is already paused.
                        input.ReleaseAll();
                        setPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        setPaused(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        events.push_back({WindowEventType::Resized});
                        // Finger events later in the same batch are scaled by this cached size, so
                        // it has to follow the resize at once.
                        size = DrawableSize();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        // SDL also queues SDL_QUIT when the last window closes, so one click on
                        // the close button can yield two Quit entries.
                        events.push_back({WindowEventType::Quit});
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touch also arrives as synthetic mouse events; the finger events carry it.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.OnPointerDown(kMousePointerId, ToScreen(impl->window, e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.OnPointerUp(kMousePointerId, ToScreen(impl->window, e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.OnPointerMove(kMousePointerId, ToScreen(impl->window, e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Finger coordinates are normalised 0..1 from the top-left.
                glm::vec2 p{e.tfinger.x * size.x, (1.0f - e.tfinger.y) * size.y};
                // SDL's finger id serves as the pointer id, which keeps simultaneous touches
                // apart. On a 1080x1920 drawable a finger at (0.5, 0.25) gives the point (540,
                // 1440).
                auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN)
                    input.OnPointerDown(id, p);
                else if (e.type == SDL_FINGERUP)
                    input.OnPointerUp(id, p);
                else
                    input.OnPointerMove(id, p);
                break;
            }
            case SDL_TEXTINPUT:
                input.OnText(e.text.text);
                break;
            // Repeats are not filtered out, so holding Backspace keeps calling OnKeyDown.
            // Printable characters arrive through SDL_TEXTINPUT instead.
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                        input.OnKeyDown(Key::Back);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        input.OnKeyDown(Key::Enter);
                        break;
                    case SDLK_BACKSPACE:
                        input.OnKeyDown(Key::Backspace);
                        break;
                    case SDLK_DELETE:
                        input.OnKeyDown(Key::Delete);
                        break;
                    case SDLK_LEFT:
                        input.OnKeyDown(Key::Left);
                        break;
                    case SDLK_RIGHT:
                        input.OnKeyDown(Key::Right);
                        break;
                    case SDLK_HOME:
                        input.OnKeyDown(Key::Home);
                        break;
                    case SDLK_END:
                        input.OnKeyDown(Key::End);
                        break;
                    case SDLK_TAB:
                        input.OnKeyDown(Key::Tab);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return events;
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    return {w, h};
}

void Window::Present() {
    SDL_GL_SwapWindow(impl->window);
    if (fpsCap <= 0) return;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    // With a counter of 1,000,000,000 ticks a second and a cap of 60, a frame lasts 16,666,666
    // ticks.
    const Uint64 frameTicks = freq / static_cast<Uint64>(fpsCap);
    Uint64 now = SDL_GetPerformanceCounter();
    if (impl->lastPresent != 0 && now - impl->lastPresent < frameTicks) {
        // Rounds down to whole milliseconds: with 10,666,666 ticks left at that frequency it
        // sleeps 10 ms, and the loop below spins through the rest.
        Uint64 waitMs = (frameTicks - (now - impl->lastPresent)) * 1000 / freq;
        if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
        while (SDL_GetPerformanceCounter() - impl->lastPresent < frameTicks) {
        }
        now = SDL_GetPerformanceCounter();
    }
    // Stores the actual time, not the ideal deadline, so a late frame is not followed by a burst
    // of short ones.
    impl->lastPresent = now;
}

void Window::StartTextInput() {
    SDL_StartTextInput();
}
void Window::StopTextInput() {
    SDL_StopTextInput();
}

}  // namespace tumbla
