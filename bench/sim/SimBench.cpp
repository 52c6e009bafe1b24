// What a simulated player costs: one casual player's whole day on the real
// game (one core), and one short visit. Counters: simulated-day speed-up
// (calendar seconds per wall second), active-play speed-up (game seconds per
// wall second). The target for the casual day is under 300 s of one core.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

nlohmann::json RunSim(const std::string& args) {
    char dir[] = "/tmp/tumbla-sim-bench-XXXXXX";
    if (!mkdtemp(dir)) return nullptr;
    const std::string cmd = std::string("TMPDIR='") + dir + "' '" + TUMBLA_SIM_EXE + "' --out '" + dir + "/report' " +
                            args + " > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    nlohmann::json report;
    std::ifstream f(std::string(dir) + "/report/report.json");
    if (f) report = nlohmann::json::parse(f, nullptr, false);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return nullptr;
    return report;
}

void Report(benchmark::State& state, const nlohmann::json& report, const char* style) {
    if (!report.is_object()) {
        state.SkipWithError("tumbla-sim failed");
        return;
    }
    const nlohmann::json& speed = report["styles"][style]["speed"];
    state.counters["wallSecondsPerDay"] = speed.value("wallSecondsPerPlayerDay", 0.0);
    state.counters["calendarSpeedup"] = speed.value("calendarSpeedupPerCore", 0.0);
    state.counters["activeSpeedup"] = speed.value("activePlaySpeedup", 0.0);
}

void BM_CasualDay(benchmark::State& state) {
    nlohmann::json report;
    for (auto _ : state) report = RunSim("--players 1 --days 1 --jobs 1 --style casual");
    Report(state, report, "casual");
}
BENCHMARK(BM_CasualDay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ShortVisit(benchmark::State& state) {
    nlohmann::json report;
    for (auto _ : state) report = RunSim("--players 1 --days 1 --jobs 1 --short --style casual");
    Report(state, report, "casual");
}
BENCHMARK(BM_ShortVisit)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
