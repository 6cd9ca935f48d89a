// The loading bars: a readout that climbs one percent a frame behind a closed activation gate,
// the gate opened on the frame that shows 100%, and the Main bar's time-scale reset.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "screens/mian_progress_bar.h"
#include "screens/progress_bar.h"

namespace sv::test {
namespace {

// Drives the two loading bars frame by frame over small registered scenes and checks their
// readout, activation gate, scene switch and time scale. A test builds a bar with MakeBar, starts
// a load with ShowProgressBar and advances it with Frame, then reads the bar's text and its async
// operation. This flag is shared with the preparation of "Start", which spins while it is false,
// so a test can hold a load short of 0.9. It is atomic because a worker thread may read it while
// the test thread writes it.
std::atomic<bool> g_prepareMayFinish{true};

class LoadingBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
        // The default for tests that count exact frames. The two tests that need a preparation to
        // last over several frames switch it off after this.
        AsyncWork::SetDeterministic(true);
        g_prepareMayFinish = true;
        SceneManager::Register("Here", {nullptr, [](Scene& s) { s.Create("inHere"); }});
        SceneManager::Register("Main", {nullptr, [](Scene& s) { s.Create("inMain"); }});
        SceneManager::Register("Start", {[] {
                                             // Runs as the preparation step of "Start". With the
                                             // flag true it ends at once, so just the test that
                                             // lowers the flag has to wait.
                                             while (!g_prepareMayFinish)
                                                 std::this_thread::yield();
                                         },
                                         [](Scene& s) { s.Create("inStart"); }});
        SceneManager::LoadSceneNow("Here");
    }
    void TearDown() override {
        // A test that leaves early at a fatal assertion may still have the flag down. Raising it
        // before the reset lets a spinning preparation end.
        g_prepareMayFinish = true;
        Runtime::Reset();
        AsyncWork::SetDeterministic(true);
    }

    // A bar as the scenes build it: its object with a 0–1 slider and the readout.
    template <class Bar>
    Bar& MakeBar() {
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& panel = canvas.AddChild("Panel");
        Bar& bar = panel.AddComponent<Bar>();
        bar.progressSlider = panel.AddChild("Slider").template AddComponent<Slider>();
        bar.ProgressSliderText = panel.AddChild("Readout").template AddComponent<Text>("0%");
        return bar;
    }

    static void Frame() { RunFrame(1.0f / 60.0f); }
};

// Reads the bar after its per-frame step, in the same frame (it updates after the bar).
struct Probe final : Behaviour {
    Ref<Text> readout;
    // Plain pointers to the test's own objects. All of them must be set before the first Frame,
    // because Update uses them without a check.
    const SceneLoadBar* bar = nullptr;
    std::vector<std::string>* shown = nullptr;
    std::vector<bool>* gate = nullptr;
    void Update() override {
        shown->push_back(readout->text());
        // Both lists grow by one entry per Update, so the same index means the same frame in each.
        // A bar without an operation counts as a closed gate.
        gate->push_back(bar->async && bar->async->allowSceneActivation);
    }
};

