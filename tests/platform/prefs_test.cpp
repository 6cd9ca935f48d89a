#include "platform/io/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"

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

    fs::path dir_, file_;
};

TEST_F(PrefsTest, MissingFileReadsAsEmptyAndCreatesNothing) {
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 0);
    EXPECT_EQ(sv::Prefs::GetInt("myScore", 7), 7);
    EXPECT_FALSE(sv::Prefs::HasKey("myScore"));
    EXPECT_TRUE(sv::Prefs::All().empty());
    EXPECT_FALSE(fs::exists(file_));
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

// A failed save must leave the old file whole: the new text goes to "<file>.tmp" first, so a
// directory squatting on that name makes the save fail before the real file is touched.
TEST_F(PrefsTest, FailedSaveLeavesTheOldFileIntactAndIsLogged) {
    sv::Prefs::SetInt("myScore", 10);
    const std::string before = ReadBytes(file_);
    fs::create_directory(dir_ / "prefs.json.tmp");
    sv::Log::Clear();

    sv::Prefs::SetInt("myScore", 99);  // must not throw

    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(ErrorLinesMentioning("prefs: cannot save " + file_.string()), 1);
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 99) << "the value stays in memory for this run";
    Relaunch();
    EXPECT_EQ(sv::Prefs::GetInt("myScore"), 10);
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
    fs::create_directory(dir_ / "prefs.json.tmp");  // any save attempt would now log an error
    sv::Log::Clear();
    sv::Prefs::SetInt("myScore", 10);
    sv::Prefs::DeleteKey("absent");
    EXPECT_TRUE(sv::Log::Entries().empty());
}

// A file that exists but cannot be read may hold a good best score: it is reported and never
// written over.
TEST_F(PrefsTest, UnreadableFileIsReportedAndNeverWrittenOver) {
    fs::create_directory(file_);
    Relaunch();
    EXPECT_EQ(sv::Prefs::GetInt("myScore", 4), 4);
    EXPECT_EQ(ErrorLinesMentioning("prefs: cannot read " + file_.string()), 1);
    sv::Prefs::SetInt("myScore", 8);
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp"));
}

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
                    DamagedCase{"TooSmall", R"({"myScore": -2147483649})"}),
    testing::PrintToStringParamName());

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
