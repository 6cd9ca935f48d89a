#include "platform/io/prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/json.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

int ErrorLinesMentioning(const std::string& text) {
    int n = 0;
    for (const sv::LogEntry& e : sv::Log::Entries())
        if (e.text.find(text) != std::string::npos) ++n;
    return n;
}

// Files grow no larger than `bytes` while it lives: a write past that fails (EFBIG).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }

  private:
    rlimit old_{};
    void (*oldSignal_)(int);
};

class PrefsTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("sv_prefs_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.json";
        sv::Prefs::SetPath(file_.string());
        sv::Log::Clear();
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    // Forgets the memory copy, as a new launch would.
    void Relaunch() {
        sv::Prefs::Unload();
        sv::Prefs::SetPath(file_.string());
    }

    // The names beside the file (not the file itself), sorted; only those containing `part`.
    std::vector<std::string> Leftovers(const std::string& part = "") const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name != "prefs.json" && name.find(part) != std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_, file_;
};

TEST_F(PrefsTest, MissingFileReadsAsEmptyAndCreatesNothing) {
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 0);
    EXPECT_EQ(sv::Prefs::GetInt("myScore", 7), 7);
    EXPECT_FALSE(sv::Prefs::HasKey("myScore"));
    EXPECT_TRUE(sv::Prefs::All().empty());
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(Leftovers().empty()) << "not even a lock file";
    EXPECT_TRUE(sv::Log::Entries().empty());
}

TEST_F(PrefsTest, ValuesSurviveARelaunch) {
    sv::Prefs::SetInt("myScore", 120);
    sv::Prefs::SetInt("最高分", -5);
    sv::Prefs::SetInt("gone", 1);
    sv::Prefs::DeleteKey("gone");
    Relaunch();
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 120);
    EXPECT_EQ(sv::Prefs::GetInt("最高分"), -5);
    EXPECT_FALSE(sv::Prefs::HasKey("gone"));
    EXPECT_EQ(sv::Prefs::GetInt("never", 3), 3);
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp"));
}

TEST_F(PrefsTest, FileHoldsOneObjectOfKeyToInteger) {
    sv::Prefs::SetInt("myScore", 2147483647);
    sv::Prefs::SetInt("other", -2147483647 - 1);
    auto doc = nlohmann::json::parse(ReadBytes(file_));
    EXPECT_EQ(doc, nlohmann::json({{"myScore", 2147483647}, {"other", -2147483647 - 1}}));
}

TEST_F(PrefsTest, ExistingFileIsReadLazily) {
    WriteBytes(file_, R"({"myScore": 42, "b": 0})");
    Relaunch();
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 42);
    EXPECT_EQ(sv::Prefs::All().size(), 2u);
}

// A failed save must leave the old file whole: the new text goes to a temporary file first, so
// a write cut short by the file-size limit fails before the real file is touched. The change
// stays in memory and goes to disk with the next save that succeeds.
TEST_F(PrefsTest, FailedSaveLeavesTheOldFileIntactAndIsLogged) {
    sv::Prefs::SetInt("myScore", 10);
    const std::string before = ReadBytes(file_);
    sv::Log::Clear();
    {
        FileSizeLimit limit(8);
        sv::Prefs::SetInt("myScore", 99);  // must not throw
    }
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(ErrorLinesMentioning("prefs: cannot save " + file_.string() + " (write " +
                                   file_.string() + ".tmp-"),
              1);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"prefs.json.lock"});
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 99) << "the value stays in memory for this run";

    sv::Prefs::SetInt("other", 1);
    Relaunch();
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 99);
    EXPECT_EQ(sv::Prefs::GetInt("other"), 1);
}

TEST_F(PrefsTest, ReadOnlyFolderLeavesTheOldFileIntact) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    sv::Prefs::SetInt("myScore", 10);
    const std::string before = ReadBytes(file_);
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    sv::Log::Clear();
    sv::Prefs::SetInt("myScore", 99);
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(ErrorLinesMentioning("prefs: cannot save"), 1);
}

// The store is saved when a value changes, never on a write of the same value (no per-frame
// saves from code that stores the same best score again).
TEST_F(PrefsTest, UnchangedValuesAreNotSavedAgain) {
    sv::Prefs::SetInt("myScore", 10);
    fs::remove(dir_ / "prefs.json.lock");
    fs::create_directory(dir_ / "prefs.json.lock");  // any save attempt would now log an error
    sv::Log::Clear();
    sv::Prefs::SetInt("myScore", 10);
    sv::Prefs::DeleteKey("absent");
    EXPECT_TRUE(sv::Log::Entries().empty());
}

