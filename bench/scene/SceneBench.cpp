// Cost of building the RenderFrame from the scene (no GL): walking the tree,
// world matrices, grouping MeshRenderers into batches. The GL side is timed
// by `sample_scene --time` under Xvfb.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/graphics/SceneRenderer.h"

namespace {

using namespace tumbla;

// The index fills a grid of 20 by 20 coins and starts a new layer after 400 of them. Coin 425, for
// example, lands at x = 5, y = 1 + 1 = 2 and z = 21 % 20 = 1.
nlohmann::json Coin(int i) {
    return {{"name", "Coin" + std::to_string(i)},
            {"transform", {{"position", {i % 20, 1 + i / 400, (i / 20) % 20}}, {"scale", {3.2, 0.4, 3.2}}}},
            {"components",
             {{{"type", "MeshRenderer"},
               {"fields", {{"mesh", "Cylinder"}, {"color", {1.0, 0.8, 0.3}}, {"specular", 0.6}}}}}}};
}

void BM_SceneRendererBuild(benchmark::State& state) {
    // The registry is shared static state, so it is reset before the components are registered and
    // again after the loop; the function runs once per Arg and more often while the library
    // settles the iteration count.
    ComponentRegistry::ResetForTests();
    RegisterGraphicsComponents();
    TestHost host;
    nlohmann::json coins = {{"name", "Coins"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < state.range(0); ++i) coins["children"].push_back(Coin(i));
    nlohmann::json objects = {
        {{"name", "Cam"}, {"components", {{{"type", "Camera"}}}}},
        {{"name", "Sun"}, {"components", {{{"type", "Light"}}}}},
        {{"name", "Table"}, {"components", {{{"type", "MeshRenderer"}}}}},
        coins,
    };
    // Parsing and activating the template stay ahead of the loop, so only Build is timed.
    host.GetWorld().ActivateScene(ParseSceneTemplate({{"name", "Bench"}, {"objects", objects}}, "bench"));
    SceneRenderer renderer;
    for (auto _ : state) {
        const RenderFrame& frame = renderer.Build(host.GetWorld(), {540, 960});
        // Nothing else reads the frame inside the loop; handing over the pointer keeps the result
        // from being optimised away.
        benchmark::DoNotOptimize(frame.batches.data());
    }
    state.counters["batches"] = renderer.Stats().batches;
    ComponentRegistry::ResetForTests();
}
BENCHMARK(BM_SceneRendererBuild)->Arg(100)->Arg(600)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
