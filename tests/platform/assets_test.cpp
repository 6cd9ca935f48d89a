/*
 * Writes real files into a temporary folder, points sv::Assets at it and checks what its text
 * requests report. FetchText returns a request that a background worker fills; a test then either
 * settles the frame or calls Wait before reading error and text. Derived fixtures add unreadable
 * files or a gate that holds the worker back. The last tests leave fetching aside and check how
 * the asset folder itself is resolved. The folder setting and the read gate are shared by the
 * process, so the fixtures that set them also undo them.
 */
#include "platform/io/assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "platform/core/async.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder and makes it the asset folder for the test's duration.
class AssetsTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sv_assets_" + std::to_string(::getpid()));
        // Tests in one process share this path, so anything left by a run that ended early is
        // removed first.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "AdIDText");
        sv::Assets::SetFolder(dir_.string());
    }
    void TearDown() override {
        sv::Assets::SetFolder("");
        fs::remove_all(dir_);
    }
    // Binary mode keeps line endings as given, and the stream closes before the function returns,
    // so a fetch sees the full content. The parent folder must already exist, because ofstream
    // does not create it.
    void Write(const std::string& rel, const std::string& bytes) {
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }
    // As the frame loop does at the start of the next frame in a deterministic run.
    static void NextFrame() { sv::AsyncWork::SettleForFrame(); }

    fs::path dir_;
};

TEST_F(AssetsTest, PresentFileGivesItsExactBytes) {
    // Mixes what a text conversion would damage: multi-byte UTF-8, a \r\n beside a lone \n, a tab
    // and spaces inside quotes.
    const std::string bytes =
        "{\"DeviceID\": \"测试设备\",\r\n \"Banner\": [[\"b1\", \" id \"]]}\n\t\xe2\x9c\x93";
    Write("AdIDText/AndroidAdID.json", bytes);
    // The same file is asked for by a path relative to the asset folder and by its absolute path;
    // both must work.
    for (const std::string& path : {std::string("AdIDText/AndroidAdID.json"),
                                    sv::Assets::folder() + "/AdIDText/AndroidAdID.json"}) {
        auto req = sv::Assets::FetchText(path);
        NextFrame();
        ASSERT_TRUE(req->isDone()) << path;
        EXPECT_EQ(req->error(), "") << path;
        EXPECT_EQ(req->text(), bytes) << path;
    }
}

// Text is empty after a failure too, so only the empty error tells this success from one.
TEST_F(AssetsTest, EmptyFileIsASuccessWithNoText) {
    Write("empty.json", "");
    auto req = sv::Assets::FetchText("empty.json");
    req->Wait();
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->text(), "");
}

// A path under the test folder and the reason expected after the colon in its error.
struct FailCase {
    const char* name;
    const char* rel;
    const char* reason;
    // googletest finds this by argument lookup, and PrintToStringParamName builds the test name
    // from it. Names must therefore be unique and made of letters, digits or underscores.
    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

// Besides the folder's own files, the set-up leaves two things no fetch may read: a FIFO
// (opening one blocks until a writer comes) and a sparse file just over the size limit.
class AssetsFailTest : public AssetsTest, public testing::WithParamInterface<FailCase> {
  protected:
    void SetUp() override {
        // The base set-up comes first because it creates the folder the next lines write into.
        AssetsTest::SetUp();
        ASSERT_EQ(::mkfifo((dir_ / "pipe.json").c_str(), 0600), 0);
        Write("huge.json", "");
        fs::resize_file(dir_ / "huge.json", sv::Assets::kMaxFetchBytes + 1);
    }
};

TEST_P(AssetsFailTest, GivesAOneLineErrorAndNoText) {
    auto req = sv::Assets::FetchText(GetParam().rel);
    NextFrame();
    ASSERT_TRUE(req->isDone());
    // Compares the whole message, with the full path even though the request was given a relative
    // one.
    EXPECT_EQ(req->error(),
              "cannot read " + (dir_ / GetParam().rel).string() + ": " + GetParam().reason);
    EXPECT_EQ(req->text(), "");
}

// The Oversized row spells out the limit, 8388608 bytes or 8 MiB, and the file one byte above it,
// so changing kMaxFetchBytes means changing this text.
INSTANTIATE_TEST_SUITE_P(
    Failures, AssetsFailTest,
    testing::Values(FailCase{"Missing", "AdIDText/AndroidAdID.json", "No such file or directory"},
                    FailCase{"MissingFolder", "NoSuchDir/x.json", "No such file or directory"},
                    FailCase{"Directory", "AdIDText", "Is a directory"},
                    FailCase{"Fifo", "pipe.json", "not a regular file"},
                    FailCase{"Oversized", "huge.json",
                             "too large (8388609 bytes; the limit is 8388608)"}),
    testing::PrintToStringParamName());

// The limit is inclusive: 8388608 bytes are read, while the Oversized case shows one more being
// refused.
TEST_F(AssetsTest, AFileOfExactlyTheLimitIsRead) {
    Write("full.json", std::string(sv::Assets::kMaxFetchBytes, 'x'));
    auto req = sv::Assets::FetchText("full.json");
    req->Wait();
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->text().size(), sv::Assets::kMaxFetchBytes);
}

