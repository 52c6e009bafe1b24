// Render sample: opens the window, draws the sample scene, and optionally
// writes a screenshot or times frames.
//
//   sample_render [--headless] [--screenshot out.png] [--frames N]
//                 [--coins N] [--pins N] [--no-ui] [--no-overlay] [--no-instancing] [--time]
//
// --time renders N frames uncapped and prints the frame times with and
// without instancing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SampleScene.h"
#include "engine/input/InputState.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"

using namespace tumbla;

namespace {

// The defaults are what a run with no flags gets: a window, UI and overlay drawn, instancing on,
// and no end frame.
struct Args {
    bool headless = false;
    std::string screenshot;
    // Zero or less counts as not given. main then picks 120 frames for --time, 30 when a
    // screenshot is wanted, and otherwise runs until quit.
    int frames = -1;
    int coins = 300;
    int pins = 100;
    bool ui = true;
    bool overlay = true;
    bool instancing = true;
    bool time = false;
};

// Walks the arguments once, left to right, so a repeated flag keeps its last value. An unknown
// argument is reported and skipped, and the run goes on.
Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        // Advances i past the value, so the loop does not read it again as a flag. At the end of
        // the list it yields an empty string, which atoi turns into 0.
        auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (s == "--headless")
            a.headless = true;
        else if (s == "--screenshot")
            a.screenshot = next();
        else if (s == "--frames")
            a.frames = std::atoi(next().c_str());
        else if (s == "--coins")
            a.coins = std::atoi(next().c_str());
        else if (s == "--pins")
            a.pins = std::atoi(next().c_str());
        else if (s == "--no-ui")
            a.ui = false;
        else if (s == "--no-overlay")
            a.overlay = false;
        else if (s == "--no-instancing")
            a.instancing = false;
        else if (s == "--time")
            a.time = true;
        else
            std::fprintf(stderr, "unknown argument %s\n", s.c_str());
    }
    return a;
}

struct Timing {
    double median = 0, mean = 0, p95 = 0;
};

// Takes its samples by value because it sorts them; the caller's vector keeps frame order. No
// samples gives all zeros, which also avoids dividing by zero.
Timing Summarise(std::vector<double> ms) {
    Timing t;
    if (ms.empty()) return t;
    std::sort(ms.begin(), ms.end());
    // For an even count this is the upper of the two middle values: 120 samples read index 60.
    t.median = ms[ms.size() / 2];
    // Integer arithmetic rounds the index down: 120 samples give 114, the 115th smallest.
    t.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    for (double v : ms) t.mean += v;
    t.mean /= static_cast<double>(ms.size());
    return t;
}

// Renders `frames` frames uncapped; returns per-frame milliseconds of
// Render + glFinish (GL work included) and of the whole frame with swap.
void TimeFrames(Window& window, Renderer& renderer, sample::SampleScene& scene, int frames, bool instancing,
                const char* label) {
    renderer.SetInstancing(instancing);
    InputState input;
    std::vector<double> renderMs, frameMs;
    RenderFrame frame;
    // Five extra passes make up for the skipped warm-up frames, so exactly `frames` samples are
    // kept.
    for (int i = 0; i < frames + 5; ++i) {
        // The clock starts before polling, so the render figure also covers event handling, the
        // scene update and filling the frame.
        auto t0 = std::chrono::steady_clock::now();
        window.PollEvents(input);
        scene.Update(1.0f / 60.0f);
        glm::ivec2 size = window.DrawableSize();
        scene.Fill(frame, glm::vec2(size));
        renderer.Render(frame, size);
        // Waits for GL to complete the queued work. Without it t1 would mostly measure command
        // submission, and the rest could show up in the swap time.
        renderer.Finish();
        auto t1 = std::chrono::steady_clock::now();
        window.Present();
        auto t2 = std::chrono::steady_clock::now();
        if (i < 5) continue;  // warm-up: uploads and text rendering
        renderMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        frameMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    Timing r = Summarise(renderMs), f = Summarise(frameMs);
    const RenderStats& s = renderer.Stats();
    std::printf(
        "%-16s render+finish median %.2f ms (mean %.2f, p95 %.2f) | frame with swap median %.2f ms | "
        "draw calls %d, instances %d, triangles %lld\n",
        label, r.median, r.mean, r.p95, f.median, s.drawCalls, s.instances,
        static_cast<long long>(s.triangles));
}

}  // namespace

int main(int argc, char** argv) {
    Args args = Parse(argc, argv);
    WindowDef def;
    def.headless = args.headless;
    // A frame cap would add waiting time to the whole-frame figure.
    if (args.time) def.fpsCap = 0;
    std::unique_ptr<Window> window = Window::Create(def);
    // Having no window ends the run with exit code 0, while a renderer that fails to start returns
    // 1.
    if (!window) {
        std::printf("no window (headless): nothing to draw\n");
        return 0;
    }
    RendererDef rdef;
    rdef.instancing = args.instancing;
    // Created after the window and, as a later local, destroyed before it. The scene below holds a
    // raw pointer to the renderer, so it must stay declared after it.
    std::unique_ptr<Renderer> renderer = Renderer::Create(rdef);
    if (!renderer) {
        std::fprintf(stderr, "renderer could not start\n");
        return 1;
    }
    std::printf("GL: %s\n", renderer->Describe().c_str());
    sample::SceneOptions options;
    options.coins = args.coins;
    options.pins = args.pins;
    options.fullUi = args.ui;
    options.overlay = args.overlay;
    sample::SampleScene scene(renderer.get(), options);

    // Both passes share one scene, so the second continues from where the first left it.
    // TimeFrames sets instancing itself, which overrides --no-instancing, and --screenshot has no
    // effect here.
    if (args.time) {
        int frames = args.frames > 0 ? args.frames : 120;
        TimeFrames(*window, *renderer, scene, frames, true, "instanced");
        TimeFrames(*window, *renderer, scene, frames, false, "not instanced");
        return 0;
    }

    InputState input;
    RenderFrame frame;
    int frameCount = 0;
    int frames = args.frames > 0 ? args.frames : (args.screenshot.empty() ? -1 : 30);
    bool running = true;
    while (running) {
        for (const WindowEvent& e : window->PollEvents(input)) {
            // The flag is tested only at the top of the loop, so the current frame is still drawn
            // and presented after a quit.
            if (e.type == WindowEventType::Quit) running = false;
            if (e.type == WindowEventType::Pause) std::printf("pause\n");
            if (e.type == WindowEventType::Resume) std::printf("resume\n");
        }
        if (input.BackPressed()) running = false;
        glm::ivec2 size = window->DrawableSize();
        if (input.GetMouseButtonDown(0)) scene.DropCoin(input.MousePosition(), glm::vec2(size));
        // A fixed step ties the scene to the frame count, not the clock: 30 frames are half a
        // second of scene time on any machine.
        scene.Update(1.0f / 60.0f);
        scene.Fill(frame, glm::vec2(size));
        renderer->Render(frame, size);
        ++frameCount;
        // The screenshot is taken after Render and before Present, because a swap may leave the
        // back buffer undefined. Quitting before the frame limit writes no file.
        if (frames > 0 && frameCount >= frames) {
            if (!args.screenshot.empty()) {
                IoResult saved = renderer->SaveScreenshot(args.screenshot, size);
                if (!saved) {
                    std::fprintf(stderr, "screenshot failed: %s\n", saved.error.c_str());
                    return 1;
                }
                std::printf("wrote %s (%dx%d)\n", args.screenshot.c_str(), size.x, size.y);
            }
            running = false;
        }
        window->Present();
    }
    return 0;
}
