// Tweens: they advance by the scaled frame time, end on the frame that uses up their duration
// with the exact end value and one callback, and end quietly once their target is destroyed.

#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/app/frame.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/render/sprite.h"

namespace sv {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Log::Clear();
        sprite = &GameObject::Create("sprite").AddComponent<SpriteRenderer>();
    }
    void TearDown() override { Runtime::Reset(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            RunFrame(kDt);
    }
    // Frames run until `tween` has ended; -1 if it still runs after `limit` frames.
    static int FramesToEnd(const Tween& tween, int limit = 1000) {
        for (int n = 1; n <= limit; ++n) {
            RunFrame(kDt);
            if (!tween.isActive()) return n;
        }
        return -1;
    }

    SpriteRenderer* sprite = nullptr;
};

// ---- Scaled time -------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    float timeScale;
    int frames;  // to use up 0.5 s
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class TweenScaleTest : public TweenTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TweenScaleTest, AdvancesByTheScaledFrameTime) {
    Time::setTimeScale(GetParam().timeScale);
    Tween fade = Tweens::FadeAlpha(*sprite, 0, 0.5f);
    Frames(GetParam().frames / 2);
    EXPECT_NEAR(sprite->color.a, 0.5f, 1e-4f) << "half the frames, half the fade";
    EXPECT_TRUE(fade.isActive());
    EXPECT_EQ(FramesToEnd(fade), GetParam().frames - GetParam().frames / 2);
    EXPECT_EQ(sprite->color.a, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, TweenScaleTest,
                         ::testing::Values(ScaleCase{"Full", 1, 30}, ScaleCase{"Half", 0.5f, 60},
                                           ScaleCase{"Quarter", 0.25f, 120}),
                         ::testing::PrintToStringParamName());

TEST_F(TweenTest, StandsStillAtTimeScaleZeroAndGoesOnAfterIt) {
    bool done = false;
    Tween fade = Tweens::FadeAlpha(*sprite, 0, 0.5f).OnComplete([&] { done = true; });
    Frames(15);
    Time::setTimeScale(0);
    Frames(600);
    EXPECT_NEAR(sprite->color.a, 0.5f, 1e-4f);
    EXPECT_TRUE(fade.isActive());
    EXPECT_FALSE(done);
    Time::setTimeScale(1);
    EXPECT_EQ(FramesToEnd(fade), 15);
    EXPECT_TRUE(done);
}

// ---- Completion --------------------------------------------------------------------------

// Durations that are whole numbers of 1/60 s frames on paper, though not in float sums.
class TweenDurationTest : public TweenTest, public ::testing::WithParamInterface<int> {};

TEST_P(TweenDurationTest, EndsOnTheFrameThatUsesUpItsDurationAndCallsBackOnce) {
    const int frames = GetParam();
    GameObject& mover = GameObject::Create("mover");
    mover.transform().setPosition({0, -3, 0});
    std::vector<float> seen;  // y at each callback
    Tween move = Tweens::MoveY(mover.transform(), 0.1f, frames / 60.0f).OnComplete([&] {
        seen.push_back(mover.transform().position().y);
    });
    Frames(frames - 1);
    EXPECT_TRUE(move.isActive());
    EXPECT_TRUE(seen.empty());
    Frames(1);
    EXPECT_FALSE(move.isActive());
    // The end value itself, not a sum that falls a rounding short of it.
    EXPECT_EQ(seen, (std::vector<float>{0.1f}));
    Frames(10);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(mover.transform().position().y, 0.1f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, TweenDurationTest, ::testing::Values(6, 30, 48, 60, 150),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

TEST_F(TweenTest, ZeroDurationEndsOnTheFirstFrameAtItsEndValue) {
    int calls = 0;
    Tweens::FadeAlpha(*sprite, 0.25f, 0).OnComplete([&] { ++calls; });
    EXPECT_EQ(sprite->color.a, 1.0f) << "nothing moves before a frame";
    Frames(1);
    EXPECT_EQ(sprite->color.a, 0.25f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ATweenStartedByACallbackFirstMovesOnTheNextFrame) {
    Tweens::FadeAlpha(*sprite, 0, 0.1f).OnComplete([this] { Tweens::FadeAlpha(*sprite, 1, 0.1f); });
    Frames(6);
    EXPECT_EQ(sprite->color.a, 0.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    Frames(1);
    EXPECT_NEAR(sprite->color.a, 1 / 6.0f, 1e-4f);
    Frames(5);
    EXPECT_EQ(sprite->color.a, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutTheCallback) {
    bool done = false;
    Tween fade = Tweens::FadeAlpha(*sprite, 0, 1).OnComplete([&] { done = true; });
    Frames(30);
    fade.Kill();
    const float at = sprite->color.a;
    Frames(60);
    EXPECT_EQ(sprite->color.a, at);
    EXPECT_FALSE(fade.isActive());
    EXPECT_FALSE(done);
}

// ---- Destroyed targets -------------------------------------------------------------------

enum class Gone { Object, Parent, Component };

struct GoneCase {
    const char* name;
    Gone what;
    friend void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }
};

class TweenTargetGoneTest : public TweenTest, public ::testing::WithParamInterface<GoneCase> {};

// The apply step holds a raw pointer to the renderer: a tween that ran it once the renderer
// is freed would count the call here and trip the address sanitizer.
TEST_P(TweenTargetGoneTest, EndsQuietlyWithoutTouchingIt) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child");
    child.transform().SetParent(&parent.transform());
    SpriteRenderer* target = &child.AddComponent<SpriteRenderer>();
    Ref<SpriteRenderer> alive = *target;
    int applied = 0;
    bool done = false;
    Tween tween = Tweens::To(Ref<Object>(target), 1, 0, 1.0f, [target, &applied](float a) {
                      target->color.a = a;
                      ++applied;
                  }).OnComplete([&] { done = true; });
    Frames(30);
    switch (GetParam().what) {
        case Gone::Object:
            Destroy(child);
            break;
        case Gone::Parent:
            Destroy(parent);
            break;
        case Gone::Component:
            Destroy(*target);
            break;
    }
    Frames(1);  // the destroy takes effect at the end of this frame
    ASSERT_FALSE(alive);
    const int before = applied;
    Frames(60);
    EXPECT_EQ(applied, before);
    EXPECT_FALSE(tween.isActive());
    EXPECT_FALSE(done);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
    EXPECT_TRUE(Log::Entries().empty()) << Log::Entries().front().text;
}

INSTANTIATE_TEST_SUITE_P(Targets, TweenTargetGoneTest,
                         ::testing::Values(GoneCase{"Object", Gone::Object},
                                           GoneCase{"Parent", Gone::Parent},
                                           GoneCase{"Component", Gone::Component}),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace sv
