// Audio sources and one-shots as a headless run sees them, the synthesiser, the music
// sequencer and the WAV encoding.

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/frame.h"
#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/music.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/synth.h"
#include "platform/audio/wav.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "support/temp_path.h"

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

TEST_F(AudioSourceTest, MutedSoundsPlayOnAndAResetUnmutes) {
    AudioSource& s = Source(Clip("beep", 0.5f));
    s.Play();
    Audio::SetMuted(true);
    EXPECT_TRUE(Audio::isMuted());
    Run(0.3f);
    EXPECT_TRUE(s.isPlaying());  // silenced, not stopped: it ends when it would have
    Run(0.3f);
    EXPECT_FALSE(s.isPlaying());
    Runtime::Reset();
    EXPECT_FALSE(Audio::isMuted());
}

TEST_F(AudioSourceTest, HeadlessRunOpensNoDevice) {
    EXPECT_FALSE(Audio::Open());
    EXPECT_FALSE(Audio::isOpen());
    AudioSource& s = Source(Clip("beep", 0.5f));
    s.Play();
    EXPECT_TRUE(s.isPlaying());
}

// With a device (SDL's dummy driver under ctest) the same calls go through the mixer, which
// gets each clip converted to the device's format.
class AudioDeviceTest : public AudioSourceTest {
  protected:
    void SetUp() override {
        AudioSourceTest::SetUp();
        Application::setHeadless(false);
        if (!Audio::Open()) GTEST_SKIP() << "no audio device here";
    }
    void TearDown() override {
        Audio::Close();
        Application::setHeadless(true);
        AudioSourceTest::TearDown();
    }
    static AudioClipRef Beep(float seconds) {
        SynthParams p;
        p.sustain = seconds;
        p.decay = 0.01f;
        return Synthesize("beep", p);
    }
};

TEST_F(AudioDeviceTest, SourcePlaysOnAChannelUntilStopped) {
    AudioSource& s = Source(Beep(0.5f), true);
    s.setVolume(0.5f);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Audio::PauseAll(true);
    EXPECT_TRUE(s.isPlaying());
    Audio::PauseAll(false);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.playCount(), 1);
}

// A clip reaches the mixer converted to the device's format at its whole length (no tail lost
// to the resampler), its mono samples in every channel.
TEST_F(AudioDeviceTest, ClipReachesTheMixerInTheDeviceFormatAtItsExactSize) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    const size_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<size_t>(channels);
    for (int clipRate : {rate, rate / 2}) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "ramp";
        clip->sampleRate = clipRate;
        for (int i = 0; i < clipRate / 4; ++i)
            clip->samples.push_back(static_cast<int16_t>(5000 + i % 1000));
        Source(clip).Play();
        const Mix_Chunk* chunk = nullptr;
        for (int i = 0; i < 32 && !chunk; ++i)
            if (Mix_Playing(i)) chunk = Mix_GetChunk(i);
        ASSERT_TRUE(chunk) << clipRate;
        const double expected = static_cast<double>(clip->samples.size()) * rate / clipRate;
        const double frames = chunk->alen / static_cast<double>(frameBytes);
        EXPECT_NEAR(frames, expected, 1) << clipRate;  // the resampler's tail is not lost
        if (format == AUDIO_S16SYS) {
            const auto* out = reinterpret_cast<const int16_t*>(chunk->abuf);
            const auto last = static_cast<size_t>(frames) - 16;
            EXPECT_GT(std::abs(out[last * channels]), 1000) << clipRate << ": a silent end";
            for (size_t i : {size_t{100}, size_t{1500}, last}) {
                if (clipRate != rate) break;
                for (int c = 0; c < channels; ++c)
                    EXPECT_NEAR(out[i * channels + c], clip->samples[i], 1) << i << " " << c;
            }
        }
        Runtime::Reset();
    }
}

