// The reload retry: at most one pending per unit, 10 s of scaled time later, lost with the
// registry at a scene load (the unit then stays without retries), held while time stands
// still; and the registry of named timed sequences it runs in.

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_tool.h"
#include "ads/coroutines_manager.h"
#include "ads/google_banner.h"
#include "ads/google_interstitial.h"
#include "ads/google_reward.h"
#include "ads/google_rewarded_interstitial.h"
#include "ads_fixture.h"
#include "platform/core/scene_manager.h"

namespace sv::test {
namespace {

using adsdk::Simulation;

// Each kind's failure that schedules a retry, and the line its retry writes (none for the
// rewarded unit). Failing loads the unit as the manager or a retry would.
struct Kind {
    // Also becomes the test's name suffix through PrintTo, so it must hold only letters, digits
    // and underscores.
    const char* name;
    // A factory and not a ready unit: this table is built before any test has written an ad-unit
    // file, and the units read their ids from that file when constructed.
    std::shared_ptr<GoogleAdBase> (*make)();
    void (*fail)(GoogleAdBase& unit);
    const char* retryLine;
    friend void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }
};

// Fill is switched back on once the failure has arrived, so that the load made by the retry can
// succeed.
void FailLoading(GoogleAdBase& unit) {
    Simulation::SetFill(false);
    unit.Load();
    RunFor(1);
    Simulation::SetFill(true);
}
// Here the load succeeds and the show fails. The switch is reset afterwards, so that the advert
// fetched by the retry can open.
void FailShowing(GoogleAdBase& unit) {
    Simulation::SetShowFails(true);
    unit.Load();
    RunFor(1);
    unit.Show({});
    RunFor(0.1);
    Simulation::SetShowFails(false);
}

// The two rewarded kinds fail at showing because a failed load schedules no retry for them.
const Kind kKinds[] = {
    {"Banner",
     []() -> std::shared_ptr<GoogleAdBase> { return std::make_shared<GoogleBanner>("b1", false); },
     FailLoading, "定时加载：b1"},
    {"Interstitial",
     []() -> std::shared_ptr<GoogleAdBase> {
         return std::make_shared<GoogleInterstitial>("i1", false);
     },
     FailLoading, "定时加载：i1"},
    {"Reward",
     []() -> std::shared_ptr<GoogleAdBase> { return std::make_shared<GoogleReward>("r1", false); },
     FailShowing, nullptr},
    {"RewardedInterstitial",
     []() -> std::shared_ptr<GoogleAdBase> {
         return std::make_shared<GoogleRewardedInterstitial>("ri1", false);
     },
     FailShowing, "定时加载：ri1"},
};

class ReloadRetry : public AdsFixture, public ::testing::WithParamInterface<Kind> {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        if (!SceneManager::Exists("AdsTestScene"))
            SceneManager::Register("AdsTestScene", {{}, [](Scene&) {}});
        // Must come before the unit is made, since its constructor reads the key table from the
        // loaded file.
        LoadAdFile();
        unit = GetParam().make();
    }
    // Gives 0 for the kind whose retry writes no line, so its tests rest on the flag and the
    // registry alone.
    int RetryLines() const { return GetParam().retryLine ? Count(GetParam().retryLine) : 0; }
    static size_t Pending(const std::string& name) {
        // Looks the object up by name first, because Instance() would create a missing registry
        // and hide that a scene load had removed it.
        GameObject* registry = GameObject::Find("CoroutinesManager");
        if (!registry) return 0;
        size_t running = 0;
        // The list is null for a name never opened, and it keeps finished handles, so only those
        // still running are counted.
        if (const auto* list = CoroutinesManager::Instance().GetListByName(name))
            for (TaskHandle h : *list)
                running += Tasks::IsRunning(h);
        return running;
    }
    // After a retry the unit holds a loaded advert again: a show puts it on screen.
    bool ShowsOnceLoaded() {
        RunFor(1);
        unit->Show({});
        // A banner is not a full-screen advert, so both places are checked to cover the four
        // kinds.
        return Simulation::visibleBanner() ||
               Simulation::fullscreen().kind != adsdk::FullscreenKind::None;
    }
    // The name a unit's retry is registered under, for example "b1_Wait" for the banner with key
    // b1.
    std::string WaitName() const { return unit->adkey + "_Wait"; }

    std::shared_ptr<GoogleAdBase> unit;
};

TEST_P(ReloadRetry, OnePendingPerUnitAndItClearsTheFlagBeforeLoading) {
    GetParam().fail(*unit);
    GetParam().fail(*unit);  // within 10 s of the first
    EXPECT_TRUE(unit->isWaitTime);
    EXPECT_EQ(Pending(WaitName()), 1u);
    EXPECT_EQ(CoroutinesManager::Instance().GetListByName(WaitName())->size(), 1u);
    // For a banner each failure takes 1 s, so this ends at 1 + 1 + 9.5 = 11.5 s, while the retry
    // of the first failure is due by 11 s.
    RunFor(9.5);
    EXPECT_EQ(RetryLines(), GetParam().retryLine ? 1 : 0);
    EXPECT_FALSE(unit->isWaitTime);
    EXPECT_EQ(Pending(WaitName()), 0u);
    EXPECT_TRUE(ShowsOnceLoaded());
}

TEST_P(ReloadRetry, OnceItHasRunTheNextFailureSchedulesAnother) {
    GetParam().fail(*unit);
    RunFor(10);
    // Stops the test if the first retry has not run, as a flag still set would keep the next
    // failure from scheduling one.
    ASSERT_FALSE(unit->isWaitTime);
    GetParam().fail(*unit);
    EXPECT_TRUE(unit->isWaitTime);
    EXPECT_EQ(Pending(WaitName()), 1u);
    EXPECT_EQ(CoroutinesManager::Instance().GetListByName(WaitName())->size(),
              2u);  // and the finished one
}

