// Cost of one durable preference write (a commit with fsync) and of a read.
// Run with TUMBLA_BENCH_DIR pointing at the disk you care about; the default
// is the system temporary folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/prefs/Preferences.h"

namespace tumbla {
namespace {

std::string BenchFile() {
    const char* dir = std::getenv("TUMBLA_BENCH_DIR");
    std::filesystem::path base = dir && *dir ? dir : std::filesystem::temp_directory_path();
    return (base / ("tumbla-prefs-bench-" + std::to_string(std::random_device{}()) + ".sqlite3")).string();
}

void RemoveStore(const std::string& file) {
    for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(file + side);
}

void BM_PrefsSetInt(benchmark::State& state) {
    const std::string file = BenchFile();
    auto prefs = Preferences::Open(file);
    std::int32_t value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(prefs->SetInt("energy", ++value));
    prefs.reset();
    RemoveStore(file);
}
BENCHMARK(BM_PrefsSetInt)->UseRealTime();

void BM_PrefsSetString1k(benchmark::State& state) {
    const std::string file = BenchFile();
    auto prefs = Preferences::Open(file);
    // The text changes every time: SQLite skips rewriting an identical row,
    // which would measure no disk work at all.
    std::string text(1024, 'x');
    std::uint32_t n = 0;
    for (auto _ : state) {
        ++n;
        std::memcpy(text.data(), &n, sizeof n);
        benchmark::DoNotOptimize(prefs->SetString("online_game_config", text));
    }
    prefs.reset();
    RemoveStore(file);
}
BENCHMARK(BM_PrefsSetString1k)->UseRealTime();

void BM_PrefsGetInt(benchmark::State& state) {
    const std::string file = BenchFile();
    auto prefs = Preferences::Open(file);
    prefs->SetInt("energy", 7);
    for (auto _ : state) benchmark::DoNotOptimize(prefs->GetInt("energy"));
    prefs.reset();
    RemoveStore(file);
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
