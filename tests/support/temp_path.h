#pragma once
// A file name of this test process's own in the test temp folder: ctest runs the cases of one
// suite as separate processes side by side, so a fixed name would be shared between them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace sv::test {

inline std::string TempPath(std::string_view name) {
    return ::testing::TempDir() + "sv" + std::to_string(::getpid()) + "_" + std::string(name);
}

// A folder of the running test case's own, made empty for it and removed with it.
class TempFolder {
  public:
    TempFolder() : dir_(TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    std::string Path(std::string_view name) const { return (dir_ / name).string(); }

  private:
    std::filesystem::path dir_;
};

}  // namespace sv::test
