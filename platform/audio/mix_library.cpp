#include "platform/audio/mix_library.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <thread>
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

struct Loaded {
    MixLibrary mix;
    bool ok = false;
    std::string error;
};

// The library by its soname (the build names the one it was built against). Kept loaded for
// the rest of the run: its functions may run on the device's thread to the end.
Loaded Load() {
    Loaded l;
    void* handle = dlopen(SV_MIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        l.error = why ? why : "cannot load " SV_MIX_LIBRARY;
        return l;
    }
#define SV_MIX_RESOLVE(name)                                                                 \
    if (l.error.empty() &&                                                                   \
        !(l.mix.name = reinterpret_cast<decltype(l.mix.name)>(dlsym(handle, "Mix_" #name)))) \
        l.error = SV_MIX_LIBRARY ": no Mix_" #name;
    SV_MIX_FUNCTIONS(SV_MIX_RESOLVE)
#undef SV_MIX_RESOLVE
    l.ok = l.error.empty();
    return l;
}

struct Loader {
    std::thread preload;
    bool done = false;
    Loaded loaded;
    // A run that ends before it opens a device (its window failed) waits for the load.
    ~Loader() {
        if (preload.joinable()) preload.join();
    }
};

Loader& TheLoader() {
    static Loader loader;
    return loader;
}

#endif

}  // namespace

void PreloadMixLibrary() {
#if !defined(__EMSCRIPTEN__)
    Loader& l = TheLoader();
    if (l.done || l.preload.joinable()) return;
    l.preload = std::thread([&l] { l.loaded = Load(); });
#endif
}

const MixLibrary* LoadMixLibrary(std::string& error) {
#if defined(__EMSCRIPTEN__)
    (void)error;
    return &Linked();
#else
    Loader& l = TheLoader();
    if (!l.done) {
        if (l.preload.joinable())
            l.preload.join();
        else
            l.loaded = Load();
        l.done = true;
    }
    if (!l.loaded.ok) {
        error = l.loaded.error;
        return nullptr;
    }
    return &l.loaded.mix;
#endif
}

}  // namespace sv::audio_detail
