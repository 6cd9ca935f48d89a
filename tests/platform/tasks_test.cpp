// Timed sequences: run-to-first-wait, scaled waits, next-frame waits, stopping.

#include <gtest/gtest.h>

#include "platform/app/frame.h"
#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace sv {
namespace {

// Each sequence records Time::frameCount() in marks, so a test can compare the exact frames on
// which it resumed. The negative marks in StopsItself are plain position markers, not frames.
class Host : public Behaviour {
  public:
    std::vector<long> marks;  // frame numbers at which the sequence passed a step

    Task Waits(float seconds, int times) {
        for (int i = 0; i < times; ++i) {
            // One mark goes in before each wait and one after the loop, so a full run leaves times
            // + 1 marks: three for times = 2.
            marks.push_back(Time::frameCount());
            co_await WaitForSeconds{seconds};
        }
        marks.push_back(Time::frameCount());
    }
    Task Frames() {
        marks.push_back(Time::frameCount());
        co_await NextFrame{};
        marks.push_back(Time::frameCount());
    }
    Task Until(const bool* flag) {
        // The condition keeps the caller's pointer, so the flag must outlive the sequence.
        co_await WaitUntil{[flag] { return *flag; }};
        marks.push_back(Time::frameCount());
    }
    Task Throws() {
        co_await NextFrame{};
        throw std::runtime_error("sequence failed");
    }
    Task StopsItself() {
        // StartTask runs the body up to its first wait before it returns the handle. This wait
        // gives the test time to store that handle in self before StopTask reads it.
        co_await NextFrame{};
        StopTask(self);
        // Stopping does not cut off the step that is running: this mark is still made, and the
        // sequence ends at the next wait.
        marks.push_back(-1);
        co_await NextFrame{};
        marks.push_back(-2);  // never reached
    }
    TaskHandle self;
};

class TasksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
        host = &GameObject::Create("host").AddComponent<Host>();
    }
    void TearDown() override { Runtime::Reset(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            RunFrame(1.0f / 60.0f);
    }
    Host* host = nullptr;
};

TEST_F(TasksTest, StartingRunsAtOnceToTheFirstWait) {
    host->StartTask(host->Waits(1.0f, 1));
    EXPECT_EQ(host->marks, (std::vector<long>{0}));  // before any frame
}

TEST_F(TasksTest, WaitForSecondsCountsScaledFrameTime) {
    Frames(1);  // frame 1
    host->StartTask(host->Waits(0.1f, 2));
    Frames(12);
    // Six frames of 1/60 s make 0.1 s: resumes at frames 7 and 13.
    EXPECT_EQ(host->marks, (std::vector<long>{1, 7, 13}));
}