// A clip played again and again (a hit sound for every shot that lands) holds at most four
// voices: each new one takes over the oldest, and other clips keep theirs. Two begun at the
// same moment would only sound louder: the newer takes over the other at once.
TEST_F(AudioDeviceTest, OneClipTakesAtMostFourVoicesTheNewestOverTheOldest) {
    const AudioClipRef hit = Beep(1.0f), other = Beep(1.0f);
    std::vector<AudioSource*> hits;
    for (int i = 0; i < 6; ++i) {
        Time::BeginFrame(0.05f);
        hits.push_back(&Source(hit));
        hits.back()->Play();
    }
    AudioSource& o = Source(other);
    o.Play();
    auto playing = [&] {
        int n = 0;
        for (AudioSource* h : hits)
            n += h->isPlaying();
        return n;
    };
    EXPECT_EQ(playing(), 4);
    EXPECT_FALSE(hits[0]->isPlaying());
    EXPECT_FALSE(hits[1]->isPlaying());
    EXPECT_TRUE(hits[5]->isPlaying());
    EXPECT_TRUE(o.isPlaying());

    AudioSource& again = Source(hit);
    again.Play();  // in the same frame as hits[5]
    EXPECT_EQ(playing(), 3);
    EXPECT_FALSE(hits[5]->isPlaying());
    EXPECT_TRUE(again.isPlaying());
}

