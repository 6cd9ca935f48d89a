#pragma once
// Where the asset step's files are read from, for the sprites and for the sounds alike: empty,
// the game paints and synthesises its own; a folder that is not there (a build without the
// asset step, an odd install) is reported once, not once per file. Any thread may ask.

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/log.h"

namespace sv::art {

class BakedFolder {
  public:
    // `missing` is the warning's start, before the folder's name; `instead` what happens then.
    BakedFolder(const char* missing, const char* instead) : missing_(missing), instead_(instead) {}

    void Use(std::string folder) {
        std::lock_guard lock(mutex_);
        folder_ = std::move(folder);
        reported_ = false;
    }
    std::string folder() const {
        std::lock_guard lock(mutex_);
        return folder_;
    }
    // The folder to read from, or empty.
    std::string ToRead() {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) return {};
        std::error_code ec;
        if (std::filesystem::is_directory(folder_, ec)) return folder_;
        if (!reported_) Log::Warning(missing_ + folder_ + "; " + instead_);
        reported_ = true;
        return {};
    }

  private:
    mutable std::mutex mutex_;
    std::string folder_;
    bool reported_ = false;
    const std::string missing_, instead_;
};

}  // namespace sv::art
