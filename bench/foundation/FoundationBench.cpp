// Costs of the foundation calls that sit on hot paths: a log call below the
// level gate (release builds run every log call this way), number text for
// the balance widgets, and the e-mail check on a hostile 1 MiB input.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/CompositeFormat.h"
#include "engine/base/NumberFormat.h"
#include "game/foundation/Log.h"
#include "game/foundation/NumFormatUtil.h"
#include "game/foundation/Pool.h"

namespace tumbla {
namespace {

// Times single foundation calls: a gated log call, number and composite formatting, a pool round
// trip and an e-mail check on a long input. Task is an empty type that serves only as something to
// pool. The formatting loops change their value on each pass and hand the result to DoNotOptimize,
// so the work is neither constant nor dropped.
struct Task : SimpleRecycleItem<Task> {};

void BM_LogBelowGate(benchmark::State& state) {
    Log::logLevel = Log::LogLevel::Assert;
    const std::string name = "board";
    for (auto _ : state) {
        Log::D(name, "dropped {0} at {1:F2}", 3, 2.25);
    }
    // The level is static, so leaving it at Assert would carry over to code that runs later.
    Log::logLevel = Log::LogLevel::Verbose;
}
BENCHMARK(BM_LogBelowGate);

void BM_FormatN0(benchmark::State& state) {
    std::int64_t v = 1234567;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFormat::Format(v++, "N0"));
    }
}
BENCHMARK(BM_FormatN0);

void BM_FormatF2(benchmark::State& state) {
    double v = 97.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFormat::Format(v, "F2"));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatF2);

void BM_FormatCustom(benchmark::State& state) {
    double v = 12.345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFormat::Format(v, "0.##"));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatCustom);

void BM_Composite(benchmark::State& state) {
    int s = 0;
    for (auto _ : state) {
        // Cycles through 0 to 59, like seconds on a clock; {0:00} pads 7 to 07.
        const FormatArg args[] = {FormatArg(s++ % 60)};
        benchmark::DoNotOptimize(CompositeFormat::TryFormat("00:<color=#00EBFC>{0:00}</color>", args));
    }
}
BENCHMARK(BM_Composite);

void BM_PoolPopPush(benchmark::State& state) {
    for (auto _ : state) {
        auto t = PoolHelper::Pop<Task>();
        // Returned in the same pass, so the next Pop can reuse it.
        t->ReturnToPool();
    }
}
BENCHMARK(BM_PoolPopPush);

void BM_IsEmailHostileMiB(benchmark::State& state) {
    std::string text(1 << 20, 'a');
    // Builds "a-a-...a-"; the "!" added next makes 1,048,577 bytes with no "@" anywhere.
    for (std::size_t i = 1; i < text.size(); i += 2) text[i] = '-';
    text += "!";
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumFormatUtil::IsEmail(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_IsEmailHostileMiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
