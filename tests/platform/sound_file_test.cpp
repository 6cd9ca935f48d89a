// The WAV reader the game loads its baked sounds with: what the WAV writer writes comes back
// sample for sample, and anything else is reported in one line naming the file.

#include "platform/audio/sound_file.h"

#include <gtest/gtest.h>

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
        BadFile{"cut_short", Header(1, 16, 1000), true}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv
