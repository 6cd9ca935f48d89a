// The Google ad manager: the units it makes from the file and in which order, the current unit
// of each kind, its refusals, and the unit states it lists for the snapshot.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/google_ad_base.h"
#include "ads/google_manager.h"
#include "ads_fixture.h"

namespace sv::test {
namespace {

using adsdk::Simulation;
using enum AdState;

// "banner top" / "banner bottom" when one is visible, else the full-screen advert's kind.
std::string Screen() {
    // A visible banner hides the full-screen kind from the result, so a case with both on screen
    // would report the banner alone. With neither, the text is "none".
    if (auto b = Simulation::visibleBanner()) return b->top ? "banner top" : "banner bottom";
    return adsdk::FullscreenKindName(Simulation::fullscreen().kind);
}

class Manager : public AdsFixture {
  protected:
    // The file has to be loaded before the manager is built, because the manager makes its units
    // from it on construction. LoadAdFile leaves the log empty, so what a test reads after Start
    // comes from the constructor.
    void Start(const std::string& file = kAdFile) {
        LoadAdFile(file);
        manager = std::make_unique<GoogleManager>(false);
    }
    // Destroyed with the fixture object, which is after TearDown has already reset the runtime.
    std::unique_ptr<GoogleManager> manager;
};

TEST_F(Manager, MakesOneUnitPerKeyInKindThenFileOrderAndConfiguresTheSdk) {
    Start();
    // Five units give seven lines: each key is logged once, and b1 and ri1 add a line of their own
    // as they are set up. Lines() drops the SDK's "ads: " lines, so the configuration is looked up
    // in the full log instead.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"新加载Key=b1", "谷歌Banner广告初始化成功:b1",
                                        "新加载Key=r1", "新加载Key=r2", "新加载Key=i1",
                                        "新加载Key=ri1", "谷歌插页激励广告初始化成功：ri1"}));
    EXPECT_TRUE(Log::Contains("ads: request configuration: 2 test device(s)"));  // SIMULATOR, ours
    EXPECT_FALSE(manager->isTest);
}

TEST_F(Manager, AKeyListedTwiceMakesOneUnitWithTheFirstIdAndLoadsItAgain) {
    Start(R"({"DeviceID": "d", "Banner": [["b1", "A"], ["b1", "B"]], "Reward": [],
              "Interstitial": [], "RewardedInterstitial": []})");
    // The key line appears once but the set-up line twice: the row with "B" finds the unit made
    // for "A" and loads it again, leaving one table entry that still has the id "A".
    EXPECT_EQ(Lines(), (std::vector<std::string>{"新加载Key=b1", "谷歌Banner广告初始化成功:b1",
                                                 "谷歌Banner广告初始化成功:b1"}));
    ASSERT_EQ(manager->dict_Banner.size(), 1u);
    const auto& unit = dynamic_cast<GoogleAdBase&>(*manager->dict_Banner[0].second);
    EXPECT_EQ(unit.dictID->at("b1"), "A");
}

TEST_F(Manager, AHideWithNoCurrentUnitLogsForEveryKindButTheRewardedInterstitial) {
    Start(R"({"DeviceID": "d", "Banner": [], "Reward": [], "Interstitial": [],
              "RewardedInterstitial": []})");
    manager->HideBanner();
    manager->HideReward();
    manager->HideInterstitial();
    manager->HideRewardedInterstitial();
    // Four hides but three lines, since the rewarded interstitial stays silent.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"谷歌Banner对象为空", "谷歌Reward对象为空",
                                                 "谷歌Interstitial对象为空"}));
}

// Requests made once every unit has loaded: what they log, report and leave on screen.
struct Requests {
    const char* name;
    std::function<void(GoogleManager&, const AdStateCallback&)> make;
    // Expected log lines without the SDK's own, so an empty list does not mean the SDK logged
    // nothing.
    std::vector<std::string> lines;
    // Every state the callback receives, in order, over all the requests of the case together.
    std::vector<AdState> states;
    std::string screen;
    friend void PrintTo(const Requests& r, std::ostream* os) { *os << r.name; }
};

