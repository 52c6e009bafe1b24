/*
 * Gives the game its input for a frame and turns the scene into a picture, in a window or without
 * one. PollEvents refreshes the InputState, runs the queued injections over it and updates
 * Screen's size, so code later in the frame sees one settled state. RenderFrame then builds the
 * scene and, with a window, draws it and serves a pending screenshot; Present follows and shows
 * only what that call drew. A screenshot request waits as a path until a frame is rendered, and
 * its result waits until TakeScreenshotResult collects it.
 */
#include "engine/app/EngineBackend.h"

#include "engine/app/Input.h"
#include "engine/base/EngineLog.h"
#include "engine/graphics/Screen.h"

namespace tumbla {

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

EngineBackend::EngineBackend() {
    Input::SetSource(&input);
}

EngineBackend::~EngineBackend() {
    // A newer backend may have registered its own state since. Clearing only our own pointer keeps
    // that one working: make A, make B, destroy A, and Input still reads B.
    if (Input::Source() == &input) Input::SetSource(nullptr);
}

void EngineBackend::Inject(std::function<void(InputState&)> change) {
    injected.push_back(std::move(change));
}

void EngineBackend::ApplyInjected() {
    std::vector<std::function<void(InputState&)>> changes;
    // The swap empties the queue before any change runs, so a change that itself calls Inject
    // lands in the next PollEvents instead of growing the vector being walked.
    changes.swap(injected);
    for (auto& change : changes) change(input);
}

bool EngineBackend::RequestScreenshot(std::string) {
    return false;
}

std::optional<IoResult> EngineBackend::TakeScreenshotResult() {
    // A moved-from optional still holds a value; without the reset the next call would report the
    // same screenshot again.
    std::optional<IoResult> r = std::move(screenshotResult);
    screenshotResult.reset();
    return r;
}

// --- headless ---

HeadlessBackend::HeadlessBackend(HeadlessBackendDef backendDef) : def(backendDef) {
    Screen::SetSize(glm::vec2(def.screenSize));
}

PlatformEvents HeadlessBackend::PollEvents() {
    // Comes before the injected changes so that they belong to the frame now starting.
    input.BeginFrame();
    ApplyInjected();
    Screen::SetSize(glm::vec2(def.screenSize));
    return {};
}

void HeadlessBackend::RenderFrame(World& world) {
    if (!def.buildFrames) return;
    auto start = std::chrono::steady_clock::now();
    scene.Build(world, glm::vec2(def.screenSize));
    timings.buildMs = MsSince(start);
}

// --- SDL + GL ---

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlBackendDef& def) {
    // The window is made first because the renderer needs its GL context. If the renderer then
    // fails, the local pointer closes the window on return.
    std::unique_ptr<Window> window = Window::Create(def.window);
    if (!window) return nullptr;
    std::unique_ptr<Renderer> renderer = Renderer::Create(def.renderer);
    if (!renderer) {
        EngineLog::Write(LogSeverity::Warning, "[app] the renderer could not start; running without a window");
        return nullptr;
    }
    EngineLog::Write(LogSeverity::Info, "[app] GL: " + renderer->Describe());
    // The private constructor rules out make_unique. Constructing also redirects Input to this
    // backend, so a start that failed above has left Input's source untouched.
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    backend->def = def;
    backend->window = std::move(window);
    backend->renderer = std::move(renderer);
    Screen::SetSize(backend->ScreenSize());
    return backend;
}

SdlBackend::~SdlBackend() {
    renderer.reset();  // GL objects go while the context still exists
    window.reset();
}

glm::vec2 SdlBackend::ScreenSize() const {
    return glm::vec2(window->DrawableSize());
}

PlatformEvents SdlBackend::PollEvents() {
    PlatformEvents out;
    for (const WindowEvent& e : window->PollEvents(input)) {
        switch (e.type) {
            case WindowEventType::Quit:
                out.quitRequested = true;
                break;
            case WindowEventType::Pause:
                // The later event wins within one poll: Pause then Resume leaves only
                // resumeRequested set, so the caller never gets both. A quit is kept whatever
                // follows it.
                out.pauseRequested = true;
                out.resumeRequested = false;
                break;
            case WindowEventType::Resume:
                out.resumeRequested = true;
                out.pauseRequested = false;
                break;
            case WindowEventType::Resized:
                // Nothing to do per event, as the size is read afresh after the loop.
                break;
        }
    }
    ApplyInjected();
    Screen::SetSize(ScreenSize());
    return out;
}

void SdlBackend::RenderFrame(World& world) {
    // With drawOnlyScreenshots a frame without a pending path skips the build too, and the timings
    // keep the values of the last drawn frame.
    drewLastFrame = !def.drawOnlyScreenshots || !screenshotPath.empty();
    if (!drewLastFrame) return;
    glm::ivec2 size = window->DrawableSize();
    auto start = std::chrono::steady_clock::now();
    const tumbla::RenderFrame& frame = scene.Build(world, glm::vec2(size));
    timings.buildMs = MsSince(start);
    start = std::chrono::steady_clock::now();
    renderer->Render(frame, size);
    if (def.finishEachFrame) renderer->Finish();
    timings.renderMs = MsSince(start);
    if (!screenshotPath.empty()) {
        screenshotResult = renderer->SaveScreenshot(screenshotPath, size);
        if (*screenshotResult)
            EngineLog::Write(LogSeverity::Info, "[app] screenshot written: " + screenshotPath);
        else
            EngineLog::Write(LogSeverity::Error,
                             "[app] screenshot " + screenshotPath + " failed: " + screenshotResult->error);
        // Cleared after a failure as well, so a path that cannot be written is tried once and not
        // on every later frame.
        screenshotPath.clear();
    }
}

void SdlBackend::Present() {
    if (drewLastFrame) window->Present();
}

bool SdlBackend::RequestScreenshot(std::string path) {
    // An empty path is how RenderFrame recognises "no request". A second request before the next
    // drawn frame replaces the first: a.png then b.png writes only b.png.
    if (path.empty()) return false;
    screenshotPath = std::move(path);
    return true;
}

}  // namespace tumbla
