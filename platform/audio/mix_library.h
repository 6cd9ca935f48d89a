#pragma once
// Internal to platform/audio: the sound mixer library's functions. Natively the library is
// loaded only when a device is to be opened, not at the program's start: it brings in a codec
// library per music format it knows (and theirs), which a run that plays nothing (headless) or
// has not yet drawn its first frame should not wait for. The web build links it.

#include <SDL_mixer.h>

#include <string>

// Every function of the library the mixer calls.
// clang-format off
#define SV_MIX_FUNCTIONS(X)                                                                      \
    X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(MasterVolume) X(HookMusic)     \
    X(SetPostMix) X(QuickLoad_RAW) X(LoadWAV) X(FreeChunk) X(PlayChannel) X(HaltChannel)         \
    X(Pause) X(Resume) X(Playing) X(GetChunk) X(Volume) X(SetPanning)                            \
    X(LoadMUS_RW) X(PlayMusic) X(FreeMusic) X(HaltMusic) X(PauseMusic) X(ResumeMusic)            \
    X(VolumeMusic)
// clang-format on

namespace sv::audio_detail {

// Mix_<name> of the library as the member <name>.
struct MixLibrary {
#define SV_MIX_MEMBER(name) decltype(&::Mix_##name) name = nullptr;
    SV_MIX_FUNCTIONS(SV_MIX_MEMBER)
#undef SV_MIX_MEMBER
};

// Starts loading the library on a thread of its own, so that a device opened later (once the
// window is up) finds it loaded. Does nothing where it is linked or already loading.
void PreloadMixLibrary();
// The library, loaded now if no preload has (waiting for one that runs), or nullptr when it
// cannot be loaded, with `error` saying why. Main thread.
const MixLibrary* LoadMixLibrary(std::string& error);

}  // namespace sv::audio_detail
