#include "platform/io/prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/json.h"
#include "support/json_oracle.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The file's members, read by another reader than the engine's.
using Members = std::map<std::string, long long>;
Members Stored(const fs::path& p) {
    Members members;
    std::string error;
    EXPECT_TRUE(sv::test::ReadIntObject(ReadBytes(p), members, error)) << error;
    return members;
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
    EXPECT_EQ(Stored(file_), (Members{{"myScore", 2147483647}, {"other", -2147483647 - 1}}));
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

// A set of keys that belong together is saved in one go: a failed save leaves the file with
// none of them, the next one writes them all, and a deletion in the set goes with it.
TEST_F(PrefsTest, ApplySavesASetOfChangesInOneSave) {
    sv::Prefs::SetInt("myScore", 10);
    sv::Prefs::SetInt("row.old", 1);
    const std::string before = ReadBytes(file_);
    const std::map<std::string, std::optional<int>> set = {
        {"row.a", 1}, {"row.b", 2}, {"row.old", std::nullopt}, {"myScore", 10}};
    {
        FileSizeLimit limit(8);
        sv::Prefs::Apply(set);
    }
    EXPECT_EQ(ReadBytes(file_), before) << "none of the set reached the file";
    EXPECT_EQ(sv::Prefs::GetInt("row.b"), 2) << "the game reads its own changes";
    EXPECT_EQ(sv::Prefs::Pending().size(), 3u);

    sv::Prefs::RetryNow();
    Relaunch();
    EXPECT_EQ(sv::Prefs::All(),
              (std::map<std::string, int>{{"myScore", 10}, {"row.a", 1}, {"row.b", 2}}));

    // A set that changes nothing makes no save.
    fs::remove(dir_ / "prefs.json.lock");
    fs::create_directory(dir_ / "prefs.json.lock");
    sv::Log::Clear();
    sv::Prefs::Apply({{"row.a", 1}, {"absent", std::nullopt}});
    EXPECT_TRUE(sv::Log::Entries().empty());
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
    EXPECT_EQ(Stored(file_), (Members{{"mine", 1}, {"myScore", 50}, {"theirs", 7}}));
    EXPECT_EQ(sv::Prefs::GetInt("theirs"), 7);

    WriteBytes(file_, R"({"mine": 1, "theirs": 8})");
    sv::Prefs::DeleteKey("mine");
    EXPECT_EQ(Stored(file_), (Members{{"theirs", 8}}));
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

// A save never waits for another instance's: the change is kept and saved by the next save.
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
                                              ".lock: held by another process; will try again");
    EXPECT_EQ(Stored(file_)["myScore"], 1);

    sv::Prefs::SetInt("other", 5);
    EXPECT_EQ(Stored(file_), (Members{{"myScore", 2}, {"other", 5}}));
}

