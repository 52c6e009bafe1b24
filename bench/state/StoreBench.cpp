// Saving and loading the player store with a full board snapshot of 600
// items, in the board's own SceneData encoding.
//
// Save = what the board's pause/quit save does: encode the snapshot into its
// record, then write the store (frame, backup rotation, atomic replace with
// fsync). Load = what start-up does: read and check the file, decode the
// store, then decode the snapshot. The File* variants leave the snapshot
// encoding out; Encode* leaves the disk out.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <random>

#include "game/board/SceneData.h"
#include "game/state/AttributeFile.h"

namespace tumbla {
namespace {

constexpr int kItems = 600;

// The generator has a fixed seed, so each call yields the same board and the save and load figures
// describe the same data. Heights cycle through 0.2, 0.6 and 1.0 and dropType through 0 to 8.
SceneData FullBoard(int items) {
    SceneData scene;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-18.0f, 18.0f), z(-30.0f, 30.0f), angle(-1.0f, 1.0f);
    const char* tags[] = {"Player", "Untagged"};
    for (int i = 0; i < items; ++i) {
        WigetData w;
        w.pos = {x(rng), 0.2f + 0.4f * static_cast<float>(i % 3), z(rng)};
        w.rotate = {angle(rng), angle(rng), angle(rng), 0.7f};
        w.scale = {1.0f, 1.0f, 1.0f};
        w.dropType = i % 9;
        w.tag = tags[i % 2];
        scene.wigetDatas.push_back(w);
    }
    scene.lights = {true, false, true, false, false};
    scene.rewardTypes = {0, 2, -1, 1, 4};
    scene.gameStage = 2;
    scene.countTime = 95;
    return scene;
}

// The rest of a long-played player store, around the snapshot.
AttrDic PlayerStore(std::string sceneBytes) {
    // Keys 1 to 38 first get plain integers, then some are overwritten with values of other types,
    // so the order matters: key 10 starts as 70 and ends as the float 63.25.
    AttrDic d;
    for (int32_t k = 1; k <= 38; ++k) d[k] = k * 7;
    d[10] = 63.25f;
    d[12] = std::make_shared<std::vector<int32_t>>(38, 3);
    d[13] = std::make_shared<std::vector<int32_t>>(5, 8);
    d[29] = std::make_shared<std::deque<int32_t>>(200, 1);
    d[30] = std::make_shared<std::deque<int32_t>>(950, 2);
    d[9] = std::make_shared<Account>();
    d[34] = std::make_shared<CounterInfo>(CounterInfo::Create());
    // The benchmarks fetch key 11 with std::get as a shared OpaqueRecord; storing another type
    // here would make them throw.
    d[11] = std::make_shared<OpaqueRecord>(OpaqueRecord{"SceneData", std::move(sceneBytes)});
    return d;
}

const std::filesystem::path& BenchDir() {
    // Built once, on the first call. The process id in the name keeps two runs at the same time
    // out of each other's files.
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tumbla_state_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// All the disk benchmarks use this one path, so a load benchmark must save its own store first
// instead of relying on what an earlier one left.
std::string BenchPath() {
    return (BenchDir() / "config").string();
}

// Called after the timed loop, because EncodeFile encodes the whole store again just to learn its
// size.
void Report(benchmark::State& state, const AttrDic& dic, const std::string& sceneBytes) {
    state.counters["file_bytes"] = static_cast<double>(AttributeFile::EncodeFile(dic).size());
    state.counters["scene_bytes"] = static_cast<double>(sceneBytes.size());
}

void BM_SaveStore600(benchmark::State& state) {
    const SceneData scene = FullBoard(kItems);
    AttrDic dic = PlayerStore(SceneData::Encode(scene));
    // A reference to the pointer inside dic: new bytes assigned through it are what the next Save
    // writes.
    auto& record = std::get<std::shared_ptr<OpaqueRecord>>(dic[11]);
    AttributeFile file(BenchPath());
    for (auto _ : state) {
        record->bytes = SceneData::Encode(scene);
        if (!file.Save(dic)) state.SkipWithError("save failed");
    }
    Report(state, dic, record->bytes);
}
BENCHMARK(BM_SaveStore600)->Unit(benchmark::kMillisecond);

void BM_LoadStore600(benchmark::State& state) {
    const std::string sceneBytes = SceneData::Encode(FullBoard(kItems));
    const AttrDic dic = PlayerStore(sceneBytes);
    const std::string path = BenchPath();
    // One untimed save provides the file that the loop reads.
    if (!AttributeFile(path).Save(dic)) state.SkipWithError("save failed");
    for (auto _ : state) {
        // A new object for each iteration, as at start-up, so no state held in the object can
        // carry over from the previous load.
        AttributeFile file(path);
        StoreLoadResult r = file.Load();
        if (r.status != StoreLoadStatus::Loaded) state.SkipWithError("load failed");
        SceneData scene;
        const auto& record = std::get<std::shared_ptr<OpaqueRecord>>(r.dic.at(11));
        // The item count is checked as well, so a snapshot that decodes to fewer than 600 items
        // cannot pass as a fast load.
        if (!SceneData::Decode(record->bytes, scene) || scene.wigetDatas.size() != kItems)
            state.SkipWithError("snapshot did not decode");
        benchmark::DoNotOptimize(scene);
    }
    Report(state, dic, sceneBytes);
}
BENCHMARK(BM_LoadStore600)->Unit(benchmark::kMillisecond);

// The store file alone, the snapshot already encoded.
void BM_FileSaveStore600(benchmark::State& state) {
    const AttrDic dic = PlayerStore(SceneData::Encode(FullBoard(kItems)));
    AttributeFile file(BenchPath());
    for (auto _ : state) {
        if (!file.Save(dic)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_FileSaveStore600)->Unit(benchmark::kMillisecond);

void BM_FileLoadStore600(benchmark::State& state) {
    const std::string path = BenchPath();
    if (!AttributeFile(path).Save(PlayerStore(SceneData::Encode(FullBoard(kItems)))))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        AttributeFile file(path);
        StoreLoadResult r = file.Load();
        if (r.status != StoreLoadStatus::Loaded) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FileLoadStore600)->Unit(benchmark::kMillisecond);

// Encoding alone, without the disk (fsync dominates the save).
void BM_EncodeStore600(benchmark::State& state) {
    const SceneData scene = FullBoard(kItems);
    // The record's content is only a placeholder, since the loop fills it before each EncodeFile.
    AttrDic dic = PlayerStore("");
    auto& record = std::get<std::shared_ptr<OpaqueRecord>>(dic[11]);
    for (auto _ : state) {
        record->bytes = SceneData::Encode(scene);
        benchmark::DoNotOptimize(AttributeFile::EncodeFile(dic));
    }
}
BENCHMARK(BM_EncodeStore600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tumbla

// Written out instead of BENCHMARK_MAIN because the temporary folder has to be removed after the
// last benchmark has finished with it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // If a filter left out the disk benchmarks, this call creates the folder and removes it at
    // once. The error_code overload keeps a failed removal from throwing or changing the exit
    // code.
    std::filesystem::remove_all(tumbla::BenchDir(), ec);
    return 0;
}
