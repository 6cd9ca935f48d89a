// Background jobs on both backends: worker threads and slices of the main loop. Deterministic
// runs finish every job at the next frame's start either way; the main loop otherwise spends a
// slice a frame, so a long job spreads over frames and its progress rises.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/async.h"
#include "platform/core/log.h"

namespace sv {
namespace {

// Steps append their number; a worker thread may be the one appending.
struct Trace {
    std::mutex mutex;
    std::vector<int> order;
    std::function<void()> Step(int n, double seconds = 0) {
        return [this, n, seconds] {
            if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            std::lock_guard lock(mutex);
            order.push_back(n);
        };
    }
    std::vector<int> Order() {
        std::lock_guard lock(mutex);
        return order;
    }
};

const char* Name(AsyncBackend b) {
    return b == AsyncBackend::Threads ? "Threads" : "MainLoop";
}

}  // namespace

void PrintTo(AsyncBackend b, std::ostream* os) {
    *os << Name(b);
}

namespace {

class AsyncTest : public ::testing::TestWithParam<AsyncBackend> {
  protected:
    void SetUp() override {
        before_ = AsyncWork::backend();
        AsyncWork::SetBackend(GetParam());
        AsyncWork::SetDeterministic(true);
        Log::Clear();
    }
    void TearDown() override {
        AsyncWork::SetDeterministic(true);
        AsyncWork::SettleForFrame();
        AsyncWork::SetBackend(before_);
    }
    AsyncBackend before_ = AsyncBackend::Threads;
};

TEST_P(AsyncTest, ADeterministicRunFinishesEveryJobAtTheNextFrameInOrder) {
    Trace trace;
    auto a = AsyncJob::Run(std::vector<std::function<void()>>{trace.Step(1), trace.Step(2)});
    auto b = AsyncJob::Run(trace.Step(3));
    AsyncWork::SettleForFrame();
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    EXPECT_FLOAT_EQ(a->progress(), 1.0f);
    std::vector<int> order = trace.Order();
    // Two threads may interleave; each job's own steps keep their order.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_LT(std::find(order.begin(), order.end(), 1), std::find(order.begin(), order.end(), 2));
}

// A step on the main loop may ask to run again (work a piece at a time): it runs in place of
// the next until it stops asking, and its job's progress waits for it; the ask is its own, not
// that of a step it runs of a job it waits for. On a worker the ask does nothing.
TEST_P(AsyncTest, AStepThatAsksToRunAgainOnTheMainLoopRunsAgainBeforeTheNext) {
    const bool mainLoop = GetParam() == AsyncBackend::MainLoop;
    std::vector<int> order;
    std::mutex m;
    auto note = [&](int i) {
        std::lock_guard lock(m);
        order.push_back(i);
    };
    int pieces = 0;
    auto inner = AsyncJob::Run([&] { note(9); });
    auto job = AsyncJob::Run(std::vector<std::function<void()>>{
        [&] {
            EXPECT_EQ(AsyncJob::onMainLoop(), mainLoop);
            inner->Wait();  // its step does not ask: this one's ask stands
            note(1);
            if (++pieces < 3) AsyncJob::RunAgain();
        },
        [&] { note(2); }});
    AsyncWork::SettleForFrame();
    job->Wait();
    EXPECT_FALSE(AsyncJob::onMainLoop());  // outside a step
    const std::vector<int> want =
        mainLoop ? std::vector<int>{9, 1, 1, 1, 2} : std::vector<int>{9, 1, 2};
    std::erase(order, 9);
    order.insert(order.begin(), 9);
    EXPECT_EQ(order, want);
    EXPECT_FLOAT_EQ(job->progress(), 1.0f);
}

TEST_P(AsyncTest, AJobWithoutStepsIsDoneAtOnce) {
    auto job = AsyncJob::Run(nullptr);
    EXPECT_TRUE(job->isDone());
    EXPECT_FLOAT_EQ(job->progress(), 1.0f);
    job->Wait();
}

TEST_P(AsyncTest, AThrowingStepIsLoggedAndEndsOnlyItsJob) {
    Trace trace;
    auto failing = AsyncJob::Run(std::vector<std::function<void()>>{
        trace.Step(1), [] { throw std::runtime_error("no such sprite"); }, trace.Step(2)});
    auto other = AsyncJob::Run(trace.Step(3));
    AsyncWork::SettleForFrame();
    EXPECT_TRUE(failing->isDone());
    EXPECT_TRUE(other->isDone());
    std::vector<int> order = trace.Order();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 3})) << "the steps after the failure never run";
    EXPECT_TRUE(Log::Contains("async: a background job failed: no such sprite"));
}

