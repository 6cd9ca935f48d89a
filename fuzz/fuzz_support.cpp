/*
 * Function-local statics make the scratch folder and the engine set-up once per process, on first
 * use. The folder goes at normal exit; an abort in Broken skips destructors and leaves it.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <filesystem>

#include "platform/core/application.h"
#include "platform/core/async.h"
#include "platform/core/log.h"

namespace sv::fuzz {

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sv_fuzz_XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern then holds the folder's real name.
        if (!::mkdtemp(pattern.data())) Broken("cannot make a scratch folder");
        path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& ScratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

void QuietHeadlessEngine() {
    static const bool done = [] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetStderr(false);
        Application::setHeadless(true);
        AsyncWork::SetDeterministic(true);
        return true;
    }();
    (void)done;
}

}  // namespace sv::fuzz
