#include "platform/io/clipboard.h"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace sv {
namespace {
std::string& LastText() {
    static std::string text;
    return text;
}
}  // namespace

Clipboard::Result Clipboard::Share(const std::string& text, std::string& problem) {
    LastText() = text;
#if defined(__EMSCRIPTEN__)
    // SDL keeps a browser build's clipboard to itself; the page's own APIs reach the player.
    // Both answer later: a refusal (no permission, the sheet dismissed) is only logged there.
    // The JavaScript inside stays as written: clang-format would part its tokens.
    // clang-format off
    const int how = EM_ASM_INT({
        const text = UTF8ToString($0);
        if (navigator.share) {
            navigator.share({text: text}).catch(function(e) { console.warn("share: " + e); });
            return 2;
        }
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(text).catch(function(e) {
                console.warn("clipboard: " + e);
            });
            return 1;
        }
        return 0;
    }, text.c_str());
    // clang-format on
    if (how == 2) return Result::Shared;
    if (how == 1) return Result::Copied;
    problem = "the browser has neither a share sheet nor a clipboard";
    return Result::Failed;
#else
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return Result::Copied;  // headless: the run's own
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        problem = SDL_GetError();
        return Result::Failed;
    }
    return Result::Copied;
#endif
}

const std::string& Clipboard::Last() {
    return LastText();
}

}  // namespace sv