TEST_F(AudioDeviceTest, MuteSetsTheMixersMasterVolumeAndSurvivesReopening) {
    Audio::SetMuted(true);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    Audio::Close();
    ASSERT_TRUE(Audio::Open());
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    Audio::SetMuted(false);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST_F(AudioDeviceTest, FinishedChannelReadsAsStopped) {
    AudioSource& s = Source(Beep(0.05f));
    s.Play();
    for (int i = 0; i < 200 && s.isPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioDeviceTest, OneShotsDoNotTakeOverAPlayingSource) {
    AudioSource& music = Source(Beep(0.5f), true);
    music.Play();
    AudioClipRef boom = Beep(0.2f);
    for (int i = 0; i < 40; ++i)
        AudioSource::PlayClipAtPoint(boom, {static_cast<float>(i % 7 - 3), 0, 0});
    EXPECT_EQ(AudioSource::OneShotCount("beep"), 40);
    EXPECT_TRUE(music.isPlaying());
}

// A window opens the device once its first frame is on screen, after the scene's sources have
// asked for their loops: each loop still wanted then starts as the device opens, once, at the
// volume it has by then; one stopped (or gone) before does not, and a one-shot from before is
// not heard late.
TEST_F(AudioSourceTest, LoopsAskedForBeforeTheDeviceOpensStartWithItOnce) {
    Application::setHeadless(false);
    auto busyChannels = [] {
        int n = 0;
        for (int i = 0; i < 32; ++i)
            n += Mix_Playing(i) != 0;
        return n;
    };
    const AudioClipRef hum = Clip("hum", 0.5f), buzz = Clip("buzz", 0.5f), beep = Clip("beep", 1);
    AudioSource& kept = Source(hum, true);
    kept.Play();
    kept.setVolume(0.5f);
    AudioSource& stopped = Source(buzz, true);
    stopped.Play();
    AudioSource& gone = Source(buzz, true);
    gone.Play();
    AudioSource::PlayClipAtPoint(beep, {});
    EXPECT_TRUE(kept.isPlaying());
    EXPECT_TRUE(stopped.isPlaying());
    stopped.Stop();
    EXPECT_FALSE(stopped.isPlaying());
    Destroy(gone.gameObject());
    Runtime::Get().ApplyPendingDestroys();
    if (!Audio::Open()) {
        Application::setHeadless(true);
        GTEST_SKIP() << "no audio device here";
    }
    EXPECT_TRUE(kept.isPlaying());
    EXPECT_FALSE(stopped.isPlaying());
    ASSERT_EQ(busyChannels(), 1);
    int channel = 0;
    while (!Mix_Playing(channel))
        ++channel;
    EXPECT_EQ(Mix_Volume(channel, -1), static_cast<int>(0.5f * 0.5f * MIX_MAX_VOLUME + 0.5f));
    kept.setVolume(1.0f);
    EXPECT_EQ(Mix_Volume(channel, -1), static_cast<int>(0.5f * MIX_MAX_VOLUME + 0.5f));
    EXPECT_TRUE(Audio::Open());  // already open: nothing starts again
    EXPECT_EQ(busyChannels(), 1);
    kept.Stop();
    EXPECT_FALSE(kept.isPlaying());
    EXPECT_EQ(busyChannels(), 0);
    Audio::Close();
    Application::setHeadless(true);
}

// A long loop is music: it plays from its own samples on the music line, so no chunk (a stereo
// copy of megabytes) is made and no channel is taken; a second one while the line is busy, and
// any short loop, plays on a channel as before.
TEST_F(AudioDeviceTest, LongLoopPlaysOnTheMusicLineWhileItIsFree) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    if (rate != 44100 || format != AUDIO_S16SYS) GTEST_SKIP() << "the device resamples";
    auto busyChannels = [] {
        int n = 0;
        for (int i = 0; i < 32; ++i)
            n += Mix_Playing(i) != 0;
        return n;
    };
    AudioSource& song = Source(Beep(3.0f), true);
    song.Play();
    EXPECT_TRUE(song.isPlaying());
    EXPECT_EQ(busyChannels(), 0);
    AudioSource& other = Source(Beep(3.0f), true);
    other.Play();
    AudioSource& hum = Source(Beep(0.5f), true);
    hum.Play();
    EXPECT_EQ(busyChannels(), 2);
    song.setVolume(0.5f);
    EXPECT_TRUE(song.isPlaying());
    song.Stop();
    EXPECT_FALSE(song.isPlaying());
    AudioSource& next = Source(Beep(3.0f), true);
    next.Play();
    EXPECT_TRUE(next.isPlaying());
    EXPECT_EQ(busyChannels(), 2);
    EXPECT_TRUE(other.isPlaying());
}

// The line's mixing: each mono sample at the line's volume, added to every channel of a frame,
// saturating.
TEST(MusicLineTest, AddsEachSampleToEveryChannelOfItsFrame) {
    const std::vector<int16_t> samples{-2000, 3000, 1000};
    std::vector<int16_t> out(6, 10);
    out[3] = 32500;
    audio_detail::MixMusicLine(samples.data(), 3, MIX_MAX_VOLUME / 2, out.data(), 2);
    EXPECT_EQ(out, (std::vector<int16_t>{-990, -990, 1510, 32767, 510, 510}));
    std::vector<int16_t> mono(2, 7);
    audio_detail::MixMusicLine(samples.data(), 2, 0, mono.data(), 1);
    EXPECT_EQ(mono, (std::vector<int16_t>{7, 7}));  // silent
}

// A clip streamed from its file reads as the same samples as the clip in memory, in blocks
// of any size, stopping at its end and starting again from a rewind; a file that is gone is a
// reader that says so.
TEST(ClipReaderTest, AStreamedClipReadsItsFileAsTheClipInMemoryReads) {
    test::TempFolder folder;
    AudioClip song;
    song.name = "song";
    for (int i = 0; i < 5000; ++i)
        song.samples.push_back(static_cast<int16_t>((i * 613) % 60000 - 30000));
    ASSERT_TRUE(WriteWav(folder.Path("song.wav"), song));
    std::string error;
    const AudioClipRef streamed =
        LoadSoundFile(folder.Path("song.wav"), "song", error, SoundData::Streamed);
    ASSERT_TRUE(streamed) << error;
    EXPECT_TRUE(streamed->samples.empty());
    EXPECT_EQ(streamed->frames(), song.samples.size());
    const AudioClipRef held = std::make_shared<AudioClip>(song);
    for (const AudioClipRef& clip : {held, streamed}) {
        audio_detail::ClipReader reader(clip);
        ASSERT_TRUE(reader.ok()) << reader.error();
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int16_t> got, block(777);
            while (const size_t n = reader.Read(block.data(), block.size()))
                got.insert(got.end(), block.begin(), block.begin() + n);
            EXPECT_EQ(got, song.samples) << "pass " << pass;
            reader.Rewind();
        }
    }
    std::filesystem::remove(folder.Path("song.wav"));
    audio_detail::ClipReader gone(streamed);
    EXPECT_FALSE(gone.ok());
    EXPECT_NE(gone.error().find(folder.Path("song.wav")), std::string::npos) << gone.error();
    int16_t sample = 0;
    EXPECT_EQ(gone.Read(&sample, 1), 0u);
}

