// The state snapshot: names that are data (preference keys, tags, ad unit keys) are written as
// they are, never split into a path.

#include "platform/app/snapshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/io/prefs.h"
#include "support/json_oracle.h"

namespace sv {
namespace {

using test::CanonicalJson;
using test::CanonicalJsonAt;

// Set splits its whole path at the dots, while SetMember splits only its first argument and takes
// the second as one key. So "panels.start" becomes start inside panels, but "b.1" stays a single
// member of ads.units, and even an empty key is kept.
TEST(StateWriterTest, DottedPathsNestAndMemberKeysStayWhole) {
    StateWriter w;
    w.Set("panels.start", true);
    w.SetMember("ads.units", "b.1", "AdSucceed");
    w.SetMember("ads.units", "", "AdLoading");
    w.SetMember("prefs", "a.b.c", 3L);
    w.SetMember("prefs", "a", 4L);  // not the "a" of "a.b.c"
    w.SetObject("ads.units");       // already there: kept with its members
    w.SetObject("empty");
    EXPECT_EQ(CanonicalJson(w.Dump()), CanonicalJson(R"({"panels": {"start": true},
                              "ads": {"units": {"b.1": "AdSucceed", "": "AdLoading"}},
                              "prefs": {"a.b.c": 3, "a": 4}, "empty": {}})"));
}

// Gives each test an empty preferences store in a folder of its own process, with the snapshot
// written beside it.
class SnapshotTest : public testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        dir_ = std::filesystem::path(testing::TempDir()) /
               ("sv_snapshot_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        Prefs::SetPath((dir_ / "prefs.json").string());
    }
    void TearDown() override {
        Runtime::Reset();
        // Unloaded before the folder goes, so that Prefs no longer holds a store whose file has
        // been removed.
        Prefs::Unload();
        std::filesystem::remove_all(dir_);
    }
    // Takes a snapshot of the current state and returns its text. The check is an EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    std::string Written() {
        const std::string path = (dir_ / "state.json").string();
        EXPECT_TRUE(WriteState(path, nullptr));
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path dir_;
};

TEST_F(SnapshotTest, PreferenceKeysAreWrittenAsTheyAre) {
    EXPECT_EQ(CanonicalJsonAt(Written(), "/prefs"), "{}")
        << "no keys: an empty object, still there";
    // Keys that splitting would spoil: "myScore" would have to be both a number and the parent of
    // "best", and "." or "a..b" would leave empty parts.
    for (const char* key : {"myScore", "myScore.best", ".", "a..b", ""})
        Prefs::SetInt(key, 7);
    EXPECT_EQ(CanonicalJsonAt(Written(), "/prefs"),
              CanonicalJson(R"({"": 7, ".": 7, "a..b": 7, "myScore": 7, "myScore.best": 7})"));
}

// "prefs" is what the file holds; a change whose save failed is shown apart, until it is saved.
TEST_F(SnapshotTest, ChangesNotSavedYetArePendingApartFromTheStoredValues) {
    Prefs::SetInt("myScore", 1);
    Prefs::SetInt("gone", 5);
    // Both saves went through, so nothing is pending. They also leave the lock file behind, which
    // the open below needs, as it does not create one.
    EXPECT_EQ(CanonicalJsonAt(Written(), "/prefsPending"), "{}");
    const std::string lockPath = (dir_ / "prefs.json.lock").string();
    const int held = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // With the lock held these saves fail, one for each kind of change: a new value, a deletion
    // and a new key.
    Prefs::SetInt("myScore", 273);
    Prefs::DeleteKey("gone");
    Prefs::SetInt("new", 2);
    const std::string whileHeld = Written();
    // The stored values have not moved, so "gone" is still 5 here while its deletion shows as null
    // among the pending changes.
    EXPECT_EQ(CanonicalJsonAt(whileHeld, "/prefs"), CanonicalJson(R"({"gone": 5, "myScore": 1})"));
    EXPECT_EQ(CanonicalJsonAt(whileHeld, "/prefsPending"),
              CanonicalJson(R"({"gone": null, "myScore": 273, "new": 2})"));

    ::close(held);
    // No frame runs in this test, so the retry is asked for directly once the lock is released.
    Prefs::RetryNow();
    const std::string saved = Written();
    // The deletion has reached the file: "gone" is missing from the stored values and its null
    // from the pending ones.
    EXPECT_EQ(CanonicalJsonAt(saved, "/prefs"), CanonicalJson(R"({"myScore": 273, "new": 2})"));
    EXPECT_EQ(CanonicalJsonAt(saved, "/prefsPending"), "{}");
}

TEST_F(SnapshotTest, TagsAreCountedUnderTheirOwnNames) {
    GameObject::Create("a").setTag("Shot.Big");
    GameObject::Create("b").setTag("Shot");
    const std::string written = Written();
    // The path separates its parts with slashes, so the dot belongs to the key. Had the tag been
    // split, "Shot" would need to be a count and an object at once.
    EXPECT_EQ(CanonicalJsonAt(written, "/objects/Shot.Big"), "1");
    EXPECT_EQ(CanonicalJsonAt(written, "/objects/Shot"), "1");
}

}  // namespace
}  // namespace sv
