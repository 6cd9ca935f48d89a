// The reader the game loads its baked sounds with: what the WAV writer writes comes back sample
// for sample, an Ogg Vorbis song streams with its rate and length, and anything else is reported
// in one line naming the file.

#include "platform/audio/sound_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
    bool exists;
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

// A 44-byte header as the writer makes it, with the format's channel count and bit depth.
std::vector<uint8_t> Header(uint16_t channels, uint16_t bits, uint32_t dataBytes) {
    std::vector<uint8_t> h = {'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                              'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
    h.push_back(static_cast<uint8_t>(channels));
    h.push_back(0);
    for (uint8_t b : {0x44, 0xAC, 0, 0, 0, 0, 0, 0})  // 44100 Hz; the byte rate is not read
        h.push_back(b);
    h.push_back(static_cast<uint8_t>(channels * bits / 8));
    h.push_back(0);
    h.push_back(static_cast<uint8_t>(bits));
    h.push_back(0);
    for (uint8_t b : {'d', 'a', 't', 'a'})
        h.push_back(b);
    for (int k = 0; k < 4; ++k)
        h.push_back(static_cast<uint8_t>(dataBytes >> (8 * k)));
    return h;
}

#ifdef SV_TEST_OGGENC
// What the build does with a song: its WAV through the Ogg Vorbis encoder.
TEST_F(SoundFileTest, AnOggVorbisSongStreamsWithItsWavsRateAndLength) {
    AudioClip want;
    want.name = "Song";
    want.sampleRate = 22050;
    for (int i = 0; i < 33333; ++i)
        want.samples.push_back(static_cast<int16_t>(8000 * ((i / 50) % 2 ? 1 : -1)));
    ASSERT_TRUE(WriteWav(Path("song.wav"), want));
    const std::string encode = std::string(SV_TEST_OGGENC) + " -Q -q 3 -o '" + Path("song.ogg") +
                               "' '" + Path("song.wav") + "'";
    ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
    std::string error;
    const AudioClipRef got = LoadSoundFile(Path("song.ogg"), "Song", error, SoundData::Streamed);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->name, "Song");
    EXPECT_EQ(got->sampleRate, 22050);
    EXPECT_EQ(got->frames(), want.samples.size());
    ASSERT_TRUE(got->stream);
    EXPECT_EQ(got->stream->encoding, AudioClip::Encoding::Vorbis);
    EXPECT_TRUE(got->samples.empty());

    // Held, it would be decoded whole: refused by name. Cut short, it has no last page.
    EXPECT_EQ(LoadSoundFile(Path("song.ogg"), "Song", error, SoundData::Held), nullptr);
    EXPECT_NE(error.find(Path("song.ogg")), std::string::npos) << error;
    std::filesystem::resize_file(Path("song.ogg"),
                                 std::filesystem::file_size(Path("song.ogg")) / 2);
    error.clear();
    EXPECT_EQ(LoadSoundFile(Path("song.ogg"), "Song", error, SoundData::Streamed), nullptr);
    EXPECT_NE(error.find(Path("song.ogg")), std::string::npos) << error;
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

class SoundFileBadTest : public SoundFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SoundFileBadTest, IsReportedInOneLineNamingTheFile) {
    const std::string path = Path("sound.wav");
    if (GetParam().exists) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(GetParam().bytes.data()),
                static_cast<std::streamsize>(GetParam().bytes.size()));
    }
    for (SoundData data : {SoundData::Held, SoundData::Streamed}) {
        std::string error;
        EXPECT_EQ(LoadSoundFile(path, "x", error, data), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileBadTest,
    ::testing::Values(
        BadFile{"missing", {}, false}, BadFile{"empty", {}, true},
        BadFile{"not_riff", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'v', 'e', '!', '!'}, true},
        BadFile{"stereo", Header(2, 16, 0), true}, BadFile{"eight_bit", Header(1, 8, 0), true},
        BadFile{"cut_short", Header(1, 16, 1000), true},
        BadFile{"ogg_not_vorbis", OggFirstPage(false), true},
        BadFile{"ogg_without_its_last_page", OggFirstPage(true), true},
        BadFile{"ogg_header_only", {'O', 'g', 'g', 'S', 0, 2, 0, 0}, true}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv
