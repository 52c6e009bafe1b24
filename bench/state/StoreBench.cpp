// Saving and loading the player store with a board snapshot of 600 items.
// The snapshot is an opaque stand-in of the real record's size: per item a
// kind (int32), a position (3 floats) and a rotation (4 floats).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "game/state/AttributeFile.h"

namespace tumbla {
namespace {

AttrDic PlayerStoreWithBoard(int items) {
    AttrDic d;
    for (int32_t k = 1; k <= 38; ++k) d[k] = k * 7;
    d[12] = std::make_shared<std::vector<int32_t>>(38, 3);
    d[13] = std::make_shared<std::vector<int32_t>>(5, 8);
    d[30] = std::make_shared<std::deque<int32_t>>(200, 2);
    d[9] = std::make_shared<Account>();
    d[34] = std::make_shared<CounterInfo>(CounterInfo::Create());
    std::string board(static_cast<size_t>(items) * (4 + 7 * 4), '\0');
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20.0f, 20.0f);
    char* p = board.data();
    for (int i = 0; i < items; ++i) {
        const int32_t kind = i % 9;
        const float v[7] = {pos(rng), pos(rng), pos(rng), 0.0f, 0.0f, 0.0f, 1.0f};
        std::memcpy(p, &kind, 4);
        std::memcpy(p + 4, v, sizeof v);
        p += 4 + sizeof v;
    }
    d[11] = std::make_shared<OpaqueRecord>(OpaqueRecord{"SceneData", std::move(board)});
    return d;
}

std::string BenchPath() {
    const auto dir = std::filesystem::temp_directory_path() / "tumbla_state_bench";
    std::filesystem::create_directories(dir);
    return (dir / "config").string();
}

void BM_SaveStore600(benchmark::State& state) {
    const AttrDic dic = PlayerStoreWithBoard(600);
    AttributeFile file(BenchPath());
    for (auto _ : state) {
        if (!file.Save(dic)) state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(AttributeFile::EncodeFile(dic).size());
}
BENCHMARK(BM_SaveStore600)->Unit(benchmark::kMillisecond);

void BM_LoadStore600(benchmark::State& state) {
    const AttrDic dic = PlayerStoreWithBoard(600);
    const std::string path = BenchPath();
    if (!AttributeFile(path).Save(dic)) state.SkipWithError("save failed");
    for (auto _ : state) {
        AttributeFile file(path);
        StoreLoadResult r = file.Load();
        if (r.status != StoreLoadStatus::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LoadStore600)->Unit(benchmark::kMillisecond);

// Encoding alone, without the disk (fsync dominates the save).
void BM_EncodeStore600(benchmark::State& state) {
    const AttrDic dic = PlayerStoreWithBoard(600);
    for (auto _ : state) benchmark::DoNotOptimize(AttributeFile::EncodeFile(dic));
}
BENCHMARK(BM_EncodeStore600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
