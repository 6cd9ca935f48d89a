// Writes each clip of the sound set to OUTPUT_DIR/<name>.wav and prints its length, peak and
// how long the whole set took to build.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/sounds/sounds.h"
#include "platform/audio/wav.h"

// Exits with 2 for a bad argument count or an output directory that can't be created, and with 1
// when a clip fails to write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sv_render_sounds OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // Creates missing parents too; a directory that already exists leaves ec clear, so repeat runs
    // work.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 2;
    }

    const auto begin = std::chrono::steady_clock::now();
    sv::sounds::PrepareAll();
    // Fetched before the clock is read again, so any work these two calls do counts in the build
    // time, while writing files doesn't.
    const sv::AudioClipRef songs[] = {sv::sounds::GameMusic(), sv::sounds::MenuMusic()};
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();

    using namespace sv::sounds;
    // Listed by hand: a clip left out here gets no file.
    for (auto clipOf : {Click, EnemyExplosion, BulletHit, PlayerDeath, BossHit, BossDeath,
                        PickupHealth, PickupBigShot, HurtWarning, GameMusic, MenuMusic}) {
        const sv::AudioClipRef clip = clipOf();
        int peak = 0;
        // Widened to int before abs, so -32768 gives 32768, printed as 1.000; a clip without
        // samples keeps peak 0.
        for (int16_t s : clip->samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        const std::string path = (dir / (clip->name + ".wav")).string();
        std::string error;
        // The first failure ends the run, leaving the files already written in place.
        if (!sv::WriteWav(path, *clip, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%-16s %7.3f s  peak %5d (%.3f)\n", clip->name.c_str(), clip->lengthSeconds(),
                    peak, peak / 32767.0);
    }
    std::printf("built the set in %.1f ms\n", ms);
    return 0;
}
