// Cost of the state snapshot's document as the number of stored preference keys grows: each
// key is one member of "prefs", so filling and writing it should grow in step with the keys.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/app/snapshot.h"

namespace {

void BM_SnapshotPrefsKeys(benchmark::State& state) {
    std::vector<std::string> keys;
    for (long i = 0; i < state.range(0); ++i)
        keys.push_back("key." + std::to_string(i));
    for (auto _ : state) {
        sv::StateWriter w;
        w.Set("frame", 1L);
        for (const std::string& key : keys)
            w.SetMember("prefs", key, 1L);
        benchmark::DoNotOptimize(w.Dump());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnapshotPrefsKeys)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
