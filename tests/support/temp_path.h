#pragma once
// A file name of this test process's own in the test temp folder: ctest runs the cases of one
// suite as separate processes side by side, so a fixed name would be shared between them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace sv::test {

inline std::string TempPath(std::string_view name) {
    return ::testing::TempDir() + "sv" + std::to_string(::getpid()) + "_" + std::string(name);
}

}  // namespace sv::test
