#include "platform/audio/sound_file.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace sv {

// SDL's own WAV reader (the one SDL_mixer uses for WAV chunks): it needs no open device, so a
// headless run reads the same clips, and the mixer converts them when they first play.
AudioClipRef LoadSoundFile(const std::string& path, const std::string& name, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV_RW(file, 1, &spec, &buffer, &bytes)) {
        error = path + ": " + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, SDL_FreeWAV);
    if (spec.format != AUDIO_S16SYS || spec.channels != 1) {
        error = path + ": not 16-bit mono PCM";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = spec.freq;
    clip->samples.resize(bytes / sizeof(int16_t));
    std::memcpy(clip->samples.data(), buffer, clip->samples.size() * sizeof(int16_t));
    return clip;
}

}  // namespace sv
