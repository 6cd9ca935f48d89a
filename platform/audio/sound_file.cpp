#include "platform/audio/sound_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/vorbis_decode.h"
#include "platform/io/assets.h"

namespace sv {
namespace {

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint64_t Le64(const uint8_t* p) {
    return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

using File = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;

// An Ogg page's fixed header: "OggS", version 0, flags, granule position, serial number,
// sequence number, checksum, segment count; the segment table follows.
constexpr size_t kPageHeader = 27;
constexpr uint8_t kLastPage = 0x04;

// The clip of an Ogg Vorbis file, streamed: the first page holds the identification header
// alone (packet type 1, "vorbis", version, channels, rate); the last page's granule position
// is the number of samples a channel.
AudioClipRef LoadOggVorbis(SDL_RWops* file, const std::string& path, const std::string& name,
                           std::string& error) {
    auto fail = [&](const char* why) {
        error = path + ": " + why;
        return nullptr;
    };
    uint8_t page[kPageHeader + 255 + 30];
    if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0 ||
        SDL_RWread(file, page, 1, kPageHeader) != kPageHeader || page[4] != 0)
        return fail("a damaged Ogg page");
    const size_t segments = page[26];
    if (SDL_RWread(file, page + kPageHeader, 1, segments + 30) != segments + 30)
        return fail("a damaged Ogg page");
    const uint8_t* id = page + kPageHeader + segments;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || Le32(id + 7) != 0)
        return fail("not Ogg Vorbis");
    const int channels = id[11];
    const uint32_t rate = Le32(id + 12);
    if (channels < 1 || rate == 0 || rate > 384000) return fail("a damaged Vorbis header");
    const uint32_t serial = Le32(page + 14);

    // The last page of the stream lies within the file's last 64 KiB (a page is at most
    // 65,307 bytes).
    const Sint64 size = SDL_RWsize(file);
    constexpr Sint64 kTail = 65536 + kPageHeader;
    const Sint64 from = std::max<Sint64>(0, size - kTail);
    std::vector<uint8_t> tail(static_cast<size_t>(size - from));
    if (size < 0 || SDL_RWseek(file, from, RW_SEEK_SET) != from ||
        SDL_RWread(file, tail.data(), 1, tail.size()) != tail.size())
        return fail("cannot read the end of the file");
    for (size_t at = tail.size() >= kPageHeader ? tail.size() - kPageHeader + 1 : 0; at-- > 0;) {
        const uint8_t* p = tail.data() + at;
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || Le32(p + 14) != serial) continue;
        if (!(p[5] & kLastPage)) return fail("the Ogg stream is cut short");
        const uint64_t frames = Le64(p + 6);
        if (frames == 0 || frames > (uint64_t{1} << 40)) return fail("a damaged Ogg page");
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->sampleRate = static_cast<int>(rate);
        clip->stream =
            AudioClip::Stream{path, 0, static_cast<size_t>(frames), AudioClip::Encoding::Vorbis};
        return clip;
    }
    return fail("the Ogg stream is cut short");
}

// The held clip of an Ogg Vorbis file (a sound effect), its rate and length already read from
// the headers by LoadOggVorbis: the file decoded whole, which must be mono and hold as many
// samples as its last page says. Checked against the held budget before anything is decoded.
AudioClipRef HoldOggVorbis(SDL_RWops* file, const std::string& path, AudioClipRef clip,
                           std::string& error) {
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return nullptr;
    };
    const size_t frames = clip->stream->frames;
    if (frames > kMaxHeldSoundBytes / sizeof(int16_t))
        return fail(std::to_string(frames) + " samples, more than a held sound takes (" +
                    std::to_string(kMaxHeldSoundBytes / sizeof(int16_t)) + ")");
    if (clip->sampleRate < kMinSoundRate || clip->sampleRate > kMaxSoundRate)
        return fail("a sample rate of " + std::to_string(clip->sampleRate) + " Hz");
    const Sint64 size = SDL_RWsize(file);
    if (size < 0 || static_cast<uint64_t>(size) > kMaxHeldSoundBytes)
        return fail("too large a file for a held sound");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0 ||
        SDL_RWread(file, bytes.data(), 1, bytes.size()) != bytes.size())
        return fail("cannot read the file");
    // The identification header's channel count (LoadOggVorbis read that page).
    const size_t id = kPageHeader + (bytes.size() > 26 ? bytes[26] : 0);
    if (bytes.size() <= id + 11) return fail("a damaged Ogg page");
    if (bytes[id + 11] != 1)
        return fail("not mono (" + std::to_string(bytes[id + 11]) + " channels)");
    auto held = std::make_shared<AudioClip>();
    held->name = clip->name;
    held->sampleRate = clip->sampleRate;
    std::string why;
    if (!DecodeVorbis(bytes.data(), bytes.size(), frames, held->samples, why)) return fail(why);
    return held;
}

}  // namespace

