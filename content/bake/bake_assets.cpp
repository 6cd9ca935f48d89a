// The build's asset step: paints every sprite of the game and makes every sound, then writes
// them into the build's assets folder, so the game reads files at start-up instead of painting
// and synthesising for a second:
//   ASSETS/art/KEY.png (KEY-FRAME.png for an animation's frames), ASSETS/sounds/NAME.wav
//
//   sv_bake_assets ASSETS_DIR [--sounds-wav DIR]
//
// With --sounds-wav, the sounds' WAVs go to DIR instead, for the build to encode them as Ogg
// Vorbis into ASSETS/sounds (a fifth to a tenth of the bytes; bake/encode_sounds.cmake).
//
// The painting and synthesising code stays the source; CMake reruns this only when that code
// changes.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "content/art/app_icon.h"
#include "content/art/art.h"
#include "content/art/baked.h"
#include "content/art/build.h"
#include "content/hint_art.h"
#include "content/sounds/sounds.h"
#include "platform/audio/wav.h"
#include "platform/render/png.h"

namespace {

using Job = std::function<bool()>;

// Runs the jobs on every core; false if any failed (each failure has printed its line).
bool RunAll(const std::vector<Job>& jobs) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
                if (!jobs[i]()) ok = false;
        });
    for (std::thread& t : threads)
        t.join();
    return ok;
}

// Every sprite and clip the game asks for, built once into the caches.
std::vector<Job> BuildJobs() {
    using namespace sv;
    std::vector<Job> jobs;
    auto add = [&](auto build) {
        jobs.push_back([build] {
            build();
            return true;
        });
    };
    for (int i = 0; i < 5; ++i)
        add([i] { art::Ship(i); });
    for (int i = 0; i < 3; ++i)
        add([i] {
            art::Enemy(i);
            art::EnemyBullet(i);
        });
    for (int i = 0; i < 2; ++i) {
        add([i] { art::Boss(i); });
        add([i] { art::ExplosionFrames(i); });
        add([i] { art::Background(i); });
    }
    add([] { art::PrepareAll(); });  // the small rest
    add([] { art::AppIcon(art::kWindowIconSize); });
    add([] {
        content::HintArrow(false);
        content::HintArrow(true);
        content::HintFinger();
    });
    for (auto clip : {sounds::GameMusic, sounds::MenuMusic})
        add(clip);
    add([] { sounds::PrepareAll(); });
    return jobs;
}

std::vector<Job> WriteJobs(const std::filesystem::path& art, const std::filesystem::path& sound) {
    using namespace sv;
    std::vector<Job> jobs;
    auto png = [&](const Sprite& s, std::string file) {
        jobs.push_back([&s, path = (art / file).string()] {
            return WritePng(path, *s.image, PngPacking::Asset);
        });
    };
    for (auto& [key, slot] : art::detail::MemoStore<Sprite>::slots)
        png(*slot->value, art::BakedSpriteFile(key));
    for (auto& [key, slot] : art::detail::MemoStore<std::vector<Sprite>>::slots)
        for (size_t i = 0; i < slot->value->size(); ++i)
            png((*slot->value)[i], art::BakedSpriteFile(key, static_cast<int>(i)));
    auto wav = [&](AudioClipRef clip) {
        jobs.push_back([clip, &folder = sound] {
            std::string error;
            if (WriteWav(sounds::BakedSoundFile(folder.string(), clip->name), *clip, &error))
                return true;
            std::fprintf(stderr, "sv_bake_assets: %s\n", error.c_str());
            return false;
        });
    };
    for (auto clipOf :
         {sounds::Click, sounds::EnemyExplosion, sounds::BulletHit, sounds::PlayerDeath,
          sounds::HurtWarning, sounds::BossHit, sounds::BossDeath, sounds::PickupHealth,
          sounds::PickupBigShot, sounds::GameMusic, sounds::MenuMusic})
        wav(clipOf());
    return jobs;
}

}  // namespace

int main(int argc, char** argv) {
    const bool soundsApart = argc == 4 && std::string(argv[2]) == "--sounds-wav";
    if (argc != 2 && !soundsApart) {
        std::fprintf(stderr, "usage: sv_bake_assets ASSETS_DIR [--sounds-wav DIR]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path art = root / "art";
    const std::filesystem::path sound =
        soundsApart ? std::filesystem::path(argv[3]) : root / "sounds";
    for (const auto& dir : {art, root / "sounds", sound}) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "sv_bake_assets: cannot create %s: %s\n", dir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    if (!RunAll(BuildJobs())) return 1;
    const std::vector<Job> writes = WriteJobs(art, sound);
    if (!RunAll(writes)) return 1;  // WritePng has logged the file it could not write
    std::printf("sv_bake_assets: %zu files in %s\n", writes.size(), root.c_str());
    return 0;
}
