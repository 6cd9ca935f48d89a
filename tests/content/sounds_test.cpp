// The game's sound set: each clip as a player hears it (length, level, no clipping, no clicks),
// the music loops' joins, and the once-only, thread-safe build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "content/sounds/sounds.h"

namespace sv {
namespace {

struct ClipCase {
    const char* name;
    AudioClipRef (*get)();
    float minSeconds, maxSeconds;
    bool music;
};

const ClipCase kClips[] = {
    {"Click", sounds::Click, 0.02f, 0.15f, false},
    {"BulletHit", sounds::BulletHit, 0.03f, 0.25f, false},
    {"EnemyExplosion", sounds::EnemyExplosion, 0.3f, 1.2f, false},
    {"PlayerDeath", sounds::PlayerDeath, 0.8f, 2.5f, false},
    {"BossHit", sounds::BossHit, 0.05f, 0.4f, false},
    {"BossDeath", sounds::BossDeath, 1.0f, 3.0f, false},
    {"PickupHealth", sounds::PickupHealth, 0.15f, 0.8f, false},
    {"PickupBigShot", sounds::PickupBigShot, 0.15f, 0.8f, false},
    {"HurtWarning", sounds::HurtWarning, 0.12f, 0.4f, false},
    {"GameMusic", sounds::GameMusic, 16.0f, 32.0f, true},
    {"MenuMusic", sounds::MenuMusic, 16.0f, 32.0f, true},
};

double Rms(const AudioClip& c) {
    double sum = 0;
    for (int16_t s : c.samples)
        sum += static_cast<double>(s) * s;
    return c.samples.empty() ? 0 : std::sqrt(sum / c.samples.size()) / 32768.0;
}

// Defined first so it runs before any other test has built a clip: the first builds race here.
TEST(SoundsTest, ConcurrentFirstUseBuildsEachClipOnce) {
    std::vector<std::vector<const AudioClip*>> seen(4);
    std::vector<std::thread> threads;
    for (auto& out : seen)
        threads.emplace_back([&out] {
            for (const ClipCase& c : kClips)
                out.push_back(c.get().get());
        });
    for (auto& t : threads)
        t.join();
    for (const auto& out : seen)
        EXPECT_EQ(out, seen[0]);
    for (const ClipCase& c : kClips)
        EXPECT_EQ(c.get().get(), c.get().get()) << c.name;
}

TEST(SoundsTest, EveryClipIsAudibleUnclippedAndOfItsLength) {
    sounds::PrepareAll();
    for (const ClipCase& c : kClips) {
        const AudioClipRef clip = c.get();
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(clip->sampleRate, 44100) << c.name;
        EXPECT_GE(clip->lengthSeconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip->lengthSeconds(), c.maxSeconds) << c.name;
        const auto [lo, hi] = std::minmax_element(clip->samples.begin(), clip->samples.end());
        EXPECT_GT(*lo, -32767) << c.name << " clips";
        EXPECT_LT(*hi, 32767) << c.name << " clips";
        // Centred on zero: an offset wastes headroom in the mix and thumps at start and end.
        double sum = 0;
        for (int16_t v : clip->samples)
            sum += v;
        EXPECT_LT(std::fabs(sum / clip->samples.size() / 32768.0), 0.01) << c.name << " DC";
        const double rms = Rms(*clip);
        EXPECT_GT(rms, 0.03) << c.name << " is too quiet";
        EXPECT_LT(rms, 0.4) << c.name << " is too loud";
    }
}

TEST(SoundsTest, EffectsStartAndEndInSilence) {
    for (const ClipCase& c : kClips) {
        if (c.music) continue;
        const AudioClipRef clip = c.get();
        EXPECT_LT(std::abs(clip->samples.front()), 300) << c.name << " starts with a click";
        EXPECT_LT(std::abs(clip->samples.back()), 300) << c.name << " ends with a click";
    }
}

TEST(SoundsTest, MusicLoopsJoinWithoutAJump) {
    for (const ClipCase& c : kClips) {
        if (!c.music) continue;
        const auto& x = c.get()->samples;
        // The step across the join must be no larger than the steps the music takes in the
        // 5 ms either side of it; a tail cut off at the end shows as a jump above them.
        const size_t n = x.size();
        int local = 0;
        for (size_t k = 1; k < 220; ++k) {
            local = std::max(local, std::abs(x[k] - x[k - 1]));
            local = std::max(local, std::abs(x[n - k] - x[n - k - 1]));
        }
        EXPECT_LE(std::abs(x.front() - x.back()), local) << c.name;
    }
}

}  // namespace
}  // namespace sv
