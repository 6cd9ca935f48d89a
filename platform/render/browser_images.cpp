/*
 * Hands picture requests to functions the page may define on Module and wraps the pixels they
 * deliver in an SDL texture; without Emscripten, stubs report nothing ready and return no texture.
 */
#include "platform/render/browser_images.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sv::browser_images {

#ifdef __EMSCRIPTEN__

void DecodeAhead(const std::string& file) {
    // UTF8ToString makes a JavaScript string during this call, so decoding may go on after the
    // caller's string is gone.
    EM_ASM(
        {
            if (Module.svDecodeAhead) Module.svDecodeAhead(UTF8ToString($0));
        },
        file.c_str());
}

bool Ready(const std::string& file, int width, int height) {
    return EM_ASM_INT({ return Module.svDecoded ? Module.svDecoded(UTF8ToString($0), $1, $2) : 0; },
                      file.c_str(), width, height) != 0;
}

SDL_Texture* Upload(SDL_Renderer* target, const std::string& file, int width, int height) {
    // A page without svDecoded yields 0 here, so svFillTexture is not reached and no texture is
    // created.
    if (!Ready(file, width, height)) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(target, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    // Bound through SDL, which keeps track of what it bound; the page fills the bound texture.
    int filled = 0;
    // SDL returns 0 on success; if binding fails, filled stays 0 and the cleanup below covers both
    // failures.
    if (SDL_GL_BindTexture(t, nullptr, nullptr) == 0) {
        filled = EM_ASM_INT({ return Module.svFillTexture(UTF8ToString($0), $1, $2); },
                            file.c_str(), width, height);
        SDL_GL_UnbindTexture(t);
    }
    if (!filled) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

#else

void DecodeAhead(const std::string&) {}
bool Ready(const std::string&, int, int) {
    return false;
}
SDL_Texture* Upload(SDL_Renderer*, const std::string&, int, int) {
    return nullptr;
}

#endif

}  // namespace sv::browser_images
