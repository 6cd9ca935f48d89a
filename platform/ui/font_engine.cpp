#include "platform/ui/font_engine.h"

#if !defined(__EMSCRIPTEN__)
#include <SDL_ttf.h>

#include <string>

#include "platform/core/shared_library.h"

namespace sv {
namespace {

// The library by the soname the build found.
SharedLibrary& File() {
    static SharedLibrary library(SV_TTF_LIBRARY);
    return library;
}

void* Resolve(const char* name) {
    std::string error;
    return File().Load(error) ? File().Symbol(name) : nullptr;
}

}  // namespace

void PreloadFontEngine() {
    File().Preload();
}

}  // namespace sv

// The functions of the library that the font atlas calls, each forwarded to the library once
// it is loaded. Without it the engine does not start (TTF_Init fails and says why), so no font
// is ever opened and the others are not reached.
#define SV_TTF_FORWARD(ret, name, failed, params, args)                                \
    ret name params {                                                                  \
        static const auto f = reinterpret_cast<decltype(&::name)>(sv::Resolve(#name)); \
        return f ? f args : failed;                                                    \
    }

int TTF_Init(void) {
    std::string error;
    if (!sv::File().Load(error)) return SDL_SetError("%s", error.c_str());
    static const auto f = reinterpret_cast<decltype(&::TTF_Init)>(sv::File().Symbol("TTF_Init"));
    return f ? f() : SDL_SetError(SV_TTF_LIBRARY ": no TTF_Init");
}
SV_TTF_FORWARD(int, TTF_WasInit, 0, (void), ())
SV_TTF_FORWARD(TTF_Font*, TTF_OpenFontRW, nullptr, (SDL_RWops * src, int freesrc, int ptsize),
               (src, freesrc, ptsize))
SV_TTF_FORWARD(int, TTF_FontAscent, 0, (const TTF_Font* font), (font))
SV_TTF_FORWARD(int, TTF_FontDescent, 0, (const TTF_Font* font), (font))
SV_TTF_FORWARD(int, TTF_FontLineSkip, 0, (const TTF_Font* font), (font))
SV_TTF_FORWARD(int, TTF_GlyphIsProvided32, 0, (TTF_Font * font, Uint32 ch), (font, ch))
SV_TTF_FORWARD(int, TTF_GlyphMetrics32, -1,
               (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy,
                int* advance),
               (font, ch, minx, maxx, miny, maxy, advance))
SV_TTF_FORWARD(SDL_Surface*, TTF_RenderGlyph32_Blended, nullptr,
               (TTF_Font * font, Uint32 ch, SDL_Color fg), (font, ch, fg))
SV_TTF_FORWARD(int, TTF_GetFontKerningSizeGlyphs32, 0,
               (TTF_Font * font, Uint32 previous, Uint32 ch), (font, previous, ch))
#undef SV_TTF_FORWARD

void TTF_CloseFont(TTF_Font* font) {
    static const auto f =
        reinterpret_cast<decltype(&::TTF_CloseFont)>(sv::Resolve("TTF_CloseFont"));
    if (f) f(font);
}
void TTF_SetFontHinting(TTF_Font* font, int hinting) {
    static const auto f =
        reinterpret_cast<decltype(&::TTF_SetFontHinting)>(sv::Resolve("TTF_SetFontHinting"));
    if (f) f(font, hinting);
}

#else

namespace sv {

void PreloadFontEngine() {}

}  // namespace sv

#endif