// A file that exists but cannot be read may hold a good best score: it is reported and never
// written over. Nothing that is not a regular file is read, so a FIFO does not block and a
// device is not read until memory runs out.
struct UnreadableCase {
    const char* name;
    std::function<std::string(const fs::path& dir)> make;  // returns the path to use
    const char* problem;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class PrefsUnreadableTest : public PrefsTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(PrefsUnreadableTest, IsReportedOnceAndNeverWrittenOver) {
    const std::string path = GetParam().make(dir_);
    sv::Prefs::SetPath(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    EXPECT_EQ(sv::Prefs::GetInt("myScore", 4), 4);
    ASSERT_EQ(sv::Log::Entries().size(), 1u);
    EXPECT_EQ(sv::Log::Entries()[0].text, "prefs: cannot read " + path + ": " + GetParam().problem +
                                              "; starting empty, changes will not be saved");
    sv::Prefs::SetInt("myScore", 8);
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 8);
    EXPECT_EQ(sv::Log::Entries().size(), 1u);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_TRUE(Leftovers("tmp").empty());
    EXPECT_FALSE(fs::exists(path + ".lock")) << "nothing is made beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Unreadable, PrefsUnreadableTest,
    testing::Values(UnreadableCase{"Folder",
                                   [](const fs::path& d) {
                                       fs::create_directory(d / "prefs.json");
                                       return (d / "prefs.json").string();
                                   },
                                   "a folder, not a file"},
                    UnreadableCase{"Fifo",
                                   [](const fs::path& d) {
                                       ::mkfifo((d / "prefs.json").c_str(), 0644);
                                       return (d / "prefs.json").string();
                                   },
                                   "not a regular file"},
                    UnreadableCase{"DevZero",
                                   [](const fs::path&) { return std::string("/dev/zero"); },
                                   "not a regular file"},
                    UnreadableCase{"TooLarge",
                                   [](const fs::path& d) {
                                       WriteBytes(d / "prefs.json", "{}");
                                       fs::resize_file(d / "prefs.json",
                                                       sv::kJsonMaxBytes + 1);  // sparse
                                       return (d / "prefs.json").string();
                                   },
                                   "16777217 bytes, more than the 16777216 allowed"}),
    testing::PrintToStringParamName());

struct DamagedCase {
    const char* name;
    std::string bytes;
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

class PrefsDamagedTest : public PrefsTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(PrefsDamagedTest, IsKeptAsideReportedOnceAndReadAsEmpty) {
    const std::string bytes = GetParam().bytes;
    WriteBytes(file_, bytes);
    Relaunch();

    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 0);
    EXPECT_TRUE(sv::Prefs::All().empty());

    ASSERT_EQ(sv::Log::Entries().size(), 1u);
    const std::string& line = sv::Log::Entries()[0].text;
    EXPECT_EQ(line.rfind("prefs: " + file_.string() + " is damaged (", 0), 0u) << line;
    EXPECT_NE(line.find("kept as " + file_.string() + ".bad"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(ReadBytes(dir_ / "prefs.json.bad"), bytes);
    EXPECT_FALSE(fs::exists(file_));

    // A new value makes a fresh file; the damaged bytes stay in the .bad copy.
    sv::Prefs::SetInt("myScore", 5);
    Relaunch();
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 5);
    EXPECT_EQ(ReadBytes(dir_ / "prefs.json.bad"), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PrefsDamagedTest,
    testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"Truncated", R"({"myScore": 1)"},
                    DamagedCase{"Garbage", "\x01\xff not json"}, DamagedCase{"Array", "[1, 2]"},
                    DamagedCase{"Number", "12"}, DamagedCase{"StringValue", R"({"myScore": "12"})"},
                    DamagedCase{"FloatValue", R"({"myScore": 1.5})"},
                    DamagedCase{"BoolValue", R"({"myScore": true})"},
                    DamagedCase{"NestedValue", R"({"myScore": {"a": 1}})"},
                    DamagedCase{"TooLarge", R"({"myScore": 2147483648})"},
                    DamagedCase{"TooSmall", R"({"myScore": -2147483649})"},
                    DamagedCase{"DuplicateKey", R"({"myScore":1000,"myScore":3})"},
                    DamagedCase{"TrailingBytes", R"({"myScore": 1000} x)"},
                    DamagedCase{"BytesAfterNul", std::string("{\"myScore\": 1}\0{}", 17)},
                    DamagedCase{"TooDeep", R"({"a": )" + std::string(300, '[')}),
    testing::PrintToStringParamName());

// Every damaged file is kept: a later one never replaces an earlier copy.
TEST_F(PrefsTest, DamagedCopiesAreNumberedAndNeverOverwritten) {
    const std::vector<std::string> damaged = {"[1]", "{", "{\"a\":1,\"a\":2}"};
    const std::vector<std::string> copies = {"prefs.json.bad", "prefs.json.bad.1",
                                             "prefs.json.bad.2"};
    for (size_t i = 0; i < damaged.size(); ++i) {
        WriteBytes(file_, damaged[i]);
        Relaunch();
        sv::Log::Clear();
        EXPECT_TRUE(sv::Prefs::All().empty());
        ASSERT_EQ(sv::Log::Entries().size(), 1u);
        EXPECT_NE(sv::Log::Entries()[0].text.find("kept as " + (dir_ / copies[i]).string() + ","),
                  std::string::npos)
            << sv::Log::Entries()[0].text;
    }
    EXPECT_EQ(Leftovers("bad"), copies);
    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(ReadBytes(dir_ / copies[i]), damaged[i]);
}

// A save reads the file again under the lock and applies only this instance's changes, so what
// another instance saved in the meantime is kept.
TEST_F(PrefsTest, ASaveKeepsWhatAnotherInstanceSavedMeanwhile) {
    sv::Prefs::SetInt("myScore", 10);
    WriteBytes(file_, R"({"myScore": 50, "theirs": 7})");  // another instance's save
    sv::Prefs::SetInt("mine", 1);
    auto doc = nlohmann::json::parse(ReadBytes(file_));
    EXPECT_EQ(doc, nlohmann::json({{"mine", 1}, {"myScore", 50}, {"theirs", 7}}));
    EXPECT_EQ(sv::Prefs::GetInt("theirs"), 7);

    WriteBytes(file_, R"({"mine": 1, "theirs": 8})");
    sv::Prefs::DeleteKey("mine");
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file_)), nlohmann::json({{"theirs", 8}}));
}

