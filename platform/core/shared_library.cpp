/*
 * Opens a shared library with dlopen at most once and looks up its symbols. Load joins a running
 * preload before reading the result; a failed attempt is remembered too, so later calls return the
 * same error without trying again.
 */
#include "platform/core/shared_library.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace sv {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {}

SharedLibrary::~SharedLibrary() {
    // Destroying a std::thread that is still joinable would end the program.
    if (preload_.joinable()) preload_.join();
}

void SharedLibrary::Preload() {
    std::lock_guard hold(lock_);
    if (preload_.joinable() || tried_) return;  // a running preload alone writes tried_
    preload_ = std::thread([this] { LoadHere(); });
}

bool SharedLibrary::Load(std::string& error) {
    std::lock_guard hold(lock_);
    if (preload_.joinable()) preload_.join();
    if (!tried_) LoadHere();
    if (!handle_) error = error_;
    return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) {
#if defined(__EMSCRIPTEN__)
    (void)name;
    return nullptr;
#else
    // Takes no lock and does not wait for a preload: call it only after Load has returned.
    return handle_ ? dlsym(handle_, name) : nullptr;
#endif
}

// Runs on the preload thread, or under the lock: never both.
void SharedLibrary::LoadHere() {
#if defined(__EMSCRIPTEN__)
    error_ = soname_ + ": no shared libraries in this build";
#else
    // RTLD_NOW makes an unresolved function fail here rather than at its first call.
    if (!(handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL))) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + soname_;
    }
#endif
    tried_ = true;
}

}  // namespace sv