// Reads the RIFF chunks through SDL's RWops and the samples straight into the clip, so a
// loop of megabytes is never held twice while it is read. 16-bit mono PCM is what the build
// bakes; anything else is reported, not converted.
AudioClipRef LoadSoundFile(const std::string& path, const std::string& name, std::string& error,
                           SoundData data) {
    std::string problem;
    File file(Assets::OpenFile(path, kMaxSoundFileBytes, problem), SDL_RWclose);
    if (!file) {
        error = path + ": " + problem;
        return nullptr;
    }
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return nullptr;
    };
    uint8_t riff[12];
    const size_t got = SDL_RWread(file.get(), riff, 1, sizeof riff);
    if (got == 0) return fail("an empty file, not a sound file");
    if (got >= 4 && std::memcmp(riff, "OggS", 4) == 0) {
        AudioClipRef clip = LoadOggVorbis(file.get(), path, name, error);
        if (!clip || data == SoundData::Streamed) return clip;
        return HoldOggVorbis(file.get(), path, std::move(clip), error);
    }
    if (got != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    const Sint64 fileBytes = SDL_RWsize(file.get());
    bool haveFormat = false;
    int rate = 0;
    for (;;) {
        uint8_t head[8];
        if (SDL_RWread(file.get(), head, 1, sizeof head) != sizeof head)
            return fail("no sound data");
        const uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (size < sizeof fmt || SDL_RWread(file.get(), fmt, 1, sizeof fmt) != sizeof fmt)
                return fail("a damaged format chunk");
            if (Le16(fmt) != 1 || Le16(fmt + 2) != 1 || Le16(fmt + 14) != 16)
                return fail("not 16-bit mono PCM");
            const uint32_t hz = Le32(fmt + 4);
            if (hz < kMinSoundRate || hz > kMaxSoundRate)
                return fail("a sample rate of " + std::to_string(hz) + " Hz");
            rate = static_cast<int>(hz);
            haveFormat = true;
            if (SDL_RWseek(file.get(), size - sizeof fmt + (size & 1), RW_SEEK_CUR) < 0)
                return fail("a damaged format chunk");
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return fail("sound data before its format");
            // What the chunk claims is checked against what the file holds before anything
            // is allocated for it.
            const Sint64 at = SDL_RWtell(file.get());
            if (at < 0 || fileBytes < at + static_cast<Sint64>(size))
                return fail("the sound data is cut short (" + std::to_string(size) +
                            " bytes claimed, " + std::to_string(fileBytes - at) + " there)");
            if (data == SoundData::Held && size > kMaxHeldSoundBytes)
                return fail(std::to_string(size) +
                            " bytes of sound, more than a held sound takes (" +
                            std::to_string(kMaxHeldSoundBytes) + ")");
            auto clip = std::make_shared<AudioClip>();
            clip->name = name;
            clip->sampleRate = rate;
            if (data == SoundData::Streamed) {
                clip->stream = AudioClip::Stream{path, at, size / sizeof(int16_t)};
                return clip;
            }
            clip->samples.resize(size / sizeof(int16_t));
            const size_t bytes = clip->samples.size() * sizeof(int16_t);
            if (SDL_RWread(file.get(), clip->samples.data(), 1, bytes) != bytes)
                return fail("the sound data is cut short");
            if constexpr (SDL_BYTEORDER == SDL_BIG_ENDIAN)
                for (int16_t& s : clip->samples)
                    s = static_cast<int16_t>(SDL_Swap16(static_cast<uint16_t>(s)));
            return clip;
        } else if (SDL_RWseek(file.get(), size + (size & 1), RW_SEEK_CUR) < 0) {
            return fail("a damaged chunk");
        }
    }
}

}  // namespace sv
