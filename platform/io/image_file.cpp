#include "platform/io/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace sv {

bool LoadImageFile(const std::string& path, Bitmap& out, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    Surface decoded(IMG_Load_RW(file, 1), SDL_FreeSurface);
    if (!decoded) {
        error = path + ": " + IMG_GetError();
        return false;
    }
    // Bitmap keeps r, g, b, a bytes in that order, which SDL calls RGBA32 on every machine.
    Surface rgba(decoded->format->format == SDL_PIXELFORMAT_RGBA32
                     ? decoded.release()
                     : SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0),
                 SDL_FreeSurface);
    if (!rgba) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    Bitmap image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h);
    const size_t rowBytes = static_cast<size_t>(rgba->w) * sizeof(Color32);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * rgba->w], src + y * rgba->pitch,
                    rowBytes);
    out = std::move(image);
    return true;
}

}  // namespace sv