// Two instances saving one file at once: after each of its saves, an instance finds the file
// whole, holding its own newest value and the other's values in the order they were saved.
TEST_F(PrefsTest, TwoProcessesSavingInALoopNeverDamageOrLoseAValue) {
    constexpr int kSaves = 200;
    auto run = [&](const std::string& mine, const std::string& theirs) {
        sv::Prefs::SetPath(file_.string());
        long long seen = 0;
        for (int i = 1; i <= kSaves; ++i) {
            sv::Prefs::SetInt(mine, i);
            // A save meeting the other's lock is pending; the exit's flush waits for it.
            if (!sv::Prefs::Flush(std::chrono::seconds(10))) {
                std::fprintf(stderr, "%s save %d: still pending\n", mine.c_str(), i);
                return 1;
            }
            const std::string text = ReadBytes(file_);
            Members doc;
            std::string error;
            if (!sv::test::ReadIntObject(text, doc, error)) {
                std::fprintf(stderr, "%s save %d: file damaged: %s\n", mine.c_str(), i,
                             error.c_str());
                return 1;
            }
            const auto value = [&doc](const std::string& key) {
                const auto it = doc.find(key);
                return it == doc.end() ? 0LL : it->second;
            };
            const long long other = value(theirs);
            if (value(mine) != i || other < seen || doc.size() > 2) {
                std::fprintf(stderr, "%s save %d: file holds %s\n", mine.c_str(), i, text.c_str());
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
    EXPECT_EQ(Stored(file_), (Members{{"a", kSaves}, {"b", kSaves}}));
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

// --- faults: a held lock, failing system calls ---

// Holds "<file>.lock" from a child process until Release() or, with `forMs`, for that long.
class LockHolder {
  public:
    explicit LockHolder(const fs::path& lock, int forMs = -1) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            if (forMs >= 0)
                ::usleep(static_cast<useconds_t>(forMs) * 1000);
            else
                while (::read(release[0], &c, 1) > 0) {
                }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char c = 0;
        held_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    bool held() const { return held_; }
    void Release() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

// Injected failures: a call of the kind set fails with `err` while `failing` holds (or until
// `until`, when set); every call is counted.
struct Fault {
    static inline int err = 0;
    static inline bool failing = false;
    static inline std::chrono::steady_clock::time_point until{};
    static inline int calls = 0;
    static bool Fails() {
        ++calls;
        if (until != std::chrono::steady_clock::time_point{})
            return std::chrono::steady_clock::now() < until;
        return failing;
    }
    static void Reset() {
        err = 0;
        failing = false;
        until = {};
        calls = 0;
    }
};

ssize_t FailingWrite(int fd, const void* data, size_t size) {
    if (Fault::Fails()) return errno = Fault::err, -1;
    return ::write(fd, data, size);
}
int FailingFsync(int fd) {
    if (Fault::Fails()) return errno = Fault::err, -1;
    return ::fsync(fd);
}
int FailingRename(const char* from, const char* to) {
    if (Fault::Fails()) return errno = Fault::err, -1;
    return std::rename(from, to);
}
int FailingLink(const char* from, const char* to) {
    if (Fault::Fails()) return errno = Fault::err, -1;
    return ::link(from, to);
}

class PrefsFaultTest : public PrefsTest {
  protected:
    void TearDown() override {
        sv::detail::PrefsCalls() = sv::detail::RealPrefsCalls();
        Fault::Reset();
        sv::Prefs::SetDurableHook({});
        PrefsTest::TearDown();
    }
    long long StoredScore() const { return Stored(file_)["myScore"]; }
    // Runs `frames` frames' worth of the store's retries.
    static void Frames(int frames) {
        for (int i = 0; i < frames; ++i)
            sv::Prefs::Service();
    }
    static std::map<std::string, std::optional<int>> Pending(int score) {
        return {{"myScore", score}};
    }
};

// One fault at the game over, in place and then gone: the best score is pending, not lost.
struct SaveFault {
    const char* name;
    std::function<void(const fs::path& lock)> begin;  // the fault starts
    std::function<void()> end;                        // … and passes
    std::string problem;                              // what the one error line says, after "("
    friend void PrintTo(const SaveFault& c, std::ostream* os) { *os << c.name; }
};

LockHolder* gHolder = nullptr;
int gHeldFd = -1;

void InjectWith(std::function<void(sv::detail::PrefsSystemCalls&)> set, int err) {
    Fault::Reset();
    Fault::err = err;
    Fault::failing = true;
    set(sv::detail::PrefsCalls());
}

class PrefsRetryTest : public PrefsFaultTest, public testing::WithParamInterface<SaveFault> {};

TEST_P(PrefsRetryTest, APendingSaveIsRetriedWithABackOffUntilItIsStored) {
    sv::Prefs::SetInt("myScore", 1);
    sv::Log::Clear();
    GetParam().begin(dir_ / "prefs.json.lock");
    sv::Prefs::SetInt("myScore", 273);
    EXPECT_EQ(StoredScore(), 1);
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 273) << "the game reads its own best score";
    EXPECT_EQ(sv::Prefs::Stored(), (std::map<std::string, int>{{"myScore", 1}}));
    EXPECT_EQ(sv::Prefs::Pending(), Pending(273));

    // 200 frames of a fault that stays: tried after 1, 2, 4 … 64 frames, logged once.
    const int callsBefore = Fault::calls;
    Frames(200);
    if (Fault::failing) {
        EXPECT_EQ(Fault::calls - callsBefore, 8);
    }
    EXPECT_EQ(StoredScore(), 1);
    ASSERT_EQ(sv::Log::Entries().size(), 1u);
    const std::string& line = sv::Log::Entries()[0].text;
    const std::string start = "prefs: cannot save " + file_.string() + " (" + GetParam().problem;
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 16), "; will try again") << line;

    GetParam().end();
    Frames(64);
    EXPECT_EQ(StoredScore(), 273);
    EXPECT_TRUE(sv::Prefs::Pending().empty());
    EXPECT_EQ(sv::Prefs::Stored(), (std::map<std::string, int>{{"myScore", 273}}));
    EXPECT_EQ(sv::Log::Entries().back().text,
              "prefs: saved " + file_.string() + " after 9 failed attempt(s)");
    EXPECT_TRUE(Leftovers("tmp").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrefsRetryTest,
    testing::Values(SaveFault{"LockHeldByAnotherProcess",
                              [](const fs::path& lock) {
                                  gHolder = new LockHolder(lock);
                                  ASSERT_TRUE(gHolder->held());
                              },
                              [] {
                                  delete gHolder;
                                  gHolder = nullptr;
                              },
                              "lock): lock "},
                    SaveFault{"LockHeldThroughAnotherFd",
                              [](const fs::path& lock) {
                                  gHeldFd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
                                  ASSERT_EQ(::flock(gHeldFd, LOCK_EX), 0);
                              },
                              [] { ::close(gHeldFd); }, "lock): lock "},
                    SaveFault{"DiskFullAtTheWrite",
                              [](const fs::path&) {
                                  InjectWith([](auto& c) { c.write = FailingWrite; }, ENOSPC);
                              },
                              [] { Fault::failing = false; }, "write "},
                    SaveFault{"SyncFails",
                              [](const fs::path&) {
                                  InjectWith([](auto& c) { c.fsync = FailingFsync; }, EIO);
                              },
                              [] { Fault::failing = false; }, "sync "},
                    SaveFault{"RenameFails",
                              [](const fs::path&) {
                                  InjectWith([](auto& c) { c.rename = FailingRename; }, EDQUOT);
                              },
                              [] { Fault::failing = false; }, "rename "}),
    testing::PrintToStringParamName());

TEST_F(PrefsFaultTest, ASceneChangeOrTheBackgroundTriesAtOnceWhateverTheBackOff) {
    sv::Prefs::SetInt("myScore", 1);
    InjectWith([](auto& c) { c.write = FailingWrite; }, ENOSPC);
    sv::Prefs::SetInt("myScore", 2);
    Frames(127);  // the back-off now waits 64 frames
    const int calls = Fault::calls;
    Fault::failing = false;
    sv::Prefs::RetryNow();
    EXPECT_EQ(Fault::calls, calls + 1);
    EXPECT_EQ(StoredScore(), 2);
}

// The exit keeps trying while the fault may pass, and says what it could not save.
TEST_F(PrefsFaultTest, TheExitWaitsForALockOrADiskThatIsFreedSoon) {
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    const fs::path lock = dir_ / "prefs.json.lock";
    std::unique_ptr<LockHolder> holder;
    const Case cases[] = {
        {"lock let go after 300 ms",
         [&] {
             holder = std::make_unique<LockHolder>(lock, 300);
             ASSERT_TRUE(holder->held());
         }},
        {"disk freed after 300 ms",
         [] {
             InjectWith([](auto& c) { c.write = FailingWrite; }, ENOSPC);
             Fault::until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
         }},
    };
    int score = 1;
    sv::Prefs::SetInt("myScore", score);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sv::Log::Clear();
        c.fault();
        sv::Prefs::SetInt("myScore", ++score);
        EXPECT_EQ(StoredScore(), score - 1);
        EXPECT_TRUE(sv::Prefs::Flush(std::chrono::seconds(20)));
        EXPECT_EQ(StoredScore(), score);
        EXPECT_TRUE(
            sv::Log::Contains("prefs: trying again to save myScore=" + std::to_string(score) +
                              " to " + file_.string() + " for up to 20 s"));
        holder.reset();
        sv::detail::PrefsCalls() = sv::detail::RealPrefsCalls();
    }
}

TEST_F(PrefsFaultTest, TheExitGivesUpOnAFaultThatStaysAndSaysWhatIsNotSaved) {
    sv::Prefs::SetInt("myScore", 1);
    struct Case {
        const char* name;
        int err;
        std::chrono::milliseconds limit;
        bool waits;
    };
    // A missing right does not pass by waiting; a full disk may, until the limit.
    for (const Case& c : {Case{"no right", EACCES, std::chrono::seconds(20), false},
                          Case{"disk stays full", ENOSPC, std::chrono::milliseconds(200), true}}) {
        SCOPED_TRACE(c.name);
        sv::Log::Clear();
        InjectWith([](auto& c) { c.rename = FailingRename; }, c.err);
        sv::Prefs::SetInt("myScore", 2);
        EXPECT_FALSE(sv::Prefs::Flush(c.limit));
        EXPECT_EQ(ErrorLinesMentioning("prefs: trying again"), c.waits ? 1 : 0);
        const std::string& last = sv::Log::Entries().back().text;
        const std::string start =
            "prefs: " + file_.string() + " does not hold myScore=2 (rename " + file_.string();
        const std::string end = std::string(": ") + std::strerror(c.err) + ")";
        EXPECT_EQ(last.rfind(start, 0), 0u) << last;
        EXPECT_EQ(last.substr(last.size() - end.size()), end) << last;
        EXPECT_EQ(StoredScore(), 1);
        sv::Prefs::Unload();  // the next case starts from the file
        sv::Prefs::SetPath(file_.string());
    }
}

// A dangling symbolic link in the lock's place made the save create its target.
TEST_F(PrefsFaultTest, ALockFileThatIsNotAFileIsRefusedAndNothingIsMadeThrough) {
    sv::Prefs::SetInt("myScore", 1);
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock, const fs::path& target)> make;
        const char* problem;
    };
    const fs::path lock = dir_ / "prefs.json.lock", target = dir_ / "elsewhere";
    const Case cases[] = {
        {"dangling symbolic link",
         [](const fs::path& l, const fs::path& t) { fs::create_symlink(t, l); },
         "a symbolic link, not a file"},
        {"symbolic link to a file",
         [](const fs::path& l, const fs::path& t) {
             WriteBytes(t, "kept");
             fs::create_symlink(t, l);
         },
         "a symbolic link, not a file"},
        {"folder", [](const fs::path& l, const fs::path&) { fs::create_directory(l); },
         "Is a directory"},
        {"FIFO", [](const fs::path& l, const fs::path&) { ::mkfifo(l.c_str(), 0644); },
         "not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(lock);
        fs::remove(target);
        c.make(lock, target);
        const bool targetExisted = fs::exists(target);
        sv::Log::Clear();
        sv::Prefs::SetInt("myScore", 2);
        EXPECT_EQ(sv::Prefs::Pending(), Pending(2));
        ASSERT_FALSE(sv::Log::Entries().empty());
        EXPECT_EQ(sv::Log::Entries()[0].text, "prefs: cannot save " + file_.string() +
                                                  " (lock): lock " + lock.string() + ": " +
                                                  c.problem + "; will try again");
        EXPECT_EQ(fs::exists(target), targetExisted);
        if (targetExisted) {
            EXPECT_EQ(ReadBytes(target), "kept");
        }
        EXPECT_FALSE(sv::Prefs::Flush(std::chrono::seconds(20)));
        EXPECT_EQ(ErrorLinesMentioning("prefs: trying again"), 0) << "nothing to wait for";
        EXPECT_EQ(StoredScore(), 1);

        fs::remove_all(lock);  // put right: the next try saves
        sv::Prefs::RetryNow();
        EXPECT_EQ(StoredScore(), 2);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
        sv::Prefs::SetInt("myScore", 1);
    }
}

// A file system without link() (a browser's) keeps a damaged file aside by renaming it, and
// never over an earlier copy.
TEST_F(PrefsFaultTest, WithoutHardLinksADamagedFileIsKeptAsideByRenaming) {
    for (int err : {ENOSYS, EPERM, EXDEV, ENOTSUP}) {
        SCOPED_TRACE(std::strerror(err));
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove_all(e.path());
        InjectWith([](auto& c) { c.link = FailingLink; }, err);
        WriteBytes(dir_ / "prefs.json.bad", "an earlier copy");
        WriteBytes(file_, "{ damaged");
        Relaunch();
        sv::Log::Clear();
        EXPECT_TRUE(sv::Prefs::All().empty());
        ASSERT_EQ(sv::Log::Entries().size(), 1u);
        EXPECT_NE(sv::Log::Entries()[0].text.find("kept as " + file_.string() + ".bad.1,"),
                  std::string::npos)
            << sv::Log::Entries()[0].text;
        EXPECT_EQ(ReadBytes(dir_ / "prefs.json.bad"), "an earlier copy");
        EXPECT_EQ(ReadBytes(dir_ / "prefs.json.bad.1"), "{ damaged");
        EXPECT_GE(Fault::calls, 1);
        sv::Prefs::SetInt("myScore", 3);
        Relaunch();
        EXPECT_EQ(sv::Prefs::GetInt("myScore"), 3);
    }
}

// Where a save counts as stored only once the platform's own sync has ended (a browser's
// storage), its changes stay pending until the confirmation, and a failed sync saves anew.
TEST_F(PrefsFaultTest, ASaveConfirmedLaterIsPendingUntilItsSyncEnds) {
    std::vector<std::uint64_t> saves;
    sv::Prefs::SetDurableHook([&saves](std::uint64_t save) {
        saves.push_back(save);
        return false;
    });
    sv::Prefs::SetInt("myScore", 1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(StoredScore(), 1) << "written to the file at once";
    EXPECT_EQ(sv::Prefs::Pending(), Pending(1));
    EXPECT_TRUE(sv::Prefs::Stored().empty());
    sv::Prefs::ConfirmDurable(saves[0], true);
    EXPECT_TRUE(sv::Prefs::Pending().empty());
    EXPECT_EQ(sv::Prefs::Stored(), (std::map<std::string, int>{{"myScore", 1}}));

    // Two saves, the later confirmed first: both are stored; the late answer changes nothing.
    sv::Prefs::SetInt("myScore", 2);
    sv::Prefs::SetInt("myScore", 3);
    ASSERT_EQ(saves.size(), 3u);
    sv::Prefs::ConfirmDurable(saves[2], true);
    sv::Prefs::ConfirmDurable(saves[1], false, "too late");
    EXPECT_TRUE(sv::Prefs::Pending().empty());
    EXPECT_EQ(ErrorLinesMentioning("too late"), 0);

    // A failed sync: pending again, logged once, written anew on the next frame.
    sv::Log::Clear();
    sv::Prefs::SetInt("myScore", 4);
    sv::Prefs::ConfirmDurable(saves.back(), false, "storage quota exceeded");
    EXPECT_EQ(sv::Prefs::Pending(), Pending(4));
    ASSERT_EQ(sv::Log::Entries().size(), 1u);
    EXPECT_EQ(sv::Log::Entries()[0].text, "prefs: cannot save " + file_.string() +
                                              " (sync): storage quota exceeded; will try again");
    Frames(1);
    ASSERT_EQ(saves.size(), 5u);
    sv::Prefs::ConfirmDurable(saves.back(), true);
    EXPECT_TRUE(sv::Prefs::Pending().empty());
    EXPECT_EQ(sv::Prefs::Stored(), (std::map<std::string, int>{{"myScore", 4}}));

    // A hook told of each save that reached the file (the save durable when it returns), and
    // not of a save that failed.
    int told = 0;
    sv::Prefs::SetOnSaved([&told] { ++told; });
    sv::Prefs::SetInt("myScore", 6);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(sv::Prefs::Pending().empty());
    InjectWith([](auto& c) { c.rename = FailingRename; }, ENOSPC);
    sv::Prefs::SetInt("myScore", 7);
    EXPECT_EQ(told, 1);
    sv::detail::PrefsCalls() = sv::detail::RealPrefsCalls();

    // A hook may answer at once, from inside its call.
    sv::Prefs::SetDurableHook([](std::uint64_t save) {
        sv::Prefs::ConfirmDurable(save, true);
        return false;
    });
    sv::Prefs::SetInt("myScore", 5);
    EXPECT_TRUE(sv::Prefs::Pending().empty());
    EXPECT_EQ(sv::Prefs::Stored(), (std::map<std::string, int>{{"myScore", 5}}));
}

}  // namespace