// A streamed song plays on the music line with no chunk; while the line is taken, it plays on
// a channel, converted from its file.
TEST_F(AudioDeviceTest, AStreamedSongPlaysOnTheLineOrFromItsFileOnAChannel) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    if (rate != 44100 || format != AUDIO_S16SYS) GTEST_SKIP() << "the device resamples";
    test::TempFolder folder;
    AudioClipRef beep = Beep(3.0f);
    ASSERT_TRUE(WriteWav(folder.Path("song.wav"), *beep));
    std::string error;
    const AudioClipRef streamed =
        LoadSoundFile(folder.Path("song.wav"), "song", error, SoundData::Streamed);
    ASSERT_TRUE(streamed) << error;
    AudioSource& first = Source(streamed, true);
    first.Play();
    EXPECT_TRUE(first.isPlaying());
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(Mix_Playing(i)) << i;
    AudioSource& second = Source(streamed, true);
    second.Play();
    EXPECT_TRUE(second.isPlaying());
    const Mix_Chunk* chunk = nullptr;
    for (int i = 0; i < 32 && !chunk; ++i)
        if (Mix_Playing(i)) chunk = Mix_GetChunk(i);
    ASSERT_TRUE(chunk);
    ASSERT_EQ(chunk->alen, beep->samples.size() * sizeof(int16_t) * channels);
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    for (size_t i : {size_t{0}, size_t{4410}, beep->samples.size() - 1})
        EXPECT_NEAR(pcm[i * channels], beep->samples[i], 1) << i;  // through the converter
}

#ifdef SV_TEST_OGGENC
// An Ogg Vorbis song (the build's music) plays on the music line through the mixer's own
// music player, which follows the source's volume, the pause and the mute; stopped, the line
// is the hook's again. While the line is taken, the song plays on a channel, decoded whole.
TEST_F(AudioDeviceTest, AnOggVorbisSongPlaysThroughTheMusicPlayer) {
    test::TempFolder folder;
    ASSERT_TRUE(WriteWav(folder.Path("song.wav"), *Beep(3.0f)));
    const std::string encode = std::string(SV_TEST_OGGENC) + " -Q -q 3 -o '" +
                               folder.Path("song.ogg") + "' '" + folder.Path("song.wav") + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
    std::string error;
    const AudioClipRef song =
        LoadSoundFile(folder.Path("song.ogg"), "song", error, SoundData::Streamed);
    ASSERT_TRUE(song) << error;
    AudioSource& first = Source(song, true);
    first.setVolume(0.5f);
    first.Play();
    EXPECT_TRUE(first.isPlaying());
    EXPECT_TRUE(Mix_PlayingMusic());
    // The source's volume, under the music bus's headroom.
    const int volume = Mix_VolumeMusic(-1);
    EXPECT_GT(volume, MIX_MAX_VOLUME / 4);
    EXPECT_LE(volume, MIX_MAX_VOLUME / 2);
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(Mix_Playing(i)) << i;
    Audio::SetMuted(true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    Audio::SetMuted(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), volume);
    Audio::PauseAll(true);
    EXPECT_TRUE(Mix_PausedMusic());
    Audio::PauseAll(false);
    EXPECT_FALSE(Mix_PausedMusic());

    AudioSource& second = Source(song, true);
    second.Play();
    EXPECT_TRUE(second.isPlaying());
    int busy = 0;
    for (int i = 0; i < 32; ++i)
        busy += Mix_Playing(i) != 0;
    EXPECT_EQ(busy, 1);

    first.Stop();
    EXPECT_FALSE(Mix_PlayingMusic());
    // The line takes an in-memory song on its hook again.
    AudioSource& third = Source(Beep(3.0f), true);
    third.Play();
    EXPECT_TRUE(third.isPlaying());
    EXPECT_FALSE(Mix_PlayingMusic());
}
#endif

// --- synthesiser -----------------------------------------------------------------------------

