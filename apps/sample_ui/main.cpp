// UI sample: builds a widget screen, drives it with scripted clicks and
// checks what the clicks did; with a window it also draws every frame and
// can save the last one.
//
//   sample_ui [--headless] [--screenshot out.png] [--screenshot-at SECONDS]
//
// The script runs on an exact 1/60 s clock, so a headless run and a windowed
// run click at the same frames. Exit code 1 when a check fails.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SampleUiScreen.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSound.h"
#include "engine/window/Window.h"

using namespace tumbla;

namespace {

struct Step {
    double at;           // seconds from the start
    std::string target;  // widget path under the canvas
    glm::vec2 where{0.5f, 0.5f};  // point inside the widget's rectangle (0..1)
};

// 0.1 s after the first Add the second one falls inside the shared tap guard;
// while grayed the Add button takes no touch.
const std::vector<Step> kScript = {
    {0.50, "Buttons/Add"},  {0.60, "Buttons/Add"},  {1.00, "Buttons/Add"},
    {1.50, "Buttons/Gray"}, {1.90, "Buttons/Add"},  {2.30, "Tabs/Night"},
    {2.60, "Tabs/Night"},   {2.90, "Slider", {0.75f, 0.5f}},
    {3.30, "Buttons/Open"}, {3.90, "PopupLayer/Popup/Close"}, {4.60, "Buttons/Open"},
};
constexpr double kEndSeconds = 5.6;
constexpr float kDt = 1.0f / 60.0f;

int Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    std::string screenshot;
    double screenshotAt = -1.0;  // default: the last frame
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless") headless = true;
        else if (a == "--screenshot" && i + 1 < argc) screenshot = argv[++i];
        else if (a == "--screenshot-at" && i + 1 < argc) screenshotAt = std::atof(argv[++i]);
        else std::fprintf(stderr, "unknown argument %s\n", a.c_str());
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    if (!headless) {
        window = Window::Create(WindowDef{});
        if (window) renderer = Renderer::Create();
        if (!renderer) std::printf("no renderer: running headless\n");
    }

    RegisterUiComponents();
    AppHost host;
    World& world = host.GetWorld();
    sample::SampleUiScreen screen(world);
    UiSound::SetPlayer([](const std::string& name) { std::printf("sound %s\n", name.c_str()); });

    InputState input;
    const glm::ivec2 size = window ? window->DrawableSize() : glm::ivec2(540, 960);
    const CanvasLayout layout = CanvasLayout::Fit(glm::vec2(size));
    EventSystem events;
    events.Install(world, [&input] { return &input; }, [&layout] { return layout; });

    size_t next = 0;
    bool releaseAt = false;
    glm::vec2 releasePoint{0.0f};
    RenderFrame frame;
    const int frames = static_cast<int>(std::lround(kEndSeconds / kDt));
    const int shotFrame = screenshotAt >= 0.0 ? std::min(frames - 1, static_cast<int>(std::lround(screenshotAt / kDt)))
                                              : frames - 1;
    for (int f = 0; f < frames; ++f) {
        input.BeginFrame();
        if (window) window->PollEvents(input);
        if (releaseAt) {
            input.OnPointerUp(kMousePointerId, releasePoint);
            releaseAt = false;
        } else if (next < kScript.size() && f * kDt >= kScript[next].at) {
            const Step& s = kScript[next++];
            GameObject* target = world.Find(sample::SampleUiScreen::PathOf(s.target));
            if (!target) {
                std::printf("FAIL no widget %s\n", s.target.c_str());
                return 1;
            }
            const CanvasRect r = UiRect(*target, layout);
            releasePoint = CanvasToScreen(r.min + r.size * s.where, layout);
            input.OnPointerDown(kMousePointerId, releasePoint);
            releaseAt = true;
            std::printf("t=%.2f tap %s\n", f * kDt, s.target.c_str());
        }
        host.Step(kDt);
        if (renderer) {
            frame.ui.clear();
            UiCollector::Collect(world, layout, frame.ui);
            renderer->Render(frame, size);
            if (f == shotFrame && !screenshot.empty()) {
                IoResult saved = renderer->SaveScreenshot(screenshot, size);
                std::printf(saved ? "wrote %s\n" : "FAIL screenshot %s\n", screenshot.c_str());
                if (!saved) return 1;
            }
            window->Present();
        }
    }

    const sample::SampleUiState& s = screen.State();
    int failures = 0;
    failures += Check(s.coins == 500, "two accepted Add clicks (one inside the tap guard, one while grayed)");
    failures += Check(s.grayed, "Add button grayed");
    failures += Check(s.tab == 1, "Night tab selected once");
    failures += Check(std::abs(s.slider - 0.75f) < 0.02f, "slider at 75%");
    failures += Check(s.opened == 2 && s.closed == 1, "popup opened, closed, opened again");
    GameObject* roll = world.Find("Canvas/Balance/Value");
    failures += Check(roll && roll->GetComponent<UiText>()->text == "500", "balance rolled to 500");
    TweenManager::ResetForTests();
    return failures ? 1 : 0;
}
