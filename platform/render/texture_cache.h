#pragma once
// GPU textures for the images of one SDL renderer: each Bitmap is uploaded once (static,
// RGBA32, alpha blended) and its texture freed once the last owner of the Bitmap lets it go.

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/render/sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sv {

class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `image`, uploaded on first use; nullptr when it cannot be made (logged once).
    SDL_Texture* Get(const std::shared_ptr<const Bitmap>& image);
    // Frees textures whose Bitmap is gone.
    void EvictExpired();
    void Invalidate(const Bitmap* image);
    void Clear();
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const Bitmap> image;
        SDL_Texture* texture = nullptr;  // nullptr: the upload failed; not retried
    };
    SDL_Renderer* renderer_;
    // Keyed by address; the weak pointer tells a live image from a new one at a reused address.
    std::unordered_map<const Bitmap*, Entry> entries_;
};

}  // namespace sv
