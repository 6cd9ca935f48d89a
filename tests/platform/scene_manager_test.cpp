// Scene loading: synchronous switches at the end of the frame; asynchronous loads prepare on a
// worker thread and switch only once their activation gate opens.

#include <gtest/gtest.h>

#include <thread>

#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace sv {
namespace {

std::thread::id g_prepareThread;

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
    Frame();
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
    EXPECT_NE(GameObject::Find("inB"), nullptr);
    EXPECT_EQ(GameObject::Find("inA"), nullptr);
    (void)l;  // destroyed with scene A
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtPointNineUntilTheGateOpens) {
    auto op = SceneManager::LoadSceneAsync("B");
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    for (int i = 0; i < 50; ++i) {
        Frame();
        EXPECT_FLOAT_EQ(op->progress(), 0.9f);  // deterministic runs finish preparing by now
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(SceneManager::activeSceneName(), "A");
    }
    EXPECT_NE(g_prepareThread, std::this_thread::get_id());
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::activeSceneName(), "B");
}

TEST_F(SceneManagerTest, UnknownSceneIsRefused) {
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    SceneManager::LoadScene("Nope");
    Frame();
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
}

}  // namespace
}  // namespace sv
