#include "platform/audio/sound_file.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace sv {
namespace {

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// Reads the RIFF chunks through SDL's RWops and the samples straight into the clip, so a
// loop of megabytes is never held twice while it is read. 16-bit mono PCM is what the build
// bakes; anything else is reported, not converted.
AudioClipRef LoadSoundFile(const std::string& path, const std::string& name, std::string& error,
                           SoundData data) {
    using File = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;
    File file(SDL_RWFromFile(path.c_str(), "rb"), SDL_RWclose);
    if (!file) {
        error = path + ": " + SDL_GetError();
        return nullptr;
    }
    auto fail = [&](const char* why) {
        error = path + ": " + why;
        return nullptr;
    };
    uint8_t riff[12];
    if (SDL_RWread(file.get(), riff, 1, sizeof riff) != sizeof riff ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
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
            rate = static_cast<int>(Le32(fmt + 4));
            haveFormat = true;
            if (SDL_RWseek(file.get(), size - sizeof fmt + (size & 1), RW_SEEK_CUR) < 0)
                return fail("a damaged format chunk");
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return fail("sound data before its format");
            auto clip = std::make_shared<AudioClip>();
            clip->name = name;
            clip->sampleRate = rate;
            if (data == SoundData::Streamed) {
                const Sint64 at = SDL_RWtell(file.get()), end = SDL_RWsize(file.get());
                if (at < 0 || end < at + static_cast<Sint64>(size))
                    return fail("the sound data is cut short");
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
