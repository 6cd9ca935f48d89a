#include "content/art/baked.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/core/log.h"
#include "platform/io/image_file.h"

namespace sv::art {
namespace {

struct BakedState {
    std::mutex mutex;
    std::string folder;
    bool reportedMissingFolder = false;
};

BakedState& State() {
    static BakedState s;
    return s;
}

// The folder to read from, or empty. A folder that is not there (a build without the asset
// step, an odd install) is reported once, not once per sprite.
std::string FolderToRead() {
    BakedState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.folder.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_directory(s.folder, ec)) {
        if (!s.reportedMissingFolder) {
            s.reportedMissingFolder = true;
            Log::Warning("art: no baked sprites in " + s.folder + "; painting them");
        }
        return {};
    }
    return s.folder;
}

bool ReadSprite(const std::string& path, Vec2 pivot, Sprite& out) {
    auto image = std::make_shared<Bitmap>();
    std::string error;
    if (!LoadImageFile(path, *image, error)) {
        Log::Warning("art: cannot read baked sprite " + error + "; painting it");
        return false;
    }
    out = Sprite{};
    out.image = std::move(image);
    out.pivot = pivot;
    return true;
}

}  // namespace

void UseBakedSprites(const std::string& folder) {
    BakedState& s = State();
    std::lock_guard lock(s.mutex);
    s.folder = folder;
    s.reportedMissingFolder = false;
}

const std::string& bakedSpritesFolder() {
    return State().folder;
}

std::string BakedSpriteFile(const std::string& key, int frame) {
    return frame < 0 ? key + ".png" : key + "-" + std::to_string(frame) + ".png";
}

namespace detail {

bool LoadBaked(const std::string& key, Vec2 pivot, Sprite& out) {
    const std::string folder = FolderToRead();
    return !folder.empty() && ReadSprite(folder + "/" + BakedSpriteFile(key), pivot, out);
}

bool LoadBakedFrames(const std::string& key, int count, std::vector<Sprite>& out) {
    const std::string folder = FolderToRead();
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