int PeakOf(const AudioClip& c) {
    int peak = 0;
    for (int16_t s : c.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Rising zero crossings per second within [from, to) seconds: the pitch of a plain tone.
double PitchBetween(const AudioClip& c, double from, double to) {
    const size_t a = static_cast<size_t>(from * c.sampleRate),
                 b = static_cast<size_t>(to * c.sampleRate);
    int crossings = 0;
    for (size_t i = a + 1; i < b && i < c.samples.size(); ++i)
        if (c.samples[i - 1] < 0 && c.samples[i] >= 0) ++crossings;
    return crossings / (to - from);
}

SynthParams Tone(Waveform wave, float frequency, float volume = 0.5f) {
    SynthParams p;
    p.wave = wave;
    p.frequency = frequency;
    p.attack = 0.01f;
    p.sustain = 0.5f;
    p.decay = 0.1f;
    p.volume = volume;
    return p;
}

struct NamedParams {
    const char* what;
    SynthParams params;
};

std::vector<NamedParams> SynthCases() {
    SynthParams punchy = Tone(Waveform::Square, 300, 0.8f);
    punchy.punch = 1.0f;
    punchy.attack = 0;
    SynthParams sweep = Tone(Waveform::Saw, 200, 0.7f);
    sweep.slide = 3;
    sweep.deltaSlide = -2;
    sweep.vibratoDepth = 0.2f;
    sweep.vibratoRate = 12;
    sweep.lowPass = 3000;
    sweep.lowPassSweep = -1;
    SynthParams hissy = Tone(Waveform::Noise, 800, 0.9f);
    hissy.highPass = 2000;
    hissy.decay = 0;
    SynthParams arp = Tone(Waveform::Triangle, 500, 0.6f);
    arp.arpeggioTime = 0.1f;
    arp.arpeggioRatio = 1.5f;
    arp.delay = 0.05f;
    return {{"square", Tone(Waveform::Square, 440)},
            {"thin square",
             [] {
                 SynthParams p = Tone(Waveform::Square, 880);
                 p.duty = 0.1f;
                 p.dutySweep = 2;
                 return p;
             }()},
            {"saw", Tone(Waveform::Saw, 110)},
            {"sine", Tone(Waveform::Sine, 1000)},
            {"triangle", Tone(Waveform::Triangle, 60)},
            {"noise", Tone(Waveform::Noise, 100)},
            {"overdriven sine", Tone(Waveform::Sine, 300, 4.0f)},
            {"overdriven noise", Tone(Waveform::Noise, 3000, 6.0f)},
            {"punch without attack", punchy},
            {"slide, vibrato, filters", sweep},
            {"high-passed noise, no decay", hissy},
            {"delayed arpeggio", arp}};
}

TEST(SynthTest, RendersStayBelowFullScaleAndHaveTheirLength) {
    for (const auto& [what, p] : SynthCases()) {
        AudioClipRef c = Synthesize(what, p);
        EXPECT_EQ(c->sampleRate, kAudioSampleRate) << what;
        EXPECT_NEAR(c->lengthSeconds(), SynthLength(p), 2.0 / kAudioSampleRate) << what;
        EXPECT_LE(PeakOf(*c), static_cast<int>(kMaxClipPeak * 32767) + 1) << what;
        EXPECT_GT(PeakOf(*c), 1000) << what << " is silent";
        // Starting or stopping on a non-zero sample is heard as a click.
        EXPECT_LT(std::abs(c->samples.front()), 200) << what;
        EXPECT_LT(std::abs(c->samples.back()), 400) << what;
    }
}

TEST(SynthTest, RendersAreDeterministic) {
    for (const auto& [what, p] : SynthCases()) {
        EXPECT_EQ(Synthesize("a", p)->samples, Synthesize("b", p)->samples) << what;
    }
    SynthParams other = Tone(Waveform::Noise, 100);
    other.seed = 2;
    EXPECT_NE(Synthesize("a", Tone(Waveform::Noise, 100))->samples,
              Synthesize("b", other)->samples);
}

TEST(SynthTest, PitchFollowsFrequencySlideAndArpeggio) {
    SynthParams slide = Tone(Waveform::Sine, 300);
    slide.sustain = 1.0f;
    slide.slide = 1.0f;  // one octave up per second
    SynthParams arp = Tone(Waveform::Square, 200);
    arp.arpeggioTime = 0.25f;
    arp.arpeggioRatio = 2.0f;
    struct Case {
        const char* what;
        SynthParams p;
        double from, to, hz;
    } cases[] = {
        {"sine", Tone(Waveform::Sine, 441), 0.1, 0.5, 441},
        {"square", Tone(Waveform::Square, 220), 0.1, 0.5, 220},
        {"saw", Tone(Waveform::Saw, 330), 0.1, 0.5, 330},
        {"slide start", slide, 0.0, 0.1, 300 * std::exp2(0.05)},
        {"slide after 0.9 s", slide, 0.9, 1.0, 300 * std::exp2(0.95)},
        {"before the arpeggio", arp, 0.05, 0.25, 200},
        {"after the arpeggio", arp, 0.25, 0.5, 400},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PitchBetween(*Synthesize(c.what, c.p), c.from, c.to), c.hz, c.hz * 0.03 + 10)
            << c.what;
    }
}

TEST(SynthTest, DelayedLayerIsSilentUntilItsDelay) {
    SynthParams p = Tone(Waveform::Square, 500);
    p.delay = 0.2f;
    AudioClipRef c = Synthesize("late", p);
    const size_t onset = static_cast<size_t>(0.2f * kAudioSampleRate);
    EXPECT_TRUE(std::all_of(c->samples.begin(), c->samples.begin() + onset,
                            [](int16_t s) { return s == 0; }));
    EXPECT_GT(PitchBetween(*c, 0.3, 0.6), 400);
}

TEST(SynthTest, LoudMixIsScaledDownNotClipped) {
    AudioClipRef c = Synthesize("loud", Tone(Waveform::Sine, 200, 5.0f));
    const int peak = PeakOf(*c);
    // A clipped sine sits at its peak for long flat runs; a scaled one touches it once a cycle.
    const long nearPeak = std::count_if(c->samples.begin(), c->samples.end(),
                                        [&](int16_t s) { return std::abs(s) >= peak - 2; });
    EXPECT_LT(nearPeak, 4 * 200 * c->lengthSeconds());
}

TEST(SynthTest, NormalisedClipPeaksWhereAsked) {
    const std::vector<float> mix = {0.0f, 0.1f, -0.25f, 0.2f, 0.0f};
    struct Case {
        float normalizeTo;
        int peak;
    } cases[] = {
        {0.5f, 16384}, {0.0f, 8192}, {2.0f, static_cast<int>(kMaxClipPeak * 32767 + 0.5f)}};
    for (Case c : cases)
        EXPECT_NEAR(PeakOf(*MakeClip("m", mix, c.normalizeTo)), c.peak, 1) << c.normalizeTo;
}

// --- music sequencer -------------------------------------------------------------------------

Instrument Pluck(Waveform wave, float release) {
    Instrument in;
    in.wave = wave;
    in.attack = 0.005f;
    in.decay = 0.1f;
    in.sustainLevel = 0.7f;
    in.release = release;
    in.volume = 0.4f;
    return in;
}

// Two bars at 120 beats a minute: 32 steps of 5512.5 samples.
Song TwoBars() {
    Song s;
    s.name = "test";
    s.tempo = 120;
    s.bars = 2;
    return s;
}

TEST(MusicTest, LoopIsExactlyItsBarsLong) {
    struct Case {
        float tempo;
        int bars, stepsPerBeat;
        size_t samples;
    } cases[] = {
        {120, 2, 4, 176400}, {140, 16, 4, 1209600}, {96, 8, 4, 882000}, {100, 1, 3, 105840}};
    for (Case c : cases) {
        Song s = TwoBars();
        s.tempo = c.tempo;
        s.bars = c.bars;
        s.stepsPerBeat = c.stepsPerBeat;
        s.tracks = {{Pluck(Waveform::Square, 0.1f), {{60, 0, 2}}}};
        EXPECT_EQ(RenderSong(s)->samples.size(), c.samples)
            << c.tempo << " bpm, " << c.bars << " bars";
    }
}

TEST(MusicTest, NoteRingingPastTheEndJoinsTheStart) {
    // A note held over the loop's end: cutting it there would jump from full level to silence.
    Song s = TwoBars();
    s.tracks = {{Pluck(Waveform::Triangle, 0.4f), {{57, 26, 6}, {64, 0, 4}, {60, 8, 8}}},
                {Pluck(Waveform::Sine, 0.3f), {{45, 24, 8}}}};
    AudioClipRef c = RenderSong(s);
    const auto& x = c->samples;
    int inner = 0;
    for (size_t i = 1; i < x.size(); ++i)
        inner = std::max(inner, std::abs(x[i] - x[i - 1]));
    EXPECT_LE(std::abs(x.front() - x.back()), inner + 2);
    EXPECT_GT(std::abs(x.back()), 1000) << "the fixture must still sound at the end";
}

TEST(MusicTest, NotesStartOnTheirStep) {
    Song s = TwoBars();
    s.tracks = {{Pluck(Waveform::Square, 0.05f), {{69, 8, 4}}}};
    AudioClipRef c = RenderSong(s);
    const size_t onset = static_cast<size_t>(8 * s.samplesPerStep());
    EXPECT_TRUE(std::all_of(c->samples.begin(), c->samples.begin() + onset,
                            [](int16_t v) { return v == 0; }));
    const double t = onset / static_cast<double>(kAudioSampleRate);
    EXPECT_NEAR(PitchBetween(*c, t + 0.05, t + 0.45), 440, 15);
}

TEST(MusicTest, RenderIsDeterministicAndPeaksWhereAsked) {
    Song s = TwoBars();
    s.peak = 0.5f;
    Track drums{Pluck(Waveform::Noise, 0.05f), {}};
    for (int i = 0; i < 32; i += 2)
        drums.notes.push_back({110, i, 1});
    s.tracks = {drums, {Pluck(Waveform::Saw, 0.2f), {{40, 0, 16}, {43, 16, 16}}}};
    AudioClipRef a = RenderSong(s), b = RenderSong(s);
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_NEAR(PeakOf(*a), 16384, 1);
}

TEST(MusicTest, SongWithoutTempoOrStepsIsAnEmptyClip) {
    Song noTempo = TwoBars();
    noTempo.tempo = 0;
    Song noBars = TwoBars();
    noBars.bars = 0;
    for (const Song& s : {noTempo, noBars}) {
        Song withNote = s;
        withNote.tracks = {{Pluck(Waveform::Sine, 0.1f), {{60, 0, 1}}}};
        EXPECT_TRUE(RenderSong(withNote)->samples.empty());
    }
}

TEST(MusicTest, NoteNumbersAreEqualTemperedFromA440) {
    EXPECT_FLOAT_EQ(NoteFrequency(69), 440.0f);
    EXPECT_FLOAT_EQ(NoteFrequency(81), 880.0f);
    EXPECT_NEAR(NoteFrequency(60), 261.626f, 0.01f);
}

// --- WAV -------------------------------------------------------------------------------------

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(WavTest, HeaderDescribesSixteenBitMonoPcm) {
    AudioClip c;
    c.sampleRate = 22050;
    c.samples = {0, 1, -1, 32767, -32768};
    const std::vector<uint8_t> b = EncodeWav(c);
    ASSERT_EQ(b.size(), 44u + 10u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), 36u + 10u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le16(b, 20), 1);       // PCM
    EXPECT_EQ(Le16(b, 22), 1);       // mono
    EXPECT_EQ(Le32(b, 24), 22050u);  // rate
    EXPECT_EQ(Le32(b, 28), 44100u);  // bytes per second
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le32(b, 40), 10u);
    for (size_t i = 0; i < c.samples.size(); ++i)
        EXPECT_EQ(static_cast<int16_t>(Le16(b, 44 + 2 * i)), c.samples[i]);
}

TEST(WavTest, WritesTheFileAndReportsAFailureByPath) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sv_wav_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    AudioClip c;
    c.samples = {5, -5, 100};
    const std::string good = (dir / "a.wav").string();
    std::string error;
    ASSERT_TRUE(WriteWav(good, c, &error)) << error;
    std::ifstream in(good, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, EncodeWav(c));

    const std::string bad = (dir / "missing" / "b.wav").string();
    EXPECT_FALSE(WriteWav(bad, c, &error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Nothing left behind beside the good file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sv
