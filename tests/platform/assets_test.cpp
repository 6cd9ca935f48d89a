#include "platform/io/assets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/async.h"

namespace fs = std::filesystem;

namespace {

class AssetsTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sv_assets_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "AdIDText");
        sv::Assets::SetFolder(dir_.string());
    }
    void TearDown() override {
        sv::Assets::SetFolder("");
        fs::remove_all(dir_);
    }
    void Write(const std::string& rel, const std::string& bytes) {
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    // As the frame loop does at the start of the next frame in a deterministic run.
    static void NextFrame() { sv::AsyncWork::SettleForFrame(); }

    fs::path dir_;
};

TEST_F(AssetsTest, PresentFileGivesItsExactBytes) {
    const std::string bytes =
        "{\"DeviceID\": \"测试设备\",\r\n \"Banner\": [[\"b1\", \" id \"]]}\n\t\xe2\x9c\x93";
    Write("AdIDText/AndroidAdID.json", bytes);
    for (const std::string& path : {std::string("AdIDText/AndroidAdID.json"),
                                    sv::Assets::folder() + "/AdIDText/AndroidAdID.json"}) {
        auto req = sv::Assets::FetchText(path);
        NextFrame();
        ASSERT_TRUE(req->isDone()) << path;
        EXPECT_EQ(req->error(), "") << path;
        EXPECT_EQ(req->text(), bytes) << path;
    }
}

TEST_F(AssetsTest, EmptyFileIsASuccessWithNoText) {
    Write("empty.json", "");
    auto req = sv::Assets::FetchText("empty.json");
    req->Wait();
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->text(), "");
}

struct FailCase {
    const char* name;
    const char* rel;
    const char* reason;
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class AssetsFailTest : public AssetsTest, public testing::WithParamInterface<FailCase> {};

TEST_P(AssetsFailTest, GivesAOneLineErrorAndNoText) {
    auto req = sv::Assets::FetchText(GetParam().rel);
    NextFrame();
    ASSERT_TRUE(req->isDone());
    EXPECT_EQ(req->error(),
              "cannot read " + (dir_ / GetParam().rel).string() + ": " + GetParam().reason);
    EXPECT_EQ(req->text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AssetsFailTest,
    testing::Values(FailCase{"Missing", "AdIDText/AndroidAdID.json", "No such file or directory"},
                    FailCase{"MissingFolder", "NoSuchDir/x.json", "No such file or directory"},
                    FailCase{"Directory", "AdIDText", "Is a directory"}),
    testing::PrintToStringParamName());

// A FIFO keeps the worker blocked inside its read until the test writes, so the request is
// observed truly in flight, without relying on timing.
class AssetsInFlightTest : public AssetsTest {
  protected:
    void SetUp() override {
        AssetsTest::SetUp();
        fifo_ = dir_ / "slow.json";
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    }
    void Feed(const std::string& bytes) {
        int fd = ::open(fifo_.c_str(), O_WRONLY);  // waits for the worker to open its end
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    fs::path fifo_;
};

TEST_F(AssetsInFlightTest, PollingWhileTheWorkerReadsShowsNothingYet) {
    auto req = sv::Assets::FetchText("slow.json");
    EXPECT_FALSE(req->isDone());
    EXPECT_EQ(req->text(), "");
    EXPECT_EQ(req->error(), "");
    Feed("半个");
    NextFrame();
    ASSERT_TRUE(req->isDone());
    EXPECT_EQ(req->text(), "半个");
}

TEST_F(AssetsInFlightTest, DroppingTheRequestBeforeItEndsIsSafe) {
    sv::Assets::FetchText("slow.json").reset();
    Feed("late bytes nobody reads");
    NextFrame();
    // A later fetch still works and sweeps the finished orphan.
    Write("after.txt", "ok");
    auto req = sv::Assets::FetchText("after.txt");
    req->Wait();
    EXPECT_EQ(req->text(), "ok");
}

TEST(AssetsFolder, RelativeFolderIsMadeAbsoluteWithoutTrailingSlash) {
    sv::Assets::SetFolder("some/where/");
    EXPECT_EQ(sv::Assets::folder(), (fs::current_path() / "some/where").string());
    sv::Assets::SetFolder("");
    const fs::path def = sv::Assets::folder();
    EXPECT_TRUE(def.is_absolute()) << def;
    EXPECT_EQ(def.filename(), "assets");
}

}  // namespace
