#pragma once
// GPU textures for the images of one SDL renderer: each Bitmap is uploaded once (static,
// RGBA32, alpha blended) and its texture freed once the last owner of the Bitmap lets it go,
// or once it has not been drawn for kIdleFrames frames (the art caches keep a scene's images
// for its next visit; their textures need not wait with them).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sv {

// Variants of an image: mirrored left-right, top-bottom, and transposed (rows become columns;
// applied first). Used where a renderer cannot turn a texture itself.
inline constexpr int kFlipX = 1, kFlipY = 2, kTranspose = 4;

class TextureCache {
  public:
    static constexpr uint64_t kIdleFrames = 180;

    // `format`: the SDL pixel format the textures are made in (0: RGBA32, the images' own). A
    // software target draws fastest from its own format: the window's.
    explicit TextureCache(SDL_Renderer* renderer, uint32_t format = 0)
        : renderer_(renderer), format_(format) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of `image` (as the variant `flips` turns it), uploaded on first use; nullptr
    // when it cannot be made (logged once).
    SDL_Texture* Get(const std::shared_ptr<const Bitmap>& image, int flips = 0);
    // Uploads `pixels` (complete, of `image`'s size) as `image`'s texture ahead of its first
    // draw, kept however long it stays undrawn until ReleaseUndrawn. False when the upload
    // fails (the first draw then tries again).
    bool Adopt(const std::shared_ptr<const Bitmap>& image, const Bitmap& pixels);
    // The same with `texture` made already (of `image`'s pixels); the cache owns it from now on.
    void Adopt(const std::shared_ptr<const Bitmap>& image, SDL_Texture* texture);
    // Ends a frame: frees the textures whose Bitmap is gone, and those idle too long (but the
    // ones kept by Adopt).
    void EndFrame();
    // Frees every texture but those kept by Adopt.
    void ClearUnpinned();
    // Frees every texture that the current frame did not draw (those kept by Adopt too; the
    // ones it drew become ordinary textures).
    void ReleaseUndrawn();
    // Frees the textures of `image` (every variant).
    void Invalidate(const Bitmap* image);
    void Clear();
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const Bitmap> image;
        SDL_Texture* texture = nullptr;  // nullptr: the upload failed; not retried
        uint64_t lastUsed = 0;           // the frame it was last drawn in
        bool pinned = false;             // uploaded ahead for the next scene
    };
    struct Key {
        const Bitmap* image;
        int flips;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.image) ^ static_cast<size_t>(k.flips);
        }
    };
    SDL_Renderer* renderer_;
    uint32_t format_;
    uint64_t frame_ = 0;
    // Keyed by address; the weak pointer tells a live image from a new one at a reused address.
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace sv
