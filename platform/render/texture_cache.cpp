/*
 * Turns bitmaps into SDL textures on first draw and decides when they are freed. Get looks up an
 * image address together with its flips, and on a miss Upload reads, turns and converts the
 * pixels; Adopt fills the same table ahead of a draw. An entry holds its image weakly but owns its
 * texture, so whatever drops an entry destroys the texture too. Get stamps entries with frame_,
 * which EndFrame compares and then raises, so EndFrame belongs after the frame's draws.
 */
#include "platform/render/texture_cache.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace sv {
namespace {

SDL_Texture* Upload(SDL_Renderer* r, const Bitmap& image, int flips, uint32_t format) {
    Bitmap scratch;  // the pixels of an image read on demand, for as long as the upload takes
    const Bitmap* read = image.Read(scratch);
    if (!read) {
        Log::Error("render: image of " + std::to_string(image.width) + "x" +
                   std::to_string(image.height) + " has no matching pixels; not drawn");
        return nullptr;
    }
    const Bitmap& b = *read;
    const bool transpose = (flips & kTranspose) != 0;
    // Transposing swaps the sides: a 30x20 image makes a 20x30 texture.
    const int w = transpose ? b.height : b.width, h = transpose ? b.width : b.height;
    if (format == 0) format = SDL_PIXELFORMAT_RGBA32;
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::Error("render: cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                   " texture: " + SDL_GetError());
        return nullptr;
    }
    // The pixels in the texture's format: converted (a channel swap) when it is not RGBA32, a
    // band of rows at a time, so that a picture the size of the view (an advert's) is not held
    // a second time whole for its upload.
    auto update = [&](const Bitmap& pixels) {
        const int pitch = pixels.width * 4;
        if (format == SDL_PIXELFORMAT_RGBA32)
            return SDL_UpdateTexture(t, nullptr, pixels.pixels.data(), pitch);
        constexpr int kBandRows = 64;
        // The buffer and both pitches assume four bytes a pixel in `format` too. At 540x960 a band
        // takes 64 rows, 138,240 bytes, against 2,073,600 for the whole picture.
        std::vector<uint32_t> converted(static_cast<size_t>(pixels.width) *
                                        std::min(kBandRows, pixels.height));
        for (int y = 0; y < pixels.height; y += kBandRows) {
            // The last band may be shorter: 100 rows go up as 64 and 36.
            const int rows = std::min(kBandRows, pixels.height - y);
            const SDL_Rect band{0, y, pixels.width, rows};
            if (SDL_ConvertPixels(pixels.width, rows, SDL_PIXELFORMAT_RGBA32, &pixels.at(0, y),
                                  pitch, format, converted.data(), pitch) != 0 ||
                SDL_UpdateTexture(t, &band, converted.data(), pitch) != 0)
                return -1;
        }
        return 0;
    };
    int updated = 0;
    if (flips == 0) {
        updated = update(b);
    } else {
        Bitmap m(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = flips & kFlipX ? w - 1 - x : x;
                const int sy = flips & kFlipY ? h - 1 - y : y;
                // The flips act on the turned picture, so when transposed sx counts rows of `b`
                // and sy its columns. With a 3x2 image, kTranspose and kFlipX, target (0, 0) gives
                // sx = 1, sy = 0 and reads b.at(0, 1), a quarter turn clockwise.
                m.at(x, y) = transpose ? b.at(sy, sx) : b.at(sx, sy);
            }
        updated = update(m);
    }
    if (updated != 0) {
        Log::Error("render: cannot fill a " + std::to_string(w) + "x" + std::to_string(h) +
                   " texture: " + SDL_GetError());
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

}  // namespace

TextureCache::~TextureCache() {
    // The renderer must still exist here, as SDL frees a renderer's textures along with it.
    Clear();
}

SDL_Texture* TextureCache::Get(const std::shared_ptr<const Bitmap>& image, int flips) {
    if (!image) return nullptr;
    auto [it, added] = entries_.try_emplace(Key{image.get(), flips});
    Entry& e = it->second;
    if (!added && e.image.expired()) {
        // An old image died and a new one took its address.
        if (e.texture) SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
        added = true;
    }
    if (added) {
        // Recorded even when the upload fails: the null texture then answers later calls without
        // another try.
        e.image = image;
        e.texture = Upload(renderer_, *image, flips, format_);
    }
    e.lastUsed = frame_;
    return e.texture;
}

bool TextureCache::Adopt(const std::shared_ptr<const Bitmap>& image, const Bitmap& pixels) {
    if (!image || pixels.width != image->width || pixels.height != image->height) return false;
    // Uploaded before the table is touched, so a failure leaves any present entry as it was.
    SDL_Texture* t = Upload(renderer_, pixels, 0, format_);
    if (!t) return false;
    Adopt(image, t);
    return true;
}

void TextureCache::Adopt(const std::shared_ptr<const Bitmap>& image, SDL_Texture* texture) {
    auto [it, added] = entries_.try_emplace(Key{image.get(), 0});
    Entry& e = it->second;
    if (!added && e.texture) SDL_DestroyTexture(e.texture);
    // No frame has this number, so ReleaseUndrawn drops the entry if it is still undrawn. In
    // EndFrame the subtraction wraps to frame_ + 1, so it is the pin that keeps the texture from
    // counting as idle.
    e = {image, texture, ~uint64_t{0}, true};  // not drawn yet
}

void TextureCache::ClearUnpinned() {
    std::erase_if(entries_, [](auto& kv) {
        if (kv.second.pinned) return false;
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
        return true;
    });
}

void TextureCache::ReleaseUndrawn() {
    std::erase_if(entries_, [this](auto& kv) {
        // Relies on frame_ still being the number Get stamped: call it after the frame's draws and
        // before EndFrame.
        if (kv.second.lastUsed == frame_) return false;
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
        return true;
    });
    for (auto& [key, e] : entries_)
        e.pinned = false;
}

void TextureCache::EndFrame() {
    // A failed upload stays listed while its image lives, so that it is not retried (and
    // logged) every frame.
    std::erase_if(entries_, [this](auto& kv) {
        const Entry& e = kv.second;
        // A texture last drawn in frame 20 goes at the end of frame 200. Being pinned spares it
        // from this test, not from the death of its image below.
        const bool idle = e.texture && !e.pinned && frame_ - e.lastUsed >= kIdleFrames;
        if (!idle && !e.image.expired()) return false;
        if (e.texture) SDL_DestroyTexture(e.texture);
        return true;
    });
    ++frame_;
}

void TextureCache::Invalidate(const Bitmap* image) {
    std::erase_if(entries_, [image](auto& kv) {
        // The address is only compared, not read through.
        if (kv.first.image != image) return false;
        if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
        return true;
    });
}

void TextureCache::Clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

}  // namespace sv
