// Soak: the "Main" scene under the autoplay bot for 30 simulated minutes, headless at 60 frames
// a second. Each game that ends is followed by a fresh "Main" (as a player going round again),
// so the run covers many games, their bosses and the scene reloads between them. A second pass
// keeps the ship alive, so one game runs on into the flood of enemies that the quickening pace
// brings; there the bosses, which never leave until shot down, pile up one every boss period,
// and their volleys with them. Reports, per simulated minute, the live-object count (with the
// tags that come and go), the frame cost and the heap allocations per frame; nothing is
// asserted.
//
//   bench_soak [minutes]      (default 30)

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/support/game_setup.h"
#include "content/autoplay.h"
#include "game/game_manager.h"
#include "platform/app/frame.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Live objects of the tags that come and go, e.g. "Enemy 12 BigBoss 1".
std::string TagCounts() {
    std::string out;
    std::vector<sv::GameObject*> found;
    for (const char* tag : {"Enemy", "ZD", "BigEnemy", "BigBoss", "Shot", "BigShot", "Food"}) {
        sv::GameObject::FindGameObjectsWithTag(tag, found);
        if (!found.empty()) out += std::string(tag) + " " + std::to_string(found.size()) + " ";
    }
    return out;
}

void Soak(const char* title, int minutes, bool keepAlive) {
    using Clock = std::chrono::steady_clock;
    sv::Runtime::Reset();
    sv::Random::Seed(1);
    sv::content::ResetAutoplay();
    sv::SceneManager::LoadSceneNow("Main");
    std::printf("\n%s\n%6s %8s %8s %10s %10s %12s\n", title, "minute", "games", "objects",
                "max objs", "us/frame", "allocs/frame");
    int games = 1;
    size_t maxObjects = 0;
    const long framesPerMinute = 60 * 60;
    for (int minute = 1; minute <= minutes; ++minute) {
        long allocBefore = g_allocations.load();
        auto start = Clock::now();
        for (long f = 0; f < framesPerMinute; ++f) {
            sv::GameManager* gm = sv::GameManager::_instance.get();
            if (gm && keepAlive) gm->playerHP = 100;
            if (gm && gm->isDie) {
                // As the loading bar does when a player goes round again.
                sv::SceneManager::LoadScene("Main");
                sv::Time::setTimeScale(1);
                ++games;
            }
            sv::content::AutoplayStep();
            sv::RunFrame(1.0f / 60.0f);
            maxObjects = std::max(maxObjects, sv::Runtime::Get().LiveObjectCount());
        }
        double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                    framesPerMinute;
        double allocs = static_cast<double>(g_allocations.load() - allocBefore) / framesPerMinute;
        std::printf("%6d %8d %8zu %10zu %10.1f %12.2f   %s\n", minute, games,
                    sv::Runtime::Get().LiveObjectCount(), maxObjects, us, allocs,
                    TagCounts().c_str());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    sv::bench::SetUpGame("/tmp/skyvolley-soak-prefs.json");
    Soak("autoplay, a new game after each game over", minutes, false);
    Soak("autoplay, the ship kept alive: one game into the flood", minutes, true);
    sv::Runtime::Reset();
    return 0;
}
