// Headless play: the seeded autoplay game of "Main" (seed 1, the ship flown by the autoplay
// bot, as `skyvolley --headless --scene Main --seed 1 --autoplay` plays it), measured over its
// live phase, frames 2,000 to 4,000: how many times faster than real time the frames run
// (the median of several games) and the heap allocations per frame (operator new and malloc
// alike, counted by a replaced allocator). The game is checked to be still alive at the end,
// so the frames measured are play, not a game-over screen.
//
//   bench_play [--runs N] [--json]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/support/game_setup.h"
#include "content/autoplay.h"
#include "game/game_manager.h"
#include "platform/app/frame.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFirst = 2000, kLast = 4000;

struct Game {
    double realTimeFactor;
    double allocsPerFrame;
    bool alive;
};

Game PlayOnce() {
    using Clock = std::chrono::steady_clock;
    sv::Runtime::Reset();
    sv::Random::Seed(1);
    sv::content::ResetAutoplay();
    sv::SceneManager::LoadSceneNow("Main");
    auto frame = [] {
        sv::content::AutoplayStep();
        sv::RunFrame(kDt);
    };
    for (int f = 1; f < kFirst; ++f)
        frame();
    const long allocsBefore = sv::bench::Allocations();
    const auto start = Clock::now();
    for (int f = kFirst; f < kLast; ++f)
        frame();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const long allocs = sv::bench::Allocations() - allocsBefore;
    const sv::GameManager* gm = sv::GameManager::_instance.get();
    const int frames = kLast - kFirst;
    return {frames * kDt / wall, static_cast<double>(allocs) / frames, gm && !gm->isDie};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--json") == 0)
            json = true;
    }
    sv::bench::SetUpGame("/tmp/skyvolley-bench-play-prefs.json");

    std::vector<double> speeds;
    double worstAllocs = 0;
    bool alive = true;
    for (int r = 0; r < runs; ++r) {
        Game g = PlayOnce();
        speeds.push_back(g.realTimeFactor);
        worstAllocs = std::max(worstAllocs, g.allocsPerFrame);
        alive = alive && g.alive;
    }
    sv::Runtime::Reset();
    std::sort(speeds.begin(), speeds.end());
    const double median = speeds[speeds.size() / 2];
    if (json) {
        std::printf(
            "{\"realTimeMedian\": %.1f, \"realTimeMin\": %.1f, \"realTimeMax\": %.1f, "
            "\"allocsPerFrame\": %.3f, \"alive\": %s, \"runs\": %d}\n",
            median, speeds.front(), speeds.back(), worstAllocs, alive ? "true" : "false", runs);
    } else {
        std::printf("live phase of the seeded autoplay game (frames %d-%d), %d games\n", kFirst,
                    kLast, runs);
        std::printf("  real time x   median %.1f  (min %.1f, max %.1f)\n", median, speeds.front(),
                    speeds.back());
        std::printf("  heap allocations per frame  %.3f (the most of any game)\n", worstAllocs);
        std::printf("  still alive at frame %d: %s\n", kLast, alive ? "yes" : "NO");
    }
    return 0;
}