const Requests kRequests[] = {
    {"UnknownKeys",
     [](GoogleManager& m, const AdStateCallback& cb) {
         // An unknown key is refused with one line per call, and the callback is not told: the
         // expected states are empty.
         m.ShowBanner("zz", BannerPosition::Top, cb);
         m.ShowReward("zz", cb);
         m.ShowInterstitial("zz", cb);
         m.ShowRewardedInterstitial("zz", cb);
     },
     {"不存在Key=zz", "不存在Key=zz", "不存在Key=zz", "不存在Key=zz"},
     {},
     "none"},
    {"BannerMovesToTheAskedEdgeOnceShown",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowBanner("b1", BannerPosition::Bottom, cb);
     },
     {},
     {AdEnter},
     "banner bottom"},
    {"BannerAlreadyOpenNeitherShowsNorMoves",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowBanner("b1", BannerPosition::Top, cb);
         // Asks for the other edge while the banner is open: it is refused as already open, so the
         // banner stays at the top and no second AdEnter arrives.
         m.ShowBanner("b1", BannerPosition::Bottom, cb);
     },
     {"谷歌Banner已经打开"},
     {AdEnter},
     "banner top"},
    {"RewardAlreadyOpen",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowReward("r1", cb);
         m.ShowReward("r1", cb);
     },
     {"谷歌Reward已经打开"},
     {AdEnter},
     "rewarded"},
    {"InterstitialAlreadyOpen",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowInterstitial("i1", cb);
         m.ShowInterstitial("i1", cb);
     },
     {"谷歌Interstitial广告已经打开"},
     {AdEnter},
     "interstitial"},
    {"RewardedInterstitialAlreadyOpen",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowRewardedInterstitial("ri1", cb);
         m.ShowRewardedInterstitial("ri1", cb);
     },
     {"谷歌RewardedInterstitial已经打开"},
     {AdEnter},
     "rewardedInterstitial"},
    // The first hide reloads and empties the current banner; the second finds none.
    {"HideBannerTwice",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowBanner("b1", BannerPosition::Top, cb);
         m.HideBanner();
         m.HideBanner();
     },
     {"谷歌Banner广告初始化成功:b1", "谷歌Banner对象为空"},
     {AdEnter, AdExit},
     "none"},
    {"HideInterstitialTwice",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowInterstitial("i1", cb);
         // Reports AdExit and gives up the current unit, so the next hide logs that there is none.
         // Unlike the banner case, no set-up line is logged.
         m.HideInterstitial();
         m.HideInterstitial();
     },
     {"谷歌Interstitial对象为空"},
     {AdEnter, AdExit},
     "none"},
    // The shown unit stays current, so both hides reach it; the second finds no advert.
    {"HideRewardTwice",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowReward("r1", cb);
         m.HideReward();
         // Neither logs nor reports, so a single AdExit is expected from two hides. The screen
         // still reads "rewarded" at this point.
         m.HideReward();
     },
     {},
     {AdEnter, AdExit},
     "rewarded"},
    {"HideRewardedInterstitialDoesNothing",
     [](GoogleManager& m, const AdStateCallback& cb) {
         m.ShowRewardedInterstitial("ri1", cb);
         m.HideRewardedInterstitial();
     },
     {},
     {AdEnter},
     "rewardedInterstitial"},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one Manager already has.
class ManagerRequests : public Manager, public ::testing::WithParamInterface<Requests> {};

TEST_P(ManagerRequests, LogReportAndLeave) {
    Start();
    // One simulated second, about 60 frames, lets the units finish loading, so the requests meet
    // loaded adverts. The log is cleared after it to leave out the lines of making and loading
    // them.
    RunFor(1);
    Log::Clear();
    std::vector<AdState> states;
    // No frame runs after this, so the expectations cover only what happens within the calls
    // themselves. That is why a shown reward gives AdEnter here and nothing later.
    GetParam().make(*manager, [&states](AdState s) { states.push_back(s); });
    EXPECT_EQ(Lines(), GetParam().lines);
    EXPECT_EQ(states, GetParam().states);
    EXPECT_EQ(Screen(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Cases, ManagerRequests, ::testing::ValuesIn(kRequests),
                         ::testing::PrintToStringParamName());

TEST_F(Manager, UnitStatesListEveryKeyInKindThenFileOrder) {
    Start();
    RunFor(1);
    manager->ShowBanner("b1", BannerPosition::Top, {});
    manager->ShowReward("r2", {});
    // About six frames: enough for r2 to go on from AdEnter to AdPlaying, while the banner stays
    // at AdEnter.
    RunFor(0.1);
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& [key, state] : manager->UnitStates())
        named.emplace_back(key, AdStateName(state));
    // Units that were not shown list NoNetwork although the fixture has the network on, so here it
    // is the state of an idle unit. Showing r2 does not move it ahead of r1.
    EXPECT_EQ(named, (std::vector<std::pair<std::string, std::string>>{{"b1", "AdEnter"},
                                                                       {"r1", "NoNetwork"},
                                                                       {"r2", "AdPlaying"},
                                                                       {"i1", "NoNetwork"},
                                                                       {"ri1", "NoNetwork"}}));
}

}  // namespace
}  // namespace sv::test
