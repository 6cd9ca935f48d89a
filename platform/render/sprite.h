#pragma once
// Sprites and the sprite renderer (the data side; drawing lives in the renderer).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sv {

// An RGBA8 pixel buffer made on the CPU (procedural art). Thread-safe to build.
//
// A large image that only the renderer reads may keep no pixels at all: `source` reads them
// when the renderer wants them (to pose or upload it, which it does once per window size) and
// they go again once it has its copy. Use Read() wherever such an image may turn up.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<Color32> pixels;  // row-major, top row first; empty for an image read on demand
    std::function<bool(Bitmap&)> source;  // reads the image into its argument; true on success
    // Optional beside `source`: hands the image's rows to `row` from the top, each only for the
    // call (so that posing it upright needs no copy of it whole); true when all of them came.
    using RowSink = std::function<void(int y, const Color32* row)>;
    std::function<bool(const RowSink& row)> rows;
    // Optional beside `source`: a read of the image a band of rows at a time into a Bitmap of
    // its size, for work that stops between bands (a main loop's slices); made afresh for each
    // read, or nullptr when it cannot be read so.
    struct BandRead {
        virtual ~BandRead() = default;
        // Up to `rows` more rows into `into` (the first band makes it the image's size); false
        // once the read has failed.
        virtual bool Read(Bitmap& into, int rows) = 0;
        virtual bool done() const = 0;  // every row is in
    };
    std::function<std::unique_ptr<BandRead>()> bands;
    // Optional beside `source`: the PNG file it reads, for a platform that can decode it
    // itself (a browser, off its main thread: browser_images.h).
    std::string file;

    Bitmap() = default;
    Bitmap(int w, int h, Color32 fill = {0, 0, 0, 0}) : width(w), height(h), pixels(w * h, fill) {}
    Color32& at(int x, int y) { return pixels[y * width + x]; }
    const Color32& at(int x, int y) const { return pixels[y * width + x]; }

    bool complete() const {
        return width > 0 && height > 0 &&
               pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    }
    // This image, or for one read on demand `scratch` holding its pixels; nullptr when there
    // are none of this image's size to be had.
    const Bitmap* Read(Bitmap& scratch) const {
        if (complete()) return this;
        if (!source || !source(scratch) || scratch.width != width || scratch.height != height ||
            !scratch.complete())
            return nullptr;
        return &scratch;
    }
};

struct Sprite {
    std::shared_ptr<const Bitmap> image;
    // Region of the image in pixels (x, y from the top-left; w, h). Zero size: the whole image.
    int x = 0, y = 0, w = 0, h = 0;
    float pixelsPerUnit = 100.0f;
    Vec2 pivot{0.5f, 0.5f};  // 0–1 within the region, from the bottom-left

    int regionWidth() const { return w > 0 ? w : (image ? image->width : 0); }
    int regionHeight() const { return h > 0 ? h : (image ? image->height : 0); }
    // Size in world units before the object's scale.
    Vec2 worldSize() const {
        return {regionWidth() / pixelsPerUnit, regionHeight() / pixelsPerUnit};
    }
    explicit operator bool() const { return image != nullptr; }
};

struct Bounds {
    Vec3 center;
    Vec3 size;
};

class SpriteRenderer final : public Component {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite s) : sprite(std::move(s)) {}
    ~SpriteRenderer() override;

    Sprite sprite;
    Color color = Color::White();
    int sortingOrder = 0;  // higher draws on top
    bool flipX = false, flipY = false;

    // World-space axis-aligned bounds of the sprite's quad as the object is posed now.
    Bounds bounds() const;

    // The sprite renderers that draw: enabled, on active objects, in the order they were
    // enabled (the renderer's tie-break within one sortingOrder).
    static const std::vector<SpriteRenderer*>& enabledRenderers();

  private:
    void OnEnable() override;
    void OnDisable() override;
    bool registered_ = false;
};

}  // namespace sv