TEST_F(LoadingBarTest, ReadoutClimbsOnePercentAFrameAndTheGateOpensAtOneHundred) {
    ProgressBar& bar = MakeBar<ProgressBar>();
    std::vector<std::string> shown;
    std::vector<bool> gate;
    Probe& probe = GameObject::Create("probe").AddComponent<Probe>();
    probe.readout = bar.ProgressSliderText;
    probe.bar = &bar;
    probe.shown = &shown;
    probe.gate = &gate;
    bar.ShowProgressBar(5);  // between frames: the load is prepared by the next one
    ASSERT_NE(bar.async, nullptr);
    // A second owner of the operation, so isDone() can still be asked after the switch, when the
    // bar's own pointer can no longer be relied on.
    std::shared_ptr<AsyncOperation> op = bar.async;
    // Stops at the switch or after 100 frames. An early switch leaves fewer than 100 entries, and
    // a late one fails the check of the scene name.
    for (int i = 0; i < 100 && SceneManager::activeSceneName() == "Here"; ++i)
        Frame();

    ASSERT_EQ(shown.size(), 100u) << "the switch comes right after the 100th step";
    // Step 1 is entry 0 and reads "1%". The gate is still closed at step 99 and open at step 100.
    for (int step = 1; step <= 100; ++step) {
        EXPECT_EQ(shown[step - 1], std::to_string(step) + "%");
        EXPECT_EQ(gate[step - 1], step == 100) << "step " << step;
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Main");
}

TEST_F(LoadingBarTest, ALoadStuckBelowPointNineNeverShowsOneHundred) {
    // A worker that never finishes: on the main loop it would be the main thread that hangs.
    if (AsyncWork::backend() != AsyncBackend::Threads) GTEST_SKIP() << "needs a worker thread";
    AsyncWork::SetDeterministic(false);
    g_prepareMayFinish = false;
    MianProgressBar& bar = MakeBar<MianProgressBar>();
    bar.ShowProgressBar(5);
    ASSERT_NE(bar.async, nullptr);
    // A free climb takes 100 frames, so 150 would be enough to reach the end if the bar did not
    // wait for the preparation.
    for (int i = 0; i < 150; ++i)
        Frame();
    EXPECT_EQ(bar.nowProcess, 0);
    EXPECT_EQ(bar.ProgressSliderText->text(), "0%");
    EXPECT_FALSE(bar.async->allowSceneActivation);
    EXPECT_EQ(SceneManager::activeSceneName(), "Here");
    g_prepareMayFinish = true;
    // Waits in real time without running a frame, so the bar cannot climb meanwhile. The single
    // Frame after it must therefore show exactly 1%.
    while (bar.async->progress() < 0.9f)
        std::this_thread::yield();
    Frame();
    EXPECT_EQ(bar.ProgressSliderText->text(), "1%") << "climbs from where it waited";
}

// Without threads the preparation runs in slices of the main loop: the bar moves while it does,
// not only once it is over.
TEST_F(LoadingBarTest, ABarMovesWhileTheMainLoopPreparesTheScene) {
    // Kept so that the end of the test can give the backend back; the fixture's own calls set the
    // deterministic mode but name no backend.
    const AsyncBackend before = AsyncWork::backend();
    AsyncWork::SetBackend(AsyncBackend::MainLoop);
    AsyncWork::SetDeterministic(false);
    // Forty steps of at least 2 ms make 80 ms or more of work, well beyond one frame of 1/60 s.
    std::vector<std::function<void()>> steps(
        40, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    // Replaces the fixture's "Main" for this test. The next SetUp registers the short one again.
    SceneManager::Register("Main", {std::move(steps), [](Scene& s) { s.Create("inMain"); }});
    ProgressBar& bar = MakeBar<ProgressBar>();
    bar.ShowProgressBar(5);
    ASSERT_NE(bar.async, nullptr);
    std::shared_ptr<AsyncOperation> op = bar.async;
    int movedWhilePreparing = 0;
    for (int i = 0; i < 300 && !op->isDone(); ++i) {
        // Read before the frame, so the count kept below comes from a frame that began with the
        // preparation unfinished. The scene check keeps the bar from being read after the switch.
        const bool preparing = op->progress() < 0.9f;
        Frame();
        if (preparing && SceneManager::activeSceneName() == "Here")
            movedWhilePreparing = bar.nowProcess;
    }
    AsyncWork::SetDeterministic(true);
    AsyncWork::SetBackend(before);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Main");
    EXPECT_GT(movedWhilePreparing, 1) << "the readout climbed before the preparation ended";
}

// Ten frames bring the bar to 10%. After the second call the operation is the same and the next
// frame reads 11%, so neither the load nor the count began again.
TEST_F(LoadingBarTest, ARepeatedCallWhileLoadingIsIgnored) {
    ProgressBar& bar = MakeBar<ProgressBar>();
    bar.ShowProgressBar(5);
    std::shared_ptr<AsyncOperation> first = bar.async;
    for (int i = 0; i < 10; ++i)
        Frame();
    bar.ShowProgressBar(5);
    EXPECT_EQ(bar.async, first);
    Frame();
    EXPECT_EQ(bar.ProgressSliderText->text(), "11%");
}

struct TimeScaleCase {
    const char* name;
    bool mainBar;
    bool startLoad;
    // The time scale after a frame that began at 0: 1 if the bar resets it, 0 if it leaves it
    // alone.
    float expected;
    // Also supplies the test's name through PrintToStringParamName, so the names must be unique
    // and fit for a test name.
    friend void PrintTo(const TimeScaleCase& c, std::ostream* os) { *os << c.name; }
};

class BarTimeScaleTest : public LoadingBarTest,
                         public ::testing::WithParamInterface<TimeScaleCase> {};

// The Main bar unfreezes on every frame it is shown, loading or not; the Start bar never does.
TEST_P(BarTimeScaleTest, EachFrameOfTheBar) {
    const TimeScaleCase& c = GetParam();
    // The two branches give different bar types, so both are cast to the common base for the
    // conditional to have one type. Just the chosen MakeBar runs.
    SceneLoadBar& bar = c.mainBar ? static_cast<SceneLoadBar&>(MakeBar<MianProgressBar>())
                                  : static_cast<SceneLoadBar&>(MakeBar<ProgressBar>());
    if (c.startLoad) bar.ShowProgressBar(5);
    for (int i = 0; i < 3; ++i) {
        // Frozen again before each frame: a bar that reset the scale once, at its start, would
        // fail on the second round.
        Time::setTimeScale(0);
        Frame();
        EXPECT_EQ(Time::timeScale(), c.expected) << "frame " << i;
    }
}

const TimeScaleCase kTimeScaleCases[] = {
    {"MainBarIdle", true, false, 1},
    {"MainBarLoading", true, true, 1},
    {"StartBarIdle", false, false, 0},
    {"StartBarLoading", false, true, 0},
};
INSTANTIATE_TEST_SUITE_P(Bars, BarTimeScaleTest, ::testing::ValuesIn(kTimeScaleCases),
                         ::testing::PrintToStringParamName());

struct SceneCase {
    const char* name;
    bool mainBar;
    int id;
    const char* scene;
    friend void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }
};

class BarSceneTest : public LoadingBarTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(BarSceneTest, TheArgumentChangesNothing) {
    const SceneCase& c = GetParam();
    SceneLoadBar& bar = c.mainBar ? static_cast<SceneLoadBar&>(MakeBar<MianProgressBar>())
                                  : static_cast<SceneLoadBar&>(MakeBar<ProgressBar>());
    bar.ShowProgressBar(c.id);
    // Exactly the length of a full climb, with the switch in the last of these frames.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
}

// The two bars differ in the scene they load. Zero, negative and large arguments must lead to the
// same scene as 5 does.
const SceneCase kSceneCases[] = {
    {"StartBarFive", false, 5, "Main"},      {"StartBarZero", false, 0, "Main"},
    {"StartBarNegative", false, -3, "Main"}, {"MainBarFive", true, 5, "Start"},
    {"MainBarOne", true, 1, "Start"},        {"MainBarLarge", true, 999, "Start"},
};
INSTANTIATE_TEST_SUITE_P(Bars, BarSceneTest, ::testing::ValuesIn(kSceneCases),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv::test
