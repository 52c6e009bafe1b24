// Frame cost of the engine core: updating components, pooled objects,
// template instantiation.
#include <benchmark/benchmark.h>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"

namespace tumbla {
namespace {

// Times engine core work on a TestHost: frames with many live components, a template instantiated
// and destroyed, and objects cycled through the pool or created afresh. Mover is the shared
// workload; each update reads its owner's position and writes it back. Each benchmark builds its
// own host, but component registration and the pool are reached through static calls.
struct Mover : Component {
    void Update() override {
        glm::vec3 p = OwnerTransform().LocalPosition();
        p.x += Time::DeltaTime();
        OwnerTransform().SetLocalPosition(p);
    }
};

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    TestHost host;
    World& world = host.GetWorld();
    for (int i = 0; i < state.range(0); ++i) world.CreateObject("o").AddComponent<Mover>();
    // One step outside the timed loop, so whatever the first frame does for newly added components
    // is not counted.
    host.Step();
    for (auto _ : state) host.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

std::shared_ptr<const ObjectTemplate> MakeTemplate(int objects) {
    nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
    // Starts at 1 because the root counts as an object: 50 gives Child1 to Child49, placed at x =
    // 1 to 49.
    for (int i = 1; i < objects; ++i) {
        root["children"].push_back({{"name", "Child" + std::to_string(i)},
                                    {"transform", {{"position", {i, 0, 0}}}},
                                    {"components", {{{"type", "Mover"}}}}});
    }
    return ParseObjectTemplate(root, "bench");
}

void BM_InstantiateFiftyObjectTemplate(benchmark::State& state) {
    // The template names its component by the string "Mover", so the type is registered under that
    // name before the template is parsed.
    ComponentRegistry::Register<Mover>("Mover");
    TestHost host;
    World& world = host.GetWorld();
    auto tmpl = MakeTemplate(50);
    for (auto _ : state) {
        GameObject* o = world.Instantiate(tmpl);
        benchmark::DoNotOptimize(o);
        // Destroying and sweeping are timed too, and keep the world from growing with each
        // iteration.
        world.Destroy(*o);
        host.Step();  // sweep
    }
}
BENCHMARK(BM_InstantiateFiftyObjectTemplate)->Unit(benchmark::kMicrosecond);

// Takes 1,000 objects from a warm pool and recycles them again.
void BM_PoolCreateAndRecycleThousand(benchmark::State& state) {
    TestHost host;
    World& world = host.GetWorld();
    GameObject& proto = world.CreateObject("Coin");
    proto.AddComponent<Mover>();
    ObjectPoolManager::RecycleObj("Coin", &proto);
    std::vector<GameObject*> taken(1000);
    for (auto _ : state) {
        // All 1,000 are held before the first goes back, so the pool cannot serve the loop by
        // handing out one object repeatedly.
        for (auto& o : taken) o = ObjectPoolManager::CreateObj("unused", "Coin");
        for (GameObject* o : taken) ObjectPoolManager::RecycleObj("Coin", o);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Done while the host still lives, because the pooled objects belong to its world.
    ObjectPoolManager::ResetForTests();
}
BENCHMARK(BM_PoolCreateAndRecycleThousand)->Unit(benchmark::kMicrosecond);

// Creating and destroying 1,000 plain objects, for comparison with pooling.
void BM_CreateAndDestroyThousand(benchmark::State& state) {
    TestHost host;
    World& world = host.GetWorld();
    for (auto _ : state) {
        // AddComponent yields the component, so Owner() leads back to the object that Destroy
        // needs.
        for (int i = 0; i < 1000; ++i) world.Destroy(world.CreateObject("o").AddComponent<Mover>().Owner());
        host.Step();
    }
}
BENCHMARK(BM_CreateAndDestroyThousand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
