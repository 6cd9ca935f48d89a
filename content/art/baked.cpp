#include "content/art/baked.h"

#include <cstdint>
#include <memory>
#include <mutex>

#include "content/art/baked_folder.h"
#include "platform/core/log.h"
#include "platform/io/image_file.h"
#include "platform/render/renderer.h"

namespace sv::art {
namespace {

BakedFolder& Folder() {
    static BakedFolder folder("art: no baked sprites in ", "painting them");
    return folder;
}

// The largest image each use takes: above what the build bakes (sprites of at most 320 px a
// side, background pieces of 720 x 1895), below what would cost the game memory or time it
// does not have (a sprite is held in memory; a background is posed from its file at every
// window size, and one wider than the view is a copy larger than the window).
constexpr ImageLimits kSpriteLimits{1024, 1024, "a sprite"};
constexpr ImageLimits kPictureLimits{1024, 2048, "a background"};

// A sprite read on demand: from its file until its pixels once fail to read, then from the
// painting made that one time and kept (the renderer asks again at every window size, and
// painting a background takes far longer than a frame).
struct OnDemand {
    std::mutex mutex;
    std::string path;
    const ImageLimits* limits = nullptr;
    std::function<Sprite()> paint;
    int width = 0, height = 0;  // as the file's header gave them
    bool failed = false;
    Bitmap painted;  // at that size; empty when there is nothing to paint

    void Fail(const std::string& why) {
        failed = true;
        Log::Warning("art: cannot read baked sprite " + why + "; painting it");
        const Sprite made = paint ? paint() : Sprite{};
        paint = nullptr;
        Bitmap scratch;
        if (const Bitmap* b = made.image ? made.image->Read(scratch) : nullptr)
            painted = Fit(*b, width, height);
    }
    // The painting at the size the sprite was handed out with, stretched if it differs.
    static Bitmap Fit(const Bitmap& b, int w, int h) {
        if (b.width == w && b.height == h) return b;
        Bitmap out(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.at(x, y) = b.at(static_cast<int>(int64_t{x} * b.width / w),
                                    static_cast<int>(int64_t{y} * b.height / h));
        return out;
    }
};

bool ReadSprite(const std::string& path, Vec2 pivot, Sprite& out, Pixels pixels = Pixels::OnDemand,
                std::function<Sprite()> paint = nullptr) {
    auto image = std::make_shared<Bitmap>();
    const ImageLimits& limits = pixels == Pixels::Picture ? kPictureLimits : kSpriteLimits;
    std::string error;
    const bool read = pixels == Pixels::Held
                          ? LoadImageFile(path, *image, error, limits)
                          : CheckImageFile(path, image->width, image->height, error, limits);
    if (!read) {
        Log::Warning("art: cannot read baked sprite " + error + "; painting it");
        return false;
    }
    if (pixels != Pixels::Held) {
        image->file = path;
        if (pixels == Pixels::Picture) Renderer::DecodeAhead(*image);
        auto state = std::make_shared<OnDemand>();
        state->path = path;
        state->limits = &limits;
        state->paint = std::move(paint);
        state->width = image->width;
        state->height = image->height;
        image->source = [state](Bitmap& into) {
            std::lock_guard lock(state->mutex);
            if (!state->failed) {
                std::string why;
                if (LoadImageFile(state->path, into, why, *state->limits)) return true;
                state->Fail(why);
            }
            if (!state->painted.complete()) return false;
            into = state->painted;
            return true;
        };
        // Rows that do not all come leave the renderer to read the image whole, through
        // `source`, which says why; once that has failed, the rows are not read again.
        image->rows = [state](const Bitmap::RowSink& row) {
            {
                std::lock_guard lock(state->mutex);
                if (state->failed) return false;
            }
            std::string why;
            return ReadImageRows(state->path, row, why, *state->limits);
        };
        // A band read that fails leaves the renderer to read the image through `source` too.
        image->bands = [state]() -> std::unique_ptr<Bitmap::BandRead> {
            {
                std::lock_guard lock(state->mutex);
                if (state->failed) return nullptr;
            }
            return std::make_unique<ImageBandReader>(state->path, *state->limits);
        };
    }
    out = Sprite{};
    out.image = std::move(image);
    out.pivot = pivot;
    return true;
}

}  // namespace

void UseBakedSprites(const std::string& folder) {
    Folder().Use(folder);
}

std::string BakedSpriteFile(const std::string& key, int frame) {
    return frame < 0 ? key + ".png" : key + "-" + std::to_string(frame) + ".png";
}

namespace detail {

bool LoadBaked(const std::string& key, Vec2 pivot, Sprite& out, Pixels pixels,
               std::function<Sprite()> paint) {
    const std::string folder = Folder().ToRead();
    return !folder.empty() &&
           ReadSprite(folder + "/" + BakedSpriteFile(key), pivot, out, pixels, std::move(paint));
}

bool LoadBakedFrames(const std::string& key, int count, std::vector<Sprite>& out,
                     std::function<std::vector<Sprite>()> paint) {
    const std::string folder = Folder().ToRead();
    if (folder.empty()) return false;
    std::vector<Sprite> frames(count);
    for (int i = 0; i < count; ++i) {
        std::function<Sprite()> paintOne;
        if (paint)
            paintOne = [paint, i] {
                const std::vector<Sprite> all = paint();
                return i < static_cast<int>(all.size()) ? all[i] : Sprite{};
            };
        if (!ReadSprite(folder + "/" + BakedSpriteFile(key, i), {0.5f, 0.5f}, frames[i],
                        Pixels::OnDemand, std::move(paintOne)))
            return false;
    }
    out = std::move(frames);
    return true;
}

}  // namespace detail

}  // namespace sv::art
