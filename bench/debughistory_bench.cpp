// What one log call costs. DebugHistoryLog copies words and reads two clocks;
// beside it, the floor (the two clock reads alone) and the peer it replaces
// (formatting the same message with snprintf at the call).
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cstdio>

#include "DebugHistory/DebugHistory.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TimerService/TimerService.hpp"

namespace {

void BM_ClockReadsFloor(benchmark::State& state)
{
    std::fesetround(FE_TOWARDZERO);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DateTime::SystemLocalMilliseconds());
        benchmark::DoNotOptimize(TimerServiceGetTimestamp());
    }
}
BENCHMARK(BM_ClockReadsFloor);

void BM_DebugHistoryLog(benchmark::State& state)
{
    std::fesetround(FE_TOWARDZERO);
    static DebugHistory history("bench", 1024, false, true);
    int i = 0;
    for (auto _ : state)
        DebugHistoryLog(history, "cycle %d: xte %d.%07u state %s", ++i, 12, 3456789u, "TRACKING");
}
BENCHMARK(BM_DebugHistoryLog);

void BM_DebugHistoryLogThreadSafe(benchmark::State& state)
{
    std::fesetround(FE_TOWARDZERO);
    static DebugHistory history("bench T", 1024, true, true);
    int i = 0;
    for (auto _ : state)
        DebugHistoryLog(history, "cycle %d: xte %d.%07u state %s", ++i, 12, 3456789u, "TRACKING");
}
BENCHMARK(BM_DebugHistoryLogThreadSafe)->Threads(1)->Threads(4);

void BM_SnprintfPeer(benchmark::State& state)
{
    std::fesetround(FE_TOWARDZERO);
    char line[512];
    int i = 0;
    for (auto _ : state) {
        std::snprintf(line, sizeof(line), "cycle %d: xte %d.%07u state %s", ++i, 12, 3456789u, "TRACKING");
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_SnprintfPeer);

}  // namespace

BENCHMARK_MAIN();