// Each save writes its own temporary file (O_EXCL), so one left by an instance killed during its
// save is in nobody's way; the next save, holding the lock, removes it.
TEST_F(PrefsTest, TemporariesOfAKilledSaveAreRemovedByTheNext) {
    WriteBytes(dir_ / "prefs.json.tmp-1-0", "{\"myScore\": ");
    WriteBytes(dir_ / "prefs.json.tmp-99999-3", "");
    WriteBytes(dir_ / "other.json.tmp-1-0", "kept");
    sv::Prefs::SetInt("myScore", 3);
    EXPECT_TRUE(Leftovers("prefs.json.tmp").empty());
    EXPECT_EQ(ReadBytes(dir_ / "other.json.tmp-1-0"), "kept");
}

// A save waits a little for another instance's; one that never ends costs this save only.
TEST_F(PrefsTest, ALockHeldElsewhereFailsTheSaveButKeepsTheChange) {
    sv::Prefs::SetInt("myScore", 1);
    const int held = ::open((dir_ / "prefs.json.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    sv::Log::Clear();
    sv::Prefs::SetInt("myScore", 2);
    ::close(held);
    ASSERT_EQ(sv::Log::Entries().size(), 1u);
    EXPECT_EQ(sv::Log::Entries()[0].text, "prefs: cannot save " + file_.string() +
                                              " (lock): lock " + file_.string() +
                                              ".lock: held by another process");
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file_))["myScore"], 1);

    sv::Prefs::SetInt("other", 5);
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file_)),
              nlohmann::json({{"myScore", 2}, {"other", 5}}));
}

// Two instances saving one file at once: after each of its saves, an instance finds the file
// whole, holding its own newest value and the other's values in the order they were saved.
TEST_F(PrefsTest, TwoProcessesSavingInALoopNeverDamageOrLoseAValue) {
    constexpr int kSaves = 200;
    auto run = [&](const std::string& mine, const std::string& theirs) {
        sv::Prefs::SetPath(file_.string());
        int seen = 0;
        for (int i = 1; i <= kSaves; ++i) {
            sv::Prefs::SetInt(mine, i);
            nlohmann::json doc;
            try {
                doc = nlohmann::json::parse(ReadBytes(file_));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s save %d: file damaged: %s\n", mine.c_str(), i, e.what());
                return 1;
            }
            const int other = doc.value(theirs, 0);
            if (doc.value(mine, 0) != i || other < seen || doc.size() > 2) {
                std::fprintf(stderr, "%s save %d: file holds %s\n", mine.c_str(), i,
                             doc.dump().c_str());
                return 1;
            }
            seen = other;
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (const auto& [mine, theirs] : {std::pair{"a", "b"}, std::pair{"b", "a"}}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            sv::Log::SetStderr(false);
            ::_exit(run(mine, theirs));
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file_)),
              nlohmann::json({{"a", kSaves}, {"b", kSaves}}));
    EXPECT_TRUE(Leftovers("bad").empty());
    EXPECT_TRUE(Leftovers("tmp").empty());
}

TEST_F(PrefsTest, SetPathSwitchesFiles) {
    sv::Prefs::SetInt("myScore", 1);
    const fs::path other = dir_ / "other.json";
    sv::Prefs::SetPath(other.string());
    EXPECT_EQ(sv::Prefs::path(), other.string());
    EXPECT_FALSE(sv::Prefs::HasKey("myScore"));
    sv::Prefs::SetInt("myScore", 2);
    sv::Prefs::SetPath(file_.string());
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 1);
}

}  // namespace
