#include "platform/core/shared_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using sv::SharedLibrary;

using Cosine = double (*)(double);

TEST(SharedLibraryTest, AMissingLibraryIsNamedAndHasNoSymbols) {
    SharedLibrary library("libsv-no-such-library.so.0");
    library.Preload();
    std::string error;
    EXPECT_FALSE(library.Load(error));
    EXPECT_NE(error.find("libsv-no-such-library.so.0"), std::string::npos) << error;
    EXPECT_EQ(library.Symbol("cos"), nullptr);
    std::string again;
    EXPECT_FALSE(library.Load(again)) << "a failed load stays failed";
    EXPECT_EQ(again, error);
}

// A preload and loads from several threads at once meet one loaded library.
TEST(SharedLibraryTest, PreloadAndConcurrentLoadsShareOneLibrary) {
    SharedLibrary library("libm.so.6");
    library.Preload();
    library.Preload();  // once loading, a second preload does nothing
    std::vector<std::thread> users;
    std::vector<int> loaded(4, 0);
    for (size_t i = 0; i < loaded.size(); ++i)
        users.emplace_back([&, i] {
            std::string error;
            loaded[i] = library.Load(error) ? 1 : 0;
        });
    for (std::thread& t : users)
        t.join();
    EXPECT_EQ(loaded, std::vector<int>(4, 1));
    auto cosine = reinterpret_cast<Cosine>(library.Symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.Symbol("sv_no_such_symbol"), nullptr);
}

TEST(SharedLibraryTest, EndingWhileAPreloadRunsWaitsForIt) {
    for (const char* name : {"libm.so.6", "libsv-no-such-library.so.0"}) {
        SharedLibrary library(name);
        library.Preload();
    }  // no thread is left running: a joinable one would end the process here
    SUCCEED();
}

}  // namespace
