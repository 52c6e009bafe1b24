// Per-frame cost of the UI layer: collecting the draw list, routing the
// pointer (layout + raycast walk), and stepping tweens, at growing counts.
#include <benchmark/benchmark.h>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiCollector.h"

namespace tumbla {
namespace {

// A canvas with `rows` list rows under a vertical layout, each an image, a
// text and a button: the shape of the history and offerwall lists.
void BuildList(World& world, int rows) {
    // Each row adds two objects, the row and its label, so 200 rows make 402 objects with the
    // canvas and the content.
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddRect();
    canvas.AddComponent<Canvas>();
    GameObject& content = world.CreateObject("Content", &canvas.transform);
    content.AddRect();
    content.AddComponent<VerticalLayoutGroup>().spacing = 4;
    for (int i = 0; i < rows; ++i) {
        GameObject& row = world.CreateObject("Row", &content.transform);
        row.AddRect().sizeDelta = {700, 60};
        row.AddComponent<UiImage>();
        row.AddComponent<Button>();
        GameObject& label = world.CreateObject("Text", &row.transform);
        label.AddRect();
        UiText& t = label.AddComponent<UiText>();
        t.text = "Cash-out #" + std::to_string(i);
        // The label is no raycast target, which leaves the row itself to receive the pointer.
        t.raycastTarget = false;
    }
}

void BM_CollectUiDrawList(benchmark::State& state) {
    TestHost host;
    BuildList(host.GetWorld(), static_cast<int>(state.range(0)));
    std::vector<UiDraw> draws;
    for (auto _ : state) {
        // clear() keeps the vector's capacity, so once it has grown, later iterations measure
        // collecting and not reallocation.
        draws.clear();
        UiCollector::Collect(host.GetWorld(), CanvasLayout{}, draws);
        benchmark::DoNotOptimize(draws.data());
    }
    // Counts rows, not draws or objects, so the reported rate is rows per second and can be
    // compared across the list sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectUiDrawList)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_EventSystemProcess(benchmark::State& state) {
    TestHost host;
    BuildList(host.GetWorld(), static_cast<int>(state.range(0)));
    EventSystem events;
    InputState input;
    input.BeginFrame();
    // The pointer is placed once and then rests; each Process call sees the same input, so the
    // loop times the steady case without new moves or presses.
    input.OnPointerMove(kMousePointerId, {300, 600});
    for (auto _ : state) events.Process(host.GetWorld(), input, CanvasLayout{});
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventSystemProcess)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TweenManagerUpdate(benchmark::State& state) {
    TestHost host;
    // The manager is a singleton that outlives this function, so it is reset to keep tweens of an
    // earlier run out of the count.
    TweenManager::ResetForTests();
    World& world = host.GetWorld();
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& o = world.CreateObject("t");
        // Endless loops keep the load constant. A one-second tween stepped by 1/60 s would
        // otherwise end after about 60 updates, and the rest of the run would time a manager with
        // nothing to do.
        Tweens::DOLocalMoveX(o.transform, 10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) TweenManager::Instance().Update(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Done while host still exists, because the tweens refer to transforms of objects in its
    // world.
    TweenManager::ResetForTests();
}
BENCHMARK(BM_TweenManagerUpdate)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
