/*
 * Turns measured frame times into whole steps of game time, and runs the phases of one frame in a
 * fixed order. The clock keeps its rate, carry and correction between calls, so it has to see each
 * frame once and in order. RunFrame gives the time to Time before physics and tweens read
 * deltaTime back from it.
 */
#include "platform/app/frame.h"

#include <algorithm>
#include <cmath>

#include "platform/ads_sdk/simulation.h"
#include "platform/core/async.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/task.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/io/prefs.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_system.h"

namespace sv {

float FrameClock::Next(double seconds) {
    constexpr double kPayBack = 4, kRetake = 8;
    const double steps = seconds * kStepsPerSecond;
    const double carry = carry_ + steps - static_cast<double>(rate_ + correction_);
    long n = 0;
    if (rate_ < 0 || std::fabs(steps - static_cast<double>(rate_)) > kRetake ||
        std::fabs(carry) > kRetake) {
        // The rate follows even a stall, so the normal frame after it comes through here again.
        // With 3.4 steps carried at a rate of 12, a frame of 40.2 gives 44 and leaves -0.4; the
        // next one of 12 is 28 away from the new rate of 40.
        rate_ = std::max(0L, std::lround(steps));
        correction_ = 0;
        n = std::max(0L, std::lround(steps + carry_));
    } else {
        if (correction_ == 0 && std::fabs(carry) > kPayBack)
            correction_ = carry > 0 ? 1 : -1;
        else if (correction_ != 0 && (carry > 0) != (correction_ > 0))
            correction_ = 0;
        n = std::max(0L, rate_ + correction_);
    }
    carry_ += steps - static_cast<double>(n);
    return static_cast<float>(n) / kStepsPerSecond;
}

void RunFrame(float unscaledDt) {
    Runtime& rt = Runtime::Get();
    AsyncWork::SettleForFrame();  // deterministic runs: background work finishes by now
    Time::BeginFrame(unscaledDt);
    adsdk::Simulation::HandOver();  // the ads SDK's events reach the ad units here
    Input::BeginFrame();
    UI::ProcessPointer();
    Physics::Simulate(Time::deltaTime());
    rt.StartNewBehaviours();
    rt.UpdateBehaviours();
    Tasks::ResumeDue();
    Tweens::Advance(Time::deltaTime());
    rt.ApplyPendingDestroys();
    // A failed save is tried again after a back-off, and at once when the scene has changed.
    if (SceneManager::ApplyPendingSwitch())
        Prefs::RetryNow();
    else
        Prefs::Service();
}

}  // namespace sv
