// The reader the game loads its baked sounds with: what the WAV writer writes comes back sample
// for sample, an Ogg Vorbis file streams or is decoded whole with its rate and length, and
// anything else (a file
// claiming more than it holds or than its use takes included) is reported in one line naming
// the file.

#include "platform/audio/sound_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/wav.h"
#include "support/temp_path.h"

namespace sv {
namespace {

class SoundFileTest : public ::testing::Test {
  protected:
    std::string Path(const char* name) const { return folder_.Path(name); }
    test::TempFolder folder_;
};

TEST_F(SoundFileTest, WhatTheWavWriterWritesReadsBackSampleForSample) {
    AudioClip want;
    want.name = "Click";
    want.sampleRate = 22050;
    for (int i = 0; i < 1001; ++i)  // odd, so the data chunk has a pad byte
        want.samples.push_back(static_cast<int16_t>((i * 977) % 65536 - 32768));
    ASSERT_TRUE(WriteWav(Path("a.wav"), want));
    std::string error;
    const AudioClipRef got = LoadSoundFile(Path("a.wav"), "Click", error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->name, "Click");
    EXPECT_EQ(got->sampleRate, 22050);
    EXPECT_EQ(got->samples, want.samples);
}

// A 44-byte header as the writer makes it, with the format's channel count, bit depth and rate.
std::vector<uint8_t> Header(uint16_t channels, uint16_t bits, uint32_t dataBytes,
                            uint32_t rate = 44100) {
    std::vector<uint8_t> h = {'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                              'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
    auto put32 = [&h](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            h.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    h.push_back(static_cast<uint8_t>(channels));
    h.push_back(0);
    put32(rate);
    put32(0);  // the byte rate is not read
    h.push_back(static_cast<uint8_t>(channels * bits / 8));
    h.push_back(0);
    h.push_back(static_cast<uint8_t>(bits));
    h.push_back(0);
    for (uint8_t b : {'d', 'a', 't', 'a'})
        h.push_back(b);
    put32(dataBytes);
    return h;
}

#ifdef SV_TEST_OGGENC
// What the build does with a sound: its WAV (or raw samples of `channels`) through the Ogg
// Vorbis encoder into `ogg`.
void Encode(const std::string& ogg, const AudioClip& clip, const std::string& wav,
            int channels = 1) {
    ASSERT_TRUE(WriteWav(wav, clip));
    // A raw stream of the WAV's data as `channels` interleaved channels (half the frames).
    const std::string raw =
        channels == 1 ? "" : " -r -B 16 -C 2 -R " + std::to_string(clip.sampleRate);
    const std::string encode =
        std::string(SV_TEST_OGGENC) + " -Q -q 5" + raw + " -o '" + ogg + "' '" + wav + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
}

AudioClip Tone(int rate, int frames) {
    AudioClip c;
    c.name = "Song";
    c.sampleRate = rate;
    for (int i = 0; i < frames; ++i)  // a soft-edged square wave, as the synthesiser's
        c.samples.push_back(
            static_cast<int16_t>(8000 * std::sin(i * 0.0628) + 2000 * std::sin(i * 0.3)));
    return c;
}

// A song streams (the mixer's music player decodes it); an effect is decoded whole, to its
// WAV's length and close to its samples.
TEST_F(SoundFileTest, AnOggVorbisSoundStreamsOrIsHeldWithItsWavsRateAndLength) {
    const AudioClip want = Tone(22050, 33333);
    Encode(Path("song.ogg"), want, Path("song.wav"));
    std::string error;
    const AudioClipRef got = LoadSoundFile(Path("song.ogg"), "Song", error, SoundData::Streamed);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->name, "Song");
    EXPECT_EQ(got->sampleRate, 22050);
    EXPECT_EQ(got->frames(), want.samples.size());
    ASSERT_TRUE(got->stream);
    EXPECT_EQ(got->stream->encoding, AudioClip::Encoding::Vorbis);
    EXPECT_TRUE(got->samples.empty());

    const AudioClipRef held = LoadSoundFile(Path("song.ogg"), "Song", error, SoundData::Held);
    ASSERT_TRUE(held) << error;
    EXPECT_EQ(held->name, "Song");
    EXPECT_EQ(held->sampleRate, 22050);
    EXPECT_FALSE(held->stream);
    ASSERT_EQ(held->samples.size(), want.samples.size());
    double error2 = 0, signal2 = 0;
    for (size_t i = 0; i < want.samples.size(); ++i) {
        const double d = held->samples[i] - want.samples[i];
        error2 += d * d;
        signal2 += double(want.samples[i]) * want.samples[i];
    }
    EXPECT_LT(error2, signal2 / 1000) << "more than -30 dB of coding noise";

    // Cut short, it has no last page, streamed or held.
    std::filesystem::resize_file(Path("song.ogg"),
                                 std::filesystem::file_size(Path("song.ogg")) / 2);
    for (SoundData data : {SoundData::Streamed, SoundData::Held}) {
        error.clear();
        EXPECT_EQ(LoadSoundFile(Path("song.ogg"), "Song", error, data), nullptr);
        EXPECT_EQ(error, Path("song.ogg") + ": the Ogg stream is cut short");
    }
}

// Held Ogg files that are no sound effect of ours: refused in one line naming the file, before
// anything of the size the file claims is decoded.
TEST_F(SoundFileTest, AHeldOggVorbisFileMustBeMonoWholeAndShortEnough) {
    const AudioClip tone = Tone(44100, 20000);
    std::string error;
    Encode(Path("stereo.ogg"), tone, Path("stereo.wav"), 2);
    EXPECT_EQ(LoadSoundFile(Path("stereo.ogg"), "x", error), nullptr);
    EXPECT_EQ(error, Path("stereo.ogg") + ": not mono (2 channels)");

    // The last page claims far more samples than the stream holds: refused before decoding.
    Encode(Path("long.ogg"), tone, Path("long.wav"));
    std::ifstream in(Path("long.ogg"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const size_t last = bytes.rfind("OggS");
    ASSERT_NE(last, std::string::npos);
    std::string claims = bytes;
    for (int k = 0; k < 8; ++k)
        claims[last + 6 + k] = static_cast<char>(k == 3 ? 1 : 0);  // 2^24 samples
    std::ofstream(Path("long.ogg"), std::ios::binary) << claims;
    EXPECT_EQ(LoadSoundFile(Path("long.ogg"), "x", error), nullptr);
    EXPECT_EQ(error,
              Path("long.ogg") + ": 16777216 samples, more than a held sound takes (2097152)");

    // Its audio overwritten in the middle (its headers and last page intact): refused, or read
    // to its full length; never cut short or longer.
    std::string damaged = bytes;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 400; ++i)
        damaged[i] = static_cast<char>(i * 37);
    std::ofstream(Path("damaged.ogg"), std::ios::binary) << damaged;
    error.clear();
    if (const AudioClipRef clip = LoadSoundFile(Path("damaged.ogg"), "x", error))
        EXPECT_EQ(clip->samples.size(), tone.samples.size());
    else
        EXPECT_EQ(error.rfind(Path("damaged.ogg") + ": ", 0), 0u) << error;
}
#endif

// The first page of an Ogg stream holding one identification packet: Vorbis's, or another
// codec's; a stream of that page alone ends without its last page.
std::vector<uint8_t> OggFirstPage(bool vorbis) {
    std::vector<uint8_t> p = {'O', 'g', 'g', 'S', 0, 0x02};
    p.insert(p.end(), 8, 0);          // granule position
    p.insert(p.end(), {7, 0, 0, 0});  // serial
    p.insert(p.end(), 8, 0);          // sequence, checksum (not read)
    p.insert(p.end(), {1, 30});       // one segment of 30 bytes
    p.push_back(1);
    for (char c : std::string(vorbis ? "vorbis" : "theora"))
        p.push_back(static_cast<uint8_t>(c));
    p.insert(p.end(), 4, 0);                // version 0
    p.push_back(1);                         // mono
    p.insert(p.end(), {0x44, 0xAC, 0, 0});  // 44100 Hz
    p.insert(p.end(), 12, 0);               // bit rates
    p.insert(p.end(), {0xB8, 1});           // block sizes, framing
    return p;
}

void Write(const std::string& path, std::vector<uint8_t> bytes, size_t extra = 0) {
    bytes.resize(bytes.size() + extra);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;  // nothing: no file at all
    const char* reason;                                 // what the error ends with
    bool streamedReads = false;  // too long to hold, but a streamed clip may play it
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

class SoundFileBadTest : public SoundFileTest, public ::testing::WithParamInterface<BadFile> {};

// Refused in one line naming the file and saying why, before anything of the size the file
// claims is allocated (a held clip would zero gigabytes before its read failed).
TEST_P(SoundFileBadTest, IsReportedInOneLineNamingTheFile) {
    const std::string path = Path("sound.wav");
    if (GetParam().make) GetParam().make(path);
    for (SoundData data : {SoundData::Held, SoundData::Streamed}) {
        std::string error;
        const AudioClipRef clip = LoadSoundFile(path, "x", error, data);
        if (data == SoundData::Streamed && GetParam().streamedReads) {
            ASSERT_TRUE(clip) << error;
            EXPECT_TRUE(clip->samples.empty());
            continue;
        }
        EXPECT_EQ(clip, nullptr);
        EXPECT_EQ(error, path + ": " + GetParam().reason);
    }
}

auto Bytes(std::vector<uint8_t> bytes, size_t extra = 0) {
    return [bytes, extra](const std::string& path) { Write(path, bytes, extra); };
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileBadTest,
    ::testing::Values(
        BadFile{"missing", nullptr, "No such file or directory"},
        BadFile{"empty", Bytes({}), "an empty file, not a sound file"},
        BadFile{"not_riff", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'v', 'e', '!', '!'}),
                "not a WAV file"},
        BadFile{"stereo", Bytes(Header(2, 16, 0)), "not 16-bit mono PCM"},
        BadFile{"eight_bit", Bytes(Header(1, 8, 0)), "not 16-bit mono PCM"},
        BadFile{"cut_short", Bytes(Header(1, 16, 1000)),
                "the sound data is cut short (1000 bytes claimed, 0 there)"},
        // 88 bytes claiming 4 GiB.
        BadFile{"claims_4_gib", Bytes(Header(1, 16, 0xFFFFFFFF), 44),
                "the sound data is cut short (4294967295 bytes claimed, 44 there)"},
        // A rate the mixer would stretch into a hundred times the clip's size.
        BadFile{"rate_1_hz", Bytes(Header(1, 16, 2, 1), 2), "a sample rate of 1 Hz"},
        BadFile{"rate_too_high", Bytes(Header(1, 16, 2, 1000000), 2),
                "a sample rate of 1000000 Hz"},
        // The whole of it there, but longer than any sound effect is held.
        BadFile{"too_long_to_hold", Bytes(Header(1, 16, 5 << 20), 5 << 20),
                "5242880 bytes of sound, more than a held sound takes (4194304)", true},
        BadFile{"oversized",
                [](const std::string& p) {
                    Write(p, Header(1, 16, 0));
                    std::filesystem::resize_file(p, kMaxSoundFileBytes + 1);
                },
                "too large (67108865 bytes; the limit is 67108864)"},
        // Not a regular file: refused before a byte is read (a FIFO would block its open).
        BadFile{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                "not a regular file"},
        BadFile{"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                "Is a directory"},
        BadFile{"ogg_not_vorbis", Bytes(OggFirstPage(false)), "not Ogg Vorbis"},
        BadFile{"ogg_without_its_last_page", Bytes(OggFirstPage(true)),
                "the Ogg stream is cut short"},
        BadFile{"ogg_header_only", Bytes({'O', 'g', 'g', 'S', 0, 2, 0, 0}), "a damaged Ogg page"}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv
