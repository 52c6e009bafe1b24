// Frame time of a full scene (coins, a pin field, the UI canvas) with and
// without instancing. Needs a display: run under
//   xvfb-run -a -s '-screen 0 540x960x24' build/bench/render/render_bench
// Each iteration renders one frame and waits for the GPU (glFinish), so
// software GL's rasterisation is inside the measured time.

#include <benchmark/benchmark.h>

#include <memory>

#include "SampleScene.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"

namespace tumbla {
namespace {

struct Context {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

Context& Shared() {
    static Context context = [] {
        Context c;
        WindowDef def;
        def.fpsCap = 0;
        c.window = Window::Create(def);
        if (c.window) c.renderer = Renderer::Create();
        return c;
    }();
    return context;
}

// Args: coins, pins, full UI (0/1), instancing (0/1).
void BM_RenderFrame(benchmark::State& state) {
    Context& c = Shared();
    if (!c.renderer) {
        state.SkipWithError("no display or GL context");
        return;
    }
    sample::SceneOptions options;
    options.coins = static_cast<int>(state.range(0));
    options.pins = static_cast<int>(state.range(1));
    options.fullUi = state.range(2) != 0;
    c.renderer->SetInstancing(state.range(3) != 0);
    sample::SampleScene scene(c.renderer.get(), options);
    RenderFrame frame;
    InputState input;
    glm::ivec2 size = c.window->DrawableSize();
    for (auto _ : state) {
        c.window->PollEvents(input);
        scene.Update(1.0f / 60.0f);
        scene.Fill(frame, glm::vec2(size));
        c.renderer->Render(frame, size);
        c.renderer->Finish();
        c.window->Present();
    }
    state.counters["draw_calls"] = c.renderer->Stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(c.renderer->Stats().triangles);
}

BENCHMARK(BM_RenderFrame)
    ->ArgNames({"coins", "pins", "ui", "instanced"})
    ->Args({600, 100, 1, 1})
    ->Args({600, 100, 1, 0})
    ->Args({600, 100, 0, 1})
    ->Args({0, 0, 1, 1})
    ->Args({0, 0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
