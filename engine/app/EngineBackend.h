#pragma once
// The engine's platform backends. Both own the InputState the game reads
// through Input, keep Screen::Size() current and accept input injected from
// outside (the automation driver, tests), which is applied at the next
// PollEvents right after the OS events, so injected and real input follow
// the same frame protocol.
//
//   HeadlessBackend  no window, no GL; a fixed screen size. Optionally still
//                    builds the RenderFrame (tests, benchmarks).
//   SdlBackend       Window + Renderer; draws the scene through SceneRenderer
//                    and takes screenshots on request.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/base/AtomicFile.h"
#include "engine/core/AppHost.h"
#include "engine/graphics/SceneRenderer.h"
#include "engine/input/InputState.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"

namespace tumbla {

// Milliseconds spent in the last RenderFrame call.
struct BackendTimings {
    double buildMs = 0.0;   // SceneRenderer::Build
    double renderMs = 0.0;  // Renderer::Render (GL submission; see SdlBackendDef::finishEachFrame)
};

class EngineBackend : public IPlatformBackend {
public:
    EngineBackend();
    ~EngineBackend() override;

    InputState& GetInput() { return input; }
    // Drawable size in pixels (headless: the configured size).
    virtual glm::vec2 ScreenSize() const = 0;
    virtual bool HasWindow() const = 0;

    // Queues a change to the input state for the next PollEvents.
    void Inject(std::function<void(InputState&)> change);

    // Asks for the next rendered frame to be written as PNG to `path`.
    // False (nothing queued) when there is no window to read pixels from.
    virtual bool RequestScreenshot(std::string path);
    // The result of the last screenshot taken, once; nothing while pending.
    std::optional<IoResult> TakeScreenshotResult();

    SceneRenderer& Scene() { return scene; }
    const BackendTimings& Timings() const { return timings; }

protected:
    // Applies injected changes in order and forgets them.
    void ApplyInjected();

    InputState input;
    SceneRenderer scene;
    BackendTimings timings;
    std::optional<IoResult> screenshotResult;

private:
    std::vector<std::function<void(InputState&)>> injected;
};

struct HeadlessBackendDef {
    glm::ivec2 screenSize{540, 960};
    bool buildFrames = false;  // run SceneRenderer::Build each frame (no GL)
};

class HeadlessBackend final : public EngineBackend {
public:
    explicit HeadlessBackend(HeadlessBackendDef def = {});
    PlatformEvents PollEvents() override;
    void RenderFrame(World& world) override;
    void Present() override {}
    glm::vec2 ScreenSize() const override { return glm::vec2(def.screenSize); }
    bool HasWindow() const override { return false; }

private:
    HeadlessBackendDef def;
};

struct SdlBackendDef {
    WindowDef window;
    RendererDef renderer;
    // glFinish after Render so renderMs includes the GPU work (timing runs).
    bool finishEachFrame = false;
    // Draw (and present) only the frames a screenshot asks for: a scripted
    // run in a window then goes at a headless run's pace.
    bool drawOnlyScreenshots = false;
};

class SdlBackend final : public EngineBackend {
public:
    // Null when the window or the renderer cannot be made (no display,
    // headless flag, no GL 3.3); the reason is logged.
    static std::unique_ptr<SdlBackend> Create(const SdlBackendDef& def);
    ~SdlBackend() override;

    PlatformEvents PollEvents() override;
    void RenderFrame(World& world) override;
    void Present() override;
    glm::vec2 ScreenSize() const override;
    bool HasWindow() const override { return true; }
    bool RequestScreenshot(std::string path) override;

    Window& GetWindow() { return *window; }
    Renderer& GetRenderer() { return *renderer; }

private:
    SdlBackend() = default;
    SdlBackendDef def;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string screenshotPath;
    bool drewLastFrame = false;
};

}  // namespace tumbla