TEST_F(TasksTest, WaitsStandStillAtTimeScaleZero) {
    host->StartTask(host->Waits(0.5f, 1));
    Time::setTimeScale(0);
    Frames(200);
    EXPECT_EQ(host->marks.size(), 1u);
    Time::setTimeScale(1);
    // Thirty frames of 1/60 s make up the whole 0.5 s, so the 200 frames at scale 0 must have
    // counted for nothing.
    Frames(30);
    EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(TasksTest, WaitOfZeroOrLessEndsAtTheNextFrame) {
    for (float s : {0.0f, -3.0f}) {
        host->marks.clear();
        Frames(1);
        long now = Time::frameCount();
        host->StartTask(host->Waits(s, 1));
        Frames(1);
        EXPECT_EQ(host->marks, (std::vector<long>{now, now + 1})) << s;
    }
    // Also at time scale 0: the next frame comes regardless.
    Time::setTimeScale(0);
    host->marks.clear();
    host->StartTask(host->Frames());
    Frames(1);
    EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(TasksTest, WaitUntilChecksEachFrame) {
    bool flag = false;
    host->StartTask(host->Until(&flag));
    Frames(3);
    EXPECT_TRUE(host->marks.empty());
    flag = true;
    Frames(1);
    // The checks on frames 1 to 3 see false. The flag is set before frame 4, whose check lets the
    // sequence go on.
    EXPECT_EQ(host->marks, (std::vector<long>{4}));
}

TEST_F(TasksTest, DeactivationStopsTheSequenceForGood) {
    TaskHandle h = host->StartTask(host->Waits(0.05f, 5));
    host->gameObject().SetActive(false);
    EXPECT_FALSE(Tasks::IsRunning(h));
    host->gameObject().SetActive(true);
    Frames(60);
    // The single mark is the one made at the start. Sixty frames would cover all five waits of
    // 0.05 s, so a sequence that resumed on reactivation would show here.
    EXPECT_EQ(host->marks.size(), 1u);
}

TEST_F(TasksTest, DestroyStopsTheSequence) {
    host->StartTask(host->Waits(0.05f, 5));
    Destroy(host->gameObject());
    Frames(60);
    EXPECT_EQ(Tasks::Count(), 0u);
}

TEST_F(TasksTest, StartingOnAnInactiveObjectLogsAndDoesNothing) {
    host->gameObject().SetActive(false);
    TaskHandle h = host->StartTask(host->Waits(1, 1));
    EXPECT_TRUE(h.empty());
    // No marks means that the body did not run even to its first wait.
    EXPECT_TRUE(host->marks.empty());
    ASSERT_FALSE(Log::Entries().empty());
    EXPECT_EQ(Log::Entries().back().level, LogLevel::Error);
}

TEST_F(TasksTest, HandlesStopOneSequenceAndAnExceptionEndsOnlyItsOwn) {
    TaskHandle a = host->StartTask(host->Waits(0.05f, 3));
    TaskHandle b = host->StartTask(host->Throws());
    EXPECT_NE(a, b);
    // Two frames are about 0.033 s: enough for b to resume and throw, but short of a's first wait
    // of 0.05 s, so a must still be running.
    Frames(2);
    EXPECT_FALSE(Tasks::IsRunning(b));
    EXPECT_TRUE(Tasks::IsRunning(a));
    host->StopTask(a);
    EXPECT_FALSE(Tasks::IsRunning(a));
    host->StopTask(a);  // again: nothing
    host->StopTask(TaskHandle{});
    EXPECT_TRUE(Log::Contains("exception in timed sequence: sequence failed"));
}

TEST_F(TasksTest, ASequenceMayStopItself) {
    host->self = host->StartTask(host->StopsItself());
    Frames(3);
    EXPECT_EQ(host->marks, (std::vector<long>{-1}));
    EXPECT_EQ(Tasks::Count(), 0u);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A sequence stopped while it waits on a condition frees what it owns exactly once (the
// sanitizer build catches a double free): owning state lives in the sequence's locals.
class Holder : public Behaviour {
  public:
    Task WaitOnShared() {
        auto flag = std::make_shared<bool>(false);
        std::string text(64, 'x');
        int a = 0, b = 0, c = 0;
        // The condition refers to locals in the coroutine's own frame, so it must not be called or
        // kept once that frame is freed.
        co_await WaitUntil{[&flag, &text, &a, &b, &c] { return *flag && text.size() + a + b + c; }};
    }
};

TEST(TasksLifetimeTest, StoppingAWaitUntilFreesItsConditionOnce) {
    Runtime::Reset();
    Holder& h = GameObject::Create("holder").AddComponent<Holder>();
    TaskHandle t = h.StartTask(h.WaitOnShared());
    RunFrame(1.0f / 60.0f);
    h.StopTask(t);
    RunFrame(1.0f / 60.0f);
    TaskHandle u = h.StartTask(h.WaitOnShared());
    // The first sequence ended through StopTask; this one ends through the destruction of its
    // owner, the other way a waiting condition is freed.
    Destroy(h.gameObject());
    RunFrame(1.0f / 60.0f);
    EXPECT_FALSE(Tasks::IsRunning(u));
    Runtime::Reset();
}

}  // namespace
}  // namespace sv