// The read gate keeps the worker from reading until the test opens it, so the request is
// observed truly in flight, without relying on timing.
class AssetsInFlightTest : public AssetsTest {
  protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // The callable owns a shared future, which can be copied and waited on repeatedly.
        // get_future may be called only once per promise, so it is taken here and not inside the
        // callable.
        sv::Assets::SetReadGateForTests([opened = opened_.get_future().share()] { opened.wait(); });
    }
    void TearDown() override {
        // Opening comes first, so that a test that stopped early does not leave a worker waiting
        // at the gate while the rest is taken down.
        Open();
        sv::Assets::SetReadGateForTests(nullptr);
        AssetsTest::TearDown();
    }
    void Open() {
        // Setting a promise twice throws, and Open runs again in TearDown after a test has called
        // it, hence the flag.
        if (!open_) opened_.set_value();
        open_ = true;
    }
    std::promise<void> opened_;
    bool open_ = false;
};

TEST_F(AssetsInFlightTest, PollingWhileTheWorkerReadsShowsNothingYet) {
    Write("slow.json", "半个");
    auto req = sv::Assets::FetchText("slow.json");
    // The gate is still closed, so this cannot pass or fail by timing. Text and error are both
    // empty here, as for an empty file, and only isDone tells the two apart.
    EXPECT_FALSE(req->isDone());
    EXPECT_EQ(req->text(), "");
    EXPECT_EQ(req->error(), "");
    // The gate must open before NextFrame, which waits for the job to finish.
    Open();
    NextFrame();
    ASSERT_TRUE(req->isDone());
    EXPECT_EQ(req->text(), "半个");
}

TEST_F(AssetsInFlightTest, DroppingTheRequestBeforeItEndsIsSafe) {
    Write("slow.json", "late bytes nobody reads");
    // Drops the caller's only handle while the worker is held at the gate, so the read ends with
    // nobody waiting for it.
    sv::Assets::FetchText("slow.json").reset();
    Open();
    NextFrame();
    // A later fetch still works and sweeps the finished orphan.
    Write("after.txt", "ok");
    auto req = sv::Assets::FetchText("after.txt");
    req->Wait();
    EXPECT_EQ(req->text(), "ok");
}

// A relative folder is resolved against the current directory when set, and the final slash goes,
// so joined paths have no double slash.
TEST(AssetsFolder, RelativeFolderIsMadeAbsoluteWithoutTrailingSlash) {
    sv::Assets::SetFolder("some/where/");
    EXPECT_EQ(sv::Assets::folder(), (fs::current_path() / "some/where").string());
    EXPECT_EQ(sv::Assets::Path("AdIDText/x.json"),
              (fs::current_path() / "some/where/AdIDText/x.json").string());
    sv::Assets::SetFolder("");
    // Only the last part is compared, because the parent depends on where the tests run.
    const fs::path def = sv::Assets::folder();
    EXPECT_TRUE(def.is_absolute()) << def;
    EXPECT_EQ(def.filename(), "assets");
}

// Where an executable finds its assets: beside it in a build folder, under ../share/skyvolley
// once installed; beside it wins, and a machine with neither names the first place looked.
struct LayoutCase {
    const char* name;
    std::vector<const char*> folders;  // made under the root; the executable is in root/bin
    const char* found;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class AssetsLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(AssetsLayoutTest, FindsTheFolderBesideOrInstalled) {
    // The case name joins the process id, so layouts do not see each other's folders.
    const fs::path root =
        fs::temp_directory_path() / ("sv_layout_" + std::to_string(::getpid()) + GetParam().name);
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    for (const char* f : GetParam().folders)
        fs::create_directories(root / f);
    // The executable's folder is passed with a trailing slash, and the installed result must come
    // back as root/share/skyvolley, with no "bin/.." left in it.
    EXPECT_EQ(sv::Assets::FolderBeside((root / "bin").string() + "/"),
              (root / GetParam().found).string());
    fs::remove_all(root);
}

// The last row creates neither folder and still expects bin/assets, so a returned path need not
// exist.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AssetsLayoutTest,
    testing::Values(LayoutCase{"BuildFolder", {"bin/assets"}, "bin/assets"},
                    LayoutCase{"Installed", {"share/skyvolley"}, "share/skyvolley"},
                    LayoutCase{"BothBesideWins", {"bin/assets", "share/skyvolley"}, "bin/assets"},
                    LayoutCase{"NeitherNamesBeside", {}, "bin/assets"}),
    testing::PrintToStringParamName());

}  // namespace
