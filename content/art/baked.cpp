#include "content/art/baked.h"

#include <memory>

#include "content/art/baked_folder.h"
#include "platform/core/log.h"
#include "platform/io/image_file.h"

namespace sv::art {
namespace {

BakedFolder& Folder() {
    static BakedFolder folder("art: no baked sprites in ", "painting them");
    return folder;
}

bool ReadSprite(const std::string& path, Vec2 pivot, Sprite& out, Pixels pixels = Pixels::Held,
                std::function<Sprite()> paint = nullptr) {
    auto image = std::make_shared<Bitmap>();
    std::string error;
    const bool read = pixels == Pixels::Held
                          ? LoadImageFile(path, *image, error)
                          : ReadImageSize(path, image->width, image->height, error);
    if (!read) {
        Log::Warning("art: cannot read baked sprite " + error + "; painting it");
        return false;
    }
    if (pixels == Pixels::OnDemand) {
        image->source = [path, paint = std::move(paint), logged = false](Bitmap& into) mutable {
            std::string why;
            if (LoadImageFile(path, into, why)) return true;
            if (!logged) Log::Warning("art: cannot read baked sprite " + why + "; painting it");
            logged = true;
            const Sprite painted = paint ? paint() : Sprite{};
            if (!painted.image) return false;
            into = *painted.image;
            return true;
        };
        // Rows that do not all come leave the renderer to read the image whole, through
        // `source`, which says why.
        image->rows = [path](const Bitmap::RowSink& row) {
            std::string why;
            return ReadImageRows(path, row, why);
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

bool LoadBakedFrames(const std::string& key, int count, std::vector<Sprite>& out) {
    const std::string folder = Folder().ToRead();
    if (folder.empty()) return false;
    std::vector<Sprite> frames(count);
    for (int i = 0; i < count; ++i)
        if (!ReadSprite(folder + "/" + BakedSpriteFile(key, i), {0.5f, 0.5f}, frames[i]))
            return false;
    out = std::move(frames);
    return true;
}

}  // namespace detail

}  // namespace sv::art
