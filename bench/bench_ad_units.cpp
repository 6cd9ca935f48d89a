// The ad service's start-up as the ad-unit file grows: fetch, parse, and one unit per row of
// one list. The units of a kind share one key-to-id table, so the heap the start-up keeps
// grows in step with the rows; a file beyond the manager's limit is refused whole, and the
// cost of refusing it is the fetch and the parse. Counters: `units` made, `kept_kB` of heap
// still held after the start-up (glibc's count of bytes in use), `file_kB`.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ads/ad_manager.h"
#include "ads/google_manager.h"
#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/io/assets.h"

namespace {

namespace fs = std::filesystem;

double HeapInUse() {
#if defined(__GLIBC__)
    return static_cast<double>(mallinfo2().uordblks);
#else
    return 0;
#endif
}

// A file whose banner list holds `rows` distinct units.
std::string File(long rows) {
    std::string text = R"({"DeviceID": "d", "Reward": [], "Interstitial": [],)"
                       R"( "RewardedInterstitial": [], "Banner": [)";
    for (long i = 0; i < rows; ++i)
        text += std::string(i ? ", " : "") + "[\"b" + std::to_string(i) +
                "\", \"ca-app-pub-0000000000000000/" + std::to_string(1000000000 + i) + "\"]";
    return text + "]}";
}

void BM_AdServiceStartUp(benchmark::State& state) {
    const fs::path assets =
        fs::temp_directory_path() / ("sv_bench_ad_units_" + std::to_string(::getpid()));
    fs::create_directories(assets / "AdIDText");
    const std::string text = File(state.range(0));
    std::ofstream(assets / "AdIDText" / "AndroidAdID.json", std::ios::binary) << text;
    sv::Assets::SetFolder(assets.string());
    sv::Log::SetStderr(false);
    sv::AsyncWork::SetDeterministic(true);

    size_t units = 0;
    double kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sv::Runtime::Reset();
        sv::Log::Clear();
        sv::AdManager& ads = sv::AdManager::Instance();
        ads.iad.reset();
        ads.platformType = sv::PlatformType::Google;
        const double before = HeapInUse();
        state.ResumeTiming();

        bool ended = false;
        ads.Init(
            0, false, [&] { ended = true; }, [&] { ended = true; });
        while (!ended)
            sv::RunFrame(1.0f / 60);

        state.PauseTiming();
        sv::Log::Clear();  // the file's text is logged whole; that is not the units' cost
        kept = HeapInUse() - before;
        auto* google = dynamic_cast<const sv::GoogleManager*>(ads.iad.get());
        units = google ? google->UnitStates().size() : 0;
        ads.iad.reset();
        state.ResumeTiming();
    }
    sv::Runtime::Reset();
    fs::remove_all(assets);
    state.counters["units"] = static_cast<double>(units);
    state.counters["kept_kB"] = kept / 1024;
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024;
}
BENCHMARK(BM_AdServiceStartUp)
    ->Arg(4)
    ->Arg(64)
    ->Arg(sv::GoogleManager::kMaxUnitRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