TEST_P(ReloadRetry, ASceneLoadEndsItAndLeavesTheUnitWithoutRetries) {
    GetParam().fail(*unit);
    SceneManager::LoadScene("AdsTestScene");
    RunFor(0.1);
    // Unlike LoadJsonFile, the registry goes with its scene. Find is used because Instance() would
    // make a new one.
    EXPECT_EQ(GameObject::Find("CoroutinesManager"), nullptr);
    RunFor(15);
    EXPECT_EQ(RetryLines(), 0);
    // Clearing the flag is the retry's own work, so once the retry is lost the flag stays set.
    EXPECT_TRUE(unit->isWaitTime);
    GetParam().fail(*unit);
    EXPECT_EQ(GameObject::Find("CoroutinesManager"), nullptr);  // nothing asked for a retry
    RunFor(15);
    EXPECT_EQ(RetryLines(), 0);
}

TEST_P(ReloadRetry, TimeScaleZeroHoldsIt) {
    // Set before the failure, so no part of the wait can pass; load and show results still arrive
    // at scale 0.
    Time::setTimeScale(0);
    GetParam().fail(*unit);
    RunFor(20);
    EXPECT_EQ(RetryLines(), 0);
    EXPECT_TRUE(unit->isWaitTime);
    Time::setTimeScale(1);
    // The whole 10 s is still to run, since the 20 s spent at scale 0 counted for nothing.
    RunFor(10.5);
    EXPECT_FALSE(unit->isWaitTime);
    EXPECT_EQ(RetryLines(), GetParam().retryLine ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReloadRetry, ::testing::ValuesIn(kKinds),
                         ::testing::PrintToStringParamName());

// --- the registry ---

using Registry = AdsFixture;

// Longer than any test here runs, so a sequence that is no longer running was stopped by the
// registry and did not simply end.
Task WaitLong() {
    co_await WaitForSeconds{100};
}

TEST_F(Registry, ForcedOpenStopsWhatRunsUnderTheNameAndKeepsOnlyTheNewOne) {
    CoroutinesManager& registry = CoroutinesManager::Instance();
    // With false as the last argument a sequence joins those already running under the name; with
    // true it replaces them.
    const TaskHandle a = registry.Open("n", WaitLong(), false);
    const TaskHandle b = registry.Open("n", WaitLong(), false);
    const TaskHandle other = registry.Open("m", WaitLong(), false);
    EXPECT_EQ(*registry.GetListByName("n"), (std::vector<TaskHandle>{a, b}));
    Log::Clear();
    const TaskHandle c = registry.Open("n", WaitLong(), true);
    // The number matches the two entries, a and b, listed when the forced call comes in.
    EXPECT_EQ(Lines(), std::vector<std::string>{"Count2"});
    EXPECT_FALSE(Tasks::IsRunning(a));
    EXPECT_FALSE(Tasks::IsRunning(b));
    EXPECT_TRUE(Tasks::IsRunning(c));
    EXPECT_TRUE(Tasks::IsRunning(other));
    EXPECT_EQ(*registry.GetListByName("n"), std::vector<TaskHandle>{c});
    // An unknown name gives null, so callers must check before they use the list.
    EXPECT_EQ(registry.GetListByName("unknown"), nullptr);
}

TEST_F(Registry, CloseStopsOnlyAHandleListedUnderItsName) {
    CoroutinesManager& registry = CoroutinesManager::Instance();
    const TaskHandle a = registry.Open("n", WaitLong(), false);
    const TaskHandle other = registry.Open("m", WaitLong(), false);
    // Each of these three calls must do nothing: a live handle of another name, an empty handle,
    // and a name never opened.
    registry.Close("n", other);  // listed, but under another name
    registry.Close("n", TaskHandle{});
    registry.Close("unknown", a);
    EXPECT_TRUE(Tasks::IsRunning(a));
    EXPECT_TRUE(Tasks::IsRunning(other));
    registry.Close("n", a);
    EXPECT_FALSE(Tasks::IsRunning(a));
    // Closing the last handle leaves an empty list under the name, not null.
    EXPECT_TRUE(registry.GetListByName("n")->empty());
}

TEST_F(Registry, IsFoundByNameAndMadeAfreshOnceItsObjectIsGone) {
    CoroutinesManager& first = CoroutinesManager::Instance();
    EXPECT_EQ(&first, &CoroutinesManager::Instance());
    EXPECT_EQ(&first.gameObject(), GameObject::Find("CoroutinesManager"));
    Destroy(first.gameObject());
    RunFor(0.1);
    EXPECT_EQ(GameObject::Find("CoroutinesManager"), nullptr);
    CoroutinesManager& second = CoroutinesManager::Instance();
    // Sequences listed in the destroyed registry are not carried over to the new one.
    EXPECT_TRUE(second.dictIenumerator.empty());
    EXPECT_NE(GameObject::Find("CoroutinesManager"), nullptr);
}

TEST_F(Registry, WaitTimeCallsItsActionAfterScaledSeconds) {
    int called = 0;
    CoroutinesManager::Instance().Open("w", AdTool::Instance().WaitTime(2, [&] { ++called; }),
                                       false);
    // Stops 0.1 s short of the 2 s wait; the next step brings the total to 2.1 s, just past it.
    RunFor(1.9);
    EXPECT_EQ(called, 0);
    RunFor(0.2);
    EXPECT_EQ(called, 1);
}

}  // namespace
}  // namespace sv::test
