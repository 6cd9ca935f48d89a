/*
 * Fills one table of mixer function pointers, from linked addresses in a browser build and by
 * symbol lookup elsewhere. Preloading and loading go through the same SharedLibrary object, so the
 * load can use what the preload began.
 */
#include "platform/audio/mix_library.h"

#if !defined(__EMSCRIPTEN__)
#include "platform/core/shared_library.h"
#endif

namespace sv::audio_detail {
namespace {

#if defined(__EMSCRIPTEN__)

const MixLibrary& Linked() {
    static const MixLibrary mix = [] {
        MixLibrary m;
#define SV_MIX_LINK(name) m.name = &::Mix_##name;
        SV_MIX_FUNCTIONS(SV_MIX_LINK)
#undef SV_MIX_LINK
        return m;
    }();
    return mix;
}

#else

// The library by the soname the build found.
SharedLibrary& File() {
    static SharedLibrary library(SV_MIX_LIBRARY);
    return library;
}

#endif

}  // namespace

void PreloadMixLibrary() {
#if !defined(__EMSCRIPTEN__)
    File().Preload();
#endif
}

const MixLibrary* LoadMixLibrary(std::string& error) {
#if defined(__EMSCRIPTEN__)
    (void)error;
    return &Linked();
#else
    static MixLibrary mix;
    static std::string missing;
    // Runs on the first call only: a failure is remembered, and later calls return nullptr with
    // the same message instead of trying again.
    static const bool ok = [] {
        if (!File().Load(missing)) return false;
// The first absent function ends the lookup, leaving the table partly filled; ok is then false, so
// callers get nullptr and not that table.
#define SV_MIX_RESOLVE(name)                                                               \
    if (!(mix.name = reinterpret_cast<decltype(mix.name)>(File().Symbol("Mix_" #name)))) { \
        missing = SV_MIX_LIBRARY ": no Mix_" #name;                                        \
        return false;                                                                      \
    }
        SV_MIX_FUNCTIONS(SV_MIX_RESOLVE)
#undef SV_MIX_RESOLVE
        return true;
    }();
    if (!ok) error = missing;
    return ok ? &mix : nullptr;
#endif
}

}  // namespace sv::audio_detail
