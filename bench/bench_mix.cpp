// The sound mix of the loudest stretch of play: the seeded autoplay game's boss fight (seed 5,
// from the boss's arrival at 35 s, 20 s of it) played through the real mixer on SDL's disk
// audio driver, at real time, and its output read back: clipped samples (those at full scale
// in the output, or clamped by the mixer before the master bus's limiter), the peak and the
// loudness. The mix must never clip and peak at -1 dBFS or below, every sound still heard.
// The game before the fight runs muted, mostly unpaced, so the program takes about 25 s.
//
//   bench_mix [--seconds S] [--json]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/support/game_setup.h"
#include "content/autoplay.h"
#include "platform/app/frame.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBossArrives = 35 * 60;
constexpr int kSettle = 3 * 60;

struct Mix {
    long samples = 0, clipped = 0;
    double peakDb = -200, rmsDb = -200;
};

Mix Read(const std::string& path, std::uintmax_t from) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> s((std::filesystem::file_size(path) - from) / sizeof(int16_t));
    in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
    s.resize(static_cast<size_t>(in.gcount()) / 2);
    Mix m;
    m.samples = static_cast<long>(s.size());
    double sum = 0;
    int peak = 0;
    for (int16_t v : s) {
        m.clipped += v >= 32767 || v <= -32767;
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        sum += static_cast<double>(v) * v;
    }
    if (peak > 0) m.peakDb = 20 * std::log10(peak / 32768.0);
    if (sum > 0) m.rmsDb = 20 * std::log10(std::sqrt(sum / s.size()) / 32768.0);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    float seconds = 20;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::max(1.0f, static_cast<float>(std::atof(argv[++i])));
        else if (std::strcmp(argv[i], "--json") == 0)
            json = true;
    }
    const std::string out =
        (std::filesystem::temp_directory_path() / "skyvolley-bench-mix.raw").string();
    std::filesystem::remove(out);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    sv::bench::SetUpGame("/tmp/skyvolley-bench-mix-prefs.json", false);
    if (!sv::Audio::Open()) {
        std::fprintf(stderr, "bench_mix: no disk audio device\n");
        return 1;
    }
    sv::Random::Seed(5);
    sv::content::ResetAutoplay();
    sv::SceneManager::LoadSceneNow("Main");
    auto frame = [] {
        sv::content::AutoplayStep();
        sv::RunFrame(kDt);
    };
    auto next = std::chrono::steady_clock::now();
    auto paced = [&] {
        frame();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    };
    // The game up to the fight, muted: unpaced, then the last 3 s at real time, so that the
    // sounds the unpaced frames began (seconds of them in a moment) have ended.
    sv::Audio::SetMuted(true);
    for (int f = 1; f < kBossArrives - kSettle; ++f)
        frame();
    next = std::chrono::steady_clock::now();
    for (int f = 0; f < kSettle; ++f)
        paced();
    sv::Audio::SetMuted(false);
    const std::uintmax_t from = std::filesystem::file_size(out);
    const long clippedBefore = sv::Audio::clippedSamples();
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f)
        paced();
    const long clipped = sv::Audio::clippedSamples() - clippedBefore;
    sv::Runtime::Reset();
    sv::Audio::Close();
    Mix m = Read(out, from);
    m.clipped = std::max(m.clipped, clipped);
    std::filesystem::remove(out);
    if (json) {
        std::printf(
            "{\"seconds\": %.1f, \"samples\": %ld, \"clipped\": %ld, \"peakDb\": %.2f, "
            "\"rmsDb\": %.2f}\n",
            seconds, m.samples, m.clipped, m.peakDb, m.rmsDb);
    } else {
        std::printf("the boss fight's mix (seed 5, %.0f s from the boss's arrival)\n", seconds);
        std::printf("  clipped samples  %ld of %ld\n", m.clipped, m.samples);
        std::printf("  peak             %.2f dBFS\n", m.peakDb);
        std::printf("  loudness (RMS)   %.2f dBFS\n", m.rmsDb);
    }
    return 0;
}
