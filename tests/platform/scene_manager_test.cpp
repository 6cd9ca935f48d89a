// Scene loading: synchronous switches at the end of the frame; asynchronous loads prepare on a
// worker thread and switch only once their activation gate opens.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/io/prefs.h"

namespace sv {
namespace {

// Written by scene B's prepare step, on whichever thread runs it, and read by the test thread only
// after the load reports 0.9, when that step has finished.
std::thread::id g_prepareThread;

// Each test starts with scene A active and scene B registered. A has no prepare step. B's records
// the thread it ran on, and each scene creates one object, so finding "inA" or "inB" shows which
// scene is loaded.
class SceneManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        AsyncWork::SetDeterministic(true);
        SceneManager::Register("A", {nullptr, [](Scene& s) { s.Create("inA"); }});
        SceneManager::Register("B", {[] { g_prepareThread = std::this_thread::get_id(); },
                                     [](Scene& s) { s.Create("inB"); }});
        SceneManager::LoadSceneNow("A");
    }
    void TearDown() override { Runtime::Reset(); }
    static void Frame() { RunFrame(1.0f / 60.0f); }
};

TEST_F(SceneManagerTest, SynchronousLoadSwitchesAtTheEndOfTheFrame) {
    struct Loader : Behaviour {
        bool sawOldScene = false;
        void Update() override {
            SceneManager::LoadScene("B");
            sawOldScene = GameObject::Find("inA") != nullptr;
        }
    };
    Loader& l = GameObject::Create("loader").AddComponent<Loader>();
    // One frame covers both halves: Update requests the load, and the switch follows before
    // RunFrame returns. The loader lives in scene A, so it is gone afterwards.
    Frame();
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    EXPECT_NE(GameObject::Find("inB"), nullptr);
    EXPECT_EQ(GameObject::Find("inA"), nullptr);
    (void)l;  // destroyed with scene A
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtPointNineUntilTheGateOpens) {
    auto op = SceneManager::LoadSceneAsync("B");
    ASSERT_NE(op, nullptr);
    // The gate has to close before the first frame. Left open, the load would switch by itself, as
    // the main-loop test below relies on.
    op->allowSceneActivation = false;
    for (int i = 0; i < 50; ++i) {
        Frame();
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);  // deterministic runs finish preparing by now
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(SceneManager::activeSceneName(), "A");
    }
    // Only the Threads backend prepares off the test thread; with another backend the step runs
    // inside a frame on this thread.
    if (AsyncWork::backend() == AsyncBackend::Threads)
        EXPECT_NE(g_prepareThread, std::this_thread::get_id());
    else
        EXPECT_EQ(g_prepareThread, std::this_thread::get_id());
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
}

// Slices of the main loop, outside a deterministic run: the preparation spreads over frames,
// the progress rises below 0.9 while it does, and the scene switches once it is done.
TEST_F(SceneManagerTest, AMainLoopLoadShowsItsProgressRisingOverFrames) {
    const AsyncBackend before = AsyncWork::backend();
    AsyncWork::SetBackend(AsyncBackend::MainLoop);
    AsyncWork::SetDeterministic(false);
    // Twelve steps of at least 3 ms make 36 ms or more of work, handed over as separate steps so
    // that the load can pause between them. Even at one step per frame they fit in the 40 frames
    // allowed below.
    std::vector<std::function<void()>> steps(
        12, [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); });
    SceneManager::Register("Slow", {std::move(steps), [](Scene& s) { s.Create("inSlow"); }});
    auto op = SceneManager::LoadSceneAsync("Slow");
    ASSERT_NE(op, nullptr);
    std::vector<float> seen;
    for (int i = 0; i < 40 && !op->isDone(); ++i) {
        Frame();
        seen.push_back(op->progress());
    }
    // Put back before the checks that follow, because a failing ASSERT returns at once and would
    // leave these settings to later tests.
    AsyncWork::SetDeterministic(true);
    AsyncWork::SetBackend(before);
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Slow");
    // Also keeps the index seen.size() - 2 below in range.
    ASSERT_GE(seen.size(), 3u) << "prepared over several frames";
    EXPECT_GT(seen.front(), 0.0f);
    // The last entry was recorded after the frame that finished the load, so the one before it is
    // the last value seen while still preparing.
    EXPECT_LT(seen[seen.size() - 2], 0.9f);
    // Leaves out the final entry: with five values, it compares 1 with 0, 2 with 1 and 3 with 2.
    for (size_t i = 1; i + 1 < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i;
}

TEST_F(SceneManagerTest, UnknownSceneIsRefused) {
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    // Gives no result to check, so the refusal shows only in scene A still being active after a
    // frame.
    SceneManager::LoadScene("Nope");
    Frame();
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
}

// The frame tries a failed preferences save again after its back-off, and at once on the frame
// that changes the scene.
TEST_F(SceneManagerTest, FramesRetryAPendingSaveAndASceneChangeRetriesAtOnce) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      ("sv_frame_prefs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Prefs::SetPath((dir / "prefs.json").string());
    Prefs::SetInt("myScore", 1);
    // Opened without O_CREAT, so the lock file must already exist; the save of 1 above has left it
    // there. A flock taken through this descriptor also conflicts with one taken through another
    // open of the file in the same process.
    const int held = ::open((dir / "prefs.json.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Prefs::SetInt("myScore", 2);
    for (int i = 0; i < 127; ++i)
        Frame();  // the back-off now waits 64 frames
    ::close(held);
    // The lock is free now, so a retry in this frame would store 2. Still finding 1 shows that no
    // retry was made.
    Frame();
    EXPECT_EQ(Prefs::Stored().at("myScore"), 1) << "still waiting for its back-off";
    // Nothing but the scene change differs from the frame before, so the save that now succeeds is
    // due to it.
    SceneManager::LoadScene("B");
    Frame();
    EXPECT_TRUE(Prefs::Pending().empty());
    EXPECT_EQ(Prefs::Stored().at("myScore"), 2);

    // A fresh failure after a successful save: its wait starts short again instead of carrying on
    // from the long one.
    const int heldAgain = ::open((dir / "prefs.json.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(heldAgain, LOCK_EX), 0);
    Prefs::SetInt("myScore", 3);
    ::close(heldAgain);
    Frame();
    EXPECT_EQ(Prefs::Stored().at("myScore"), 3) << "the first retry comes on the next frame";
    // Done here because the fixture's TearDown resets only the Runtime, and done before the folder
    // it points into is deleted.
    Prefs::Unload();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sv
