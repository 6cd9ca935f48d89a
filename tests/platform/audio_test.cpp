// Audio sources and one-shots as a headless run sees them, the synthesiser, the music
// sequencer and the WAV encoding.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/frame.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace sv {
namespace {

// A silent clip of `seconds` at 44100 Hz.
AudioClipRef Clip(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<size_t>(seconds * 44100), 0);
    return c;
}

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { Runtime::Reset(); }
    void TearDown() override { Runtime::Reset(); }
    // Advances the unscaled clock by `seconds` in frames of 1/60 s.
    static void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            RunFrame(1.0f / 60.0f);
    }
    AudioSource& Source(AudioClipRef clip, bool loop = false) {
        GameObject& go = GameObject::Create("speaker");
        AudioSource& s = go.AddComponent<AudioSource>(std::move(clip));
        s.loop = loop;
        return s;
    }
};

TEST_F(AudioSourceTest, NonLoopingSourcePlaysForTheClipLength) {
    AudioSource& s = Source(Clip("beep", 0.5f));
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Run(0.4f);
    EXPECT_TRUE(s.isPlaying());
    Run(0.2f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStart) {
    AudioSource& s = Source(Clip("beep", 0.5f));
    s.Play();
    Run(0.4f);
    s.Play();
    Run(0.4f);  // 0.8 s after the first Play, 0.4 s after the second
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 2);
}

TEST_F(AudioSourceTest, LoopingSourcePlaysUntilStopped) {
    AudioSource& s = Source(Clip("music", 0.25f), true);
    s.Play();
    Run(2.0f);
    EXPECT_TRUE(s.isPlaying());
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
}

TEST_F(AudioSourceTest, LengthCountsUnscaledTime) {
    // The music keeps playing while the game is frozen at time scale 0.
    AudioSource& s = Source(Clip("beep", 0.5f));
    Time::setTimeScale(0);
    s.Play();
    Run(0.6f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectGoesLive) {
    auto go = std::make_unique<GameObject>("music");
    AudioSource& s = go->AddComponent<AudioSource>(Clip("tune", 1.0f));
    s.loop = true;
    s.playOnAwake = true;
    EXPECT_FALSE(s.isPlaying());
    Runtime::Get().Place(std::move(go), nullptr);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
}

TEST_F(AudioSourceTest, DisablingTheObjectStopsTheSound) {
    AudioSource& s = Source(Clip("tune", 1.0f), true);
    s.Play();
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedToTheUnitRange) {
    AudioSource& s = Source(Clip("tune", 1.0f));
    struct Case {
        float in, out;
    };
    for (Case c : {Case{0.25f, 0.25f}, Case{-1.0f, 0.0f}, Case{3.0f, 1.0f}, Case{0.0f, 0.0f},
                   Case{std::nanf(""), 0.0f}}) {
        s.setVolume(c.in);
        EXPECT_FLOAT_EQ(s.volume(), c.out) << "set " << c.in;
    }
}

TEST_F(AudioSourceTest, SourceWithoutClipCountsButDoesNotPlay) {
    AudioSource& s = Source(nullptr);
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
}

TEST_F(AudioSourceTest, PausedAudioResumesWhereItWas) {
    AudioSource& s = Source(Clip("beep", 0.5f));
    s.Play();
    Run(0.3f);
    Audio::PauseAll(true);
    Run(1.0f);  // the app in the background
    Audio::PauseAll(false);
    EXPECT_TRUE(s.isPlaying());
    Run(0.3f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsAreCountedByClipName) {
    AudioClipRef boom = Clip("boom", 0.2f), ping = Clip("ping", 0.1f);
    AudioSource::PlayClipAtPoint(boom, {0, 0, 0});
    AudioSource::PlayClipAtPoint(boom, {1, 2, 0}, 0.5f);
    AudioSource::PlayClipAtPoint(ping, {0, 0, 0});
    AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0});
    EXPECT_EQ(AudioSource::OneShotCount("boom"), 2);
    EXPECT_EQ(AudioSource::OneShotCount("ping"), 1);
    EXPECT_EQ(AudioSource::OneShotCount("none"), 0);
    Runtime::Reset();
    EXPECT_EQ(AudioSource::OneShotCount("boom"), 0);
}

TEST_F(AudioSourceTest, HeadlessRunOpensNoDevice) {
    EXPECT_FALSE(Audio::Open());
    EXPECT_FALSE(Audio::isOpen());
    AudioSource& s = Source(Clip("beep", 0.5f));
    s.Play();
    EXPECT_TRUE(s.isPlaying());
}

}  // namespace
}  // namespace sv