TEST_P(AsyncTest, WaitReturnsWithTheWorkDoneAndADroppedJobStillRuns) {
    AsyncWork::SetDeterministic(false);
    Trace trace;
    auto job = AsyncJob::Run(std::vector<std::function<void()>>{trace.Step(1), trace.Step(2)});
    job->Wait();
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(trace.Order(), (std::vector<int>{1, 2}));

    AsyncJob::Run(trace.Step(3)).reset();  // nobody holds it, on either backend
    for (int frame = 0; frame < 500 && trace.Order().size() < 3; ++frame) {
        AsyncWork::SettleForFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(trace.Order(), (std::vector<int>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Backends, AsyncTest,
                         ::testing::Values(AsyncBackend::Threads, AsyncBackend::MainLoop),
                         [](const auto& info) { return std::string(Name(info.param)); });

// The main loop's slices: steps of 3 ms against a slice of 8 ms.
class MainLoopSlices : public ::testing::Test {
  protected:
    void SetUp() override {
        before_ = AsyncWork::backend();
        AsyncWork::SetBackend(AsyncBackend::MainLoop);
        AsyncWork::SetDeterministic(false);
    }
    void TearDown() override {
        AsyncWork::SetSlice(AsyncWork::kSliceSeconds);
        AsyncWork::SetDeterministic(true);
        AsyncWork::SettleForFrame();
        AsyncWork::SetBackend(before_);
    }
    AsyncBackend before_ = AsyncBackend::Threads;
};

// The frame loop may give the jobs less than the full slice (a browser that leaves less of a
// frame), between a millisecond and the full slice: fewer steps then run a frame, one at least.
TEST_F(MainLoopSlices, AShorterSliceRunsFewerStepsAFrame) {
    AsyncWork::SetSlice(1.0);
    EXPECT_EQ(AsyncWork::slice(), AsyncWork::kSliceSeconds);
    AsyncWork::SetSlice(-0.01);
    EXPECT_EQ(AsyncWork::slice(), 0.001);
    AsyncWork::SetSlice(0.003);
    Trace trace;
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < 6; ++i)
        steps.push_back(trace.Step(i, 0.002));
    auto job = AsyncJob::Run(std::move(steps));
    std::vector<size_t> ran;
    for (int frame = 0; frame < 12 && !job->isDone(); ++frame) {
        const size_t before = trace.Order().size();
        AsyncWork::SettleForFrame();
        ran.push_back(trace.Order().size() - before);
    }
    ASSERT_TRUE(job->isDone());
    for (size_t n : ran) {
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, 2u);  // the step that crosses 3 ms ends the slice
    }
}

TEST_F(MainLoopSlices, ALongJobSpreadsOverFramesOnTheMainThreadAndItsProgressRises) {
    constexpr int kSteps = 12;
    constexpr double kStep = 0.003;
    static_assert(kSteps * kStep > 3 * AsyncWork::kSliceSeconds);
    Trace trace;
    std::vector<std::function<void()>> steps;
    std::vector<std::thread::id> ranOn;
    for (int i = 0; i < kSteps; ++i)
        steps.push_back([&, step = trace.Step(i, kStep)] {
            step();
            ranOn.push_back(std::this_thread::get_id());
        });
    auto job = AsyncJob::Run(std::move(steps));
    EXPECT_TRUE(trace.Order().empty()) << "nothing runs before the next frame starts";

    std::vector<float> progress;
    for (int frame = 0; frame < 3 * kSteps && !job->isDone(); ++frame) {
        const size_t before = trace.Order().size();
        AsyncWork::SettleForFrame();
        progress.push_back(job->progress());
        // The slice ends with the step that crosses it: never a whole job in one frame. Counted
        // in steps, each of which sleeps at least kStep, not in time, which a busy machine
        // stretches.
        const size_t ran = trace.Order().size() - before;
        EXPECT_LE(ran, static_cast<size_t>(AsyncWork::kSliceSeconds / kStep) + 1)
            << "frame " << frame;
    }
    ASSERT_TRUE(job->isDone());
    EXPECT_GE(progress.size(), 3u) << "the job took several frames";
    EXPECT_GT(progress.front(), 0.0f) << "every frame runs at least one step";
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
    std::vector<int> expected(kSteps);
    for (int i = 0; i < kSteps; ++i)
        expected[i] = i;
    EXPECT_EQ(trace.Order(), expected);
    for (std::thread::id id : ranOn)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(MainLoopSlices, JobsRunOldestFirstAndOneStartedByAStepJoinsTheQueue) {
    Trace trace;
    std::shared_ptr<AsyncJob> inner;
    auto outer = AsyncJob::Run(std::vector<std::function<void()>>{
        trace.Step(1), [&] { inner = AsyncJob::Run(trace.Step(4)); }, trace.Step(2)});
    auto second = AsyncJob::Run(trace.Step(3));
    for (int frame = 0; frame < 10 && trace.Order().size() < 4; ++frame)
        AsyncWork::SettleForFrame();
    EXPECT_EQ(trace.Order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST(AsyncBackendSwitch, JobsKeepTheBackendTheyStartedOn) {
    const AsyncBackend before = AsyncWork::backend();
    AsyncWork::SetDeterministic(false);
    AsyncWork::SetBackend(AsyncBackend::MainLoop);
    Trace trace;
    auto job = AsyncJob::Run(trace.Step(1));
    AsyncWork::SetBackend(AsyncBackend::Threads);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(job->isDone()) << "a main-loop job waits for a frame";
    AsyncWork::SettleForFrame();
    EXPECT_TRUE(job->isDone());
    AsyncWork::SetDeterministic(true);
    AsyncWork::SetBackend(before);
}

}  // namespace
}  // namespace sv
