// The advert units' common state machine, row by row and kind by kind: what each event reports
// to the latest show's callback, what it logs, what is left on screen and whether a retry waits.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/ad_not_implemented_error.h"
#include "ads/google_app_open.h"
#include "ads/google_banner.h"
#include "ads/google_interstitial.h"
#include "ads/google_reward.h"
#include "ads/google_rewarded_interstitial.h"
#include "ads_fixture.h"

namespace sv::test {
namespace {

using adsdk::Simulation;
using enum AdState;

std::shared_ptr<GoogleAdBase> MakeUnit(AdType kind, const std::string& key, bool isTest = false) {
    switch (kind) {
        case AdType::Banner:
            return std::make_shared<GoogleBanner>(key, isTest);
        case AdType::Interstitial:
            return std::make_shared<GoogleInterstitial>(key, isTest);
        case AdType::Reward:
            return std::make_shared<GoogleReward>(key, isTest);
        default:
            return std::make_shared<GoogleRewardedInterstitial>(key, isTest);
    }
}

const char* KeyOf(AdType kind) {
    switch (kind) {
        case AdType::Banner:
            return "b1";
        case AdType::Interstitial:
            return "i1";
        case AdType::Reward:
            return "r1";
        default:
            return "ri1";
    }
}

// "banner" when one is visible, else the full-screen advert's kind ("none" for nothing).
std::string Screen() {
    if (Simulation::visibleBanner()) return "banner";
    return adsdk::FullscreenKindName(Simulation::fullscreen().kind);
}

// --- events. Each starts at time 0 with a new unit, the network up, fill on and a viewer who
// watches to the end, and loads the unit as the manager does; `record` is the caller's
// callback. ---

using Drive = void (*)(GoogleAdBase& unit, const AdStateCallback& record);

void ShowOffline(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    RunFor(1);
    Simulation::SetNetwork(false);
    unit.Show(record);
    RunFor(1);
}
void ShowAfterFailedLoad(GoogleAdBase& unit, const AdStateCallback& record) {
    Simulation::SetFill(false);
    unit.Load();
    RunFor(1);
    Simulation::SetFill(true);
    unit.Show(record);
    RunFor(1);
}
void ShowWhileLoading(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    unit.Show(record);
    RunFor(1);
}
void ShowLoaded(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    RunFor(1);
    unit.Show(record);
}
void FinishLoading(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.callback = record;  // as left by an earlier show
    unit.Load();
    RunFor(1);
}
void FailLoading(GoogleAdBase& unit, const AdStateCallback& record) {
    Simulation::SetFill(false);
    unit.callback = record;
    unit.Load();
    RunFor(1);
}
// A full-screen advert opens when shown; a banner opens its content when tapped.
void Open(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    RunFor(1);
    unit.Show(record);
    Simulation::TapBanner();
    RunFor(0.1);
}
void FailShowing(GoogleAdBase& unit, const AdStateCallback& record) {
    Simulation::SetShowFails(true);
    unit.Load();
    RunFor(1);
    unit.Show(record);
    RunFor(0.1);
}
// The reward comes when the 5 s countdown ends, the viewer closes half a second later.
void EarnReward(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    RunFor(1);
    unit.Show(record);
    RunFor(5.1);
}
// The viewer closes an interstitial after 3 s, a rewarded advert after its reward, a banner's
// content a second after the tap; then the next load finishes.
void Close(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    RunFor(1);
    unit.Show(record);
    Simulation::TapBanner();
    RunFor(7);
}
void CloseEarly(GoogleAdBase& unit, const AdStateCallback& record) {
    Simulation::SetViewer(adsdk::Viewer::Skip);
    Close(unit, record);
}
void Hide(GoogleAdBase& unit, const AdStateCallback& record) {
    unit.Load();
    RunFor(1);
    unit.Show(record);
    RunFor(0.1);
    unit.Hide();
    RunFor(1);
}

struct Row {
    const char* name;
    AdType kind;
    Drive drive;
    std::vector<AdState> states;
    std::vector<std::string> logs;
    std::string screen = "none";
    bool playing = false;
    bool retryPending = false;
    friend void PrintTo(const Row& r, std::ostream* os) {
        *os << AdTypeName(r.kind) << "_" << r.name;
    }
};

const std::string kBannerInit = "谷歌Banner广告初始化成功:b1";
const std::string kBannerLoaded = "Banner加载完成";
const std::string kRiInit = "谷歌插页激励广告初始化成功：ri1";
const std::string kRiLoaded = "激励插页广告事件注册";
const std::string kRiPresented = "插屏激励广告显示完成";
const std::string kRiReward = "激励数量：10";
const std::string kRiPaid = "插屏激励广告，有奖插播广告已收到付费活动";

constexpr AdType B = AdType::Banner, I = AdType::Interstitial, R = AdType::Reward,
                 RI = AdType::RewardedInterstitial;

// Events a kind does not have (a banner that fails to show, a rewarded interstitial hidden by
// the manager) have no row.
const Row kRows[] = {
    // show asked, no network (a banner only when it has a view)
    {"ShowOffline",
     B,
     ShowOffline,
     {NoNetwork},
     {kBannerInit, kBannerLoaded, "GoogleBanner无网络连接，请稍后再试～"}},
    {"ShowOffline", I, ShowOffline, {AdEnter, NoNetwork}, {}},
    {"ShowOffline", R, ShowOffline, {AdEnter, NoNetwork}, {}},
    {"ShowOffline",
     RI,
     ShowOffline,
     {AdEnter, NoNetwork},
     {kRiInit, kRiLoaded, "GoogleRewardedInterstitial无网络连接，请稍后再试～"}},
    // show asked, no advert ready: a banner without a view says nothing; the others reload
    {"ShowAfterFailedLoad",
     B,
     ShowAfterFailedLoad,
     {},
     {kBannerInit, "Banner加载失败No fill."},
     "none",
     false,
     true},
    {"ShowAfterFailedLoad",
     I,
     ShowAfterFailedLoad,
     {AdEnter, AdDefeated},
     {"插屏广告加载失败No fill."},
     "none",
     false,
     true},
    {"ShowAfterFailedLoad", R, ShowAfterFailedLoad, {AdEnter, AdDefeated}, {}},
    {"ShowAfterFailedLoad",
     RI,
     ShowAfterFailedLoad,
     {AdEnter, AdDefeated},
     {kRiInit, "激励插页广告错误：No fill.", "谷歌插页激励广告加载失败，请重新尝试", kRiInit,
      kRiLoaded}},
    // a banner still loading is shown all the same; a full-screen advert is not ready
    {"ShowWhileLoading",
     B,
     ShowWhileLoading,
     {AdEnter, AdPlaying, AdSucceed},
     {kBannerInit, kBannerLoaded},
     "banner",
     true},
    {"ShowWhileLoading", I, ShowWhileLoading, {AdEnter, AdDefeated}, {}},
    {"ShowWhileLoading", R, ShowWhileLoading, {AdEnter, AdDefeated}, {}},
    {"ShowWhileLoading",
     RI,
     ShowWhileLoading,
     {AdEnter, AdDefeated},
     {kRiInit, "谷歌插页激励广告加载失败，请重新尝试", kRiInit, kRiLoaded, kRiLoaded}},
    // show asked, advert ready
    {"ShowLoaded", B, ShowLoaded, {AdEnter}, {kBannerInit, kBannerLoaded}, "banner", true},
    {"ShowLoaded", I, ShowLoaded, {AdEnter}, {}, "interstitial", true},
    {"ShowLoaded", R, ShowLoaded, {AdEnter}, {}, "rewarded", true},
    {"ShowLoaded", RI, ShowLoaded, {AdEnter}, {kRiInit, kRiLoaded}, "rewardedInterstitial", true},
    // advert finished loading
    {"FinishLoading", B, FinishLoading, {AdPlaying, AdSucceed}, {kBannerInit, kBannerLoaded}},
    {"FinishLoading", I, FinishLoading, {}, {}},
    {"FinishLoading", R, FinishLoading, {}, {}},
    {"FinishLoading", RI, FinishLoading, {}, {kRiInit, kRiLoaded}},
    // load failed: banner and interstitial retry
    {"FailLoading",
     B,
     FailLoading,
     {},
     {kBannerInit, "Banner加载失败No fill."},
     "none",
     false,
     true},
    {"FailLoading", I, FailLoading, {}, {"插屏广告加载失败No fill."}, "none", false, true},
    {"FailLoading", R, FailLoading, {}, {}},
    {"FailLoading", RI, FailLoading, {}, {kRiInit, "激励插页广告错误：No fill."}},
    // advert opened
    {"Open",
     B,
     Open,
     {AdEnter},
     {kBannerInit, kBannerLoaded, "Banner广告被点击打开", "Banner被点击，打开商城"},
     "banner",
     true},
    {"Open", I, Open, {AdEnter, AdPlaying}, {}, "interstitial", true},
    {"Open", R, Open, {AdEnter, AdPlaying}, {}, "rewarded", true},
    {"Open", RI, Open, {AdEnter}, {kRiInit, kRiLoaded, kRiPresented}, "rewardedInterstitial", true},
    // advert failed to show: retried, and reported so that a caller paused on AdEnter goes on
    {"FailShowing", R, FailShowing, {AdEnter, AdDefeated}, {}, "none", false, true},
    {"FailShowing",
     RI,
     FailShowing,
     {AdEnter, AdDefeated},
     {kRiInit, kRiLoaded, "插屏激励广告显示失败"},
     "none",
     false,
     true},
    // reward earned: nothing reported, but the unit no longer counts as playing
    {"EarnReward", R, EarnReward, {AdEnter, AdPlaying}, {}, "rewarded"},
    {"EarnReward",
     RI,
     EarnReward,
     {AdEnter},
     {kRiInit, kRiLoaded, kRiPresented, kRiReward, kRiPaid},
     "rewardedInterstitial"},
    // advert closed, then reloaded
    {"Close",
     B,
     Close,
     {AdEnter, AdExit, AdPlaying, AdSucceed},
     {kBannerInit, kBannerLoaded, "Banner广告被点击打开", "Banner被点击，打开商城", "Banner被关闭",
      kBannerInit, kBannerLoaded}},
    {"Close", I, Close, {AdEnter, AdPlaying, AdSucceed}, {}},
    {"Close", R, Close, {AdEnter, AdPlaying, AdSucceed}, {}},
    {"Close",
     RI,
     Close,
     {AdEnter, AdSucceed},
     {kRiInit, kRiLoaded, kRiPresented, kRiReward, kRiPaid, "播放完成,关闭插屏激励广告", kRiInit,
      kRiLoaded}},
    {"CloseEarly", R, CloseEarly, {AdEnter, AdPlaying, AdExit}, {}},
    {"CloseEarly",
     RI,
     CloseEarly,
     {AdEnter, AdExit},
     {kRiInit, kRiLoaded, kRiPresented, "播放未完成,关闭插屏激励广告", kRiInit, kRiLoaded}},
    // hidden by the manager: the banner reports after its new load has started; the rewarded
    // unit only lets its advert go, which stays on screen until the viewer closes it
    {"Hide",
     B,
     Hide,
     {AdEnter, AdExit, AdPlaying, AdSucceed},
     {kBannerInit, kBannerLoaded, kBannerInit, kBannerLoaded}},
    {"Hide", I, Hide, {AdEnter, AdPlaying, AdExit}, {}},
    {"Hide", R, Hide, {AdEnter, AdPlaying, AdExit}, {}, "rewarded", true},
};

class UnitStateMachine : public AdsFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(UnitStateMachine, ReportsLogsAndLeaves) {
    const Row& row = GetParam();
    LoadAdFile();
    std::shared_ptr<GoogleAdBase> unit = MakeUnit(row.kind, KeyOf(row.kind));
    std::vector<AdState> states;
    row.drive(*unit, [&states](AdState s) { states.push_back(s); });
    EXPECT_EQ(states, row.states);
    EXPECT_EQ(Lines(), row.logs);
    EXPECT_EQ(Screen(), row.screen);
    EXPECT_EQ(unit->IsPlaying(), row.playing);
    EXPECT_EQ(unit->isWaitTime, row.retryPending);
    if (!row.states.empty()) {
        EXPECT_EQ(unit->GetAdState(), row.states.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Events, UnitStateMachine, ::testing::ValuesIn(kRows),
                         ::testing::PrintToStringParamName());

// --- construction: the key, the key-to-id table, test mode ---

using UnitConstruction = AdsFixture;

TEST_F(UnitConstruction, KeyIsTrimmedOrTestInTestMode) {
    LoadAdFile();
    struct Case {
        const char* key;
        bool isTest;
        const char* adkey;
    };
    for (const Case& c :
         {Case{"r1", true, "Test"}, Case{" r1 ", false, "r1"}, Case{"\tr2\n", false, "r2"}}) {
        SCOPED_TRACE(c.key);
        const auto unit = MakeUnit(AdType::Reward, c.key, c.isTest);
        EXPECT_EQ(unit->adkey, c.adkey);
        EXPECT_EQ(unit->isTest, c.isTest);
        EXPECT_EQ(unit->adtype, AdType::Reward);
    }
}

TEST_F(UnitConstruction, FirstRowOfAKeyWinsAndEmptyRowsAreSkipped) {
    LoadAdFile(R"({"Reward": [["r1", "A"], [], ["r1", "B"], ["r2", "C", "not read"]]})");
    const auto unit = MakeUnit(AdType::Reward, "r1");
    EXPECT_EQ(*unit->dictID, (std::map<std::string, std::string>{{"r1", "A"}, {"r2", "C"}}));
}

// One table per list of the fetched file, whichever unit reads it first; a new file, new tables.
TEST_F(UnitConstruction, UnitsOfAKindShareOneTableUntilTheFileIsFetchedAgain) {
    LoadAdFile(R"({"Reward": [["r1", "A"], ["r2", "B"]], "Banner": [["b1", "C"]]})");
    const auto r1 = MakeUnit(AdType::Reward, "r1");
    const auto r2 = MakeUnit(AdType::Reward, "r2");
    const auto test = MakeUnit(AdType::Reward, "r1", true);
    const auto b1 = MakeUnit(AdType::Banner, "b1");
    EXPECT_EQ(r1->dictID, r2->dictID);
    EXPECT_EQ(r1->dictID, test->dictID);
    EXPECT_NE(r1->dictID, b1->dictID);
    EXPECT_EQ(*b1->dictID, (std::map<std::string, std::string>{{"b1", "C"}}));

    LoadAdFile(R"({"Reward": [["r1", "D"]]})");
    const auto again = MakeUnit(AdType::Reward, "r1");
    EXPECT_EQ(*again->dictID, (std::map<std::string, std::string>{{"r1", "D"}}));
    EXPECT_EQ(r1->dictID->at("r1"), "A") << "a unit made before keeps the table it read";
}

TEST_F(UnitConstruction, ARowWithoutAnIdOrAMissingListFailsTheConstructor) {
    LoadAdFile(R"({"Reward": [["r1"]]})");
    EXPECT_THROW(MakeUnit(AdType::Reward, "r1"), std::out_of_range);
    EXPECT_THROW(MakeUnit(AdType::Banner, "b1"), JsonError);
}

// The SDK refuses an id at once after three failed loads within a minute; with blanks kept,
// " sim/x " and "sim/x" would count as two ids.
TEST_F(UnitConstruction, UnitIdsReachTheSdkTrimmed) {
    LoadAdFile(R"({"Interstitial": [["i1", " sim/x\t"], ["i2", "sim/x"]]})");
    const auto blanks = MakeUnit(AdType::Interstitial, "i1");
    const auto plain = MakeUnit(AdType::Interstitial, "i2");
    Simulation::SetFill(false);
    for (int i = 0; i < 3; ++i) {
        blanks->Load();
        RunFor(1);
    }
    Simulation::SetFill(true);
    Log::Clear();
    plain->Load();
    RunFor(1);
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"插屏广告加载失败Too many recently failed requests."});
}

TEST_F(UnitConstruction, TestModeShowsTheTestRowsAdvert) {
    LoadAdFile(R"({"Interstitial": [["Test", "sim/test-interstitial"], ["i1", "sim/i1"]]})");
    const auto unit = MakeUnit(AdType::Interstitial, "i1", true);
    ShowLoaded(*unit, {});
    EXPECT_EQ(Screen(), "interstitial");
}

TEST_F(UnitConstruction, AKeyMissingFromItsListLeavesTheUnitWithoutAdvert) {
    LoadAdFile(R"({"Banner": [], "Interstitial": [], "Reward": [], "RewardedInterstitial": []})");
    struct Case {
        AdType kind;
        std::vector<AdState> states;
        std::vector<std::string> logs;
    };
    const Case cases[] = {
        {AdType::Banner, {}, {"GoogleBanner广告位:b1为空", "GoogleBanner对象为空！"}},
        {AdType::Interstitial,
         {AdEnter, AdDefeated},
         {"Interstitial广告位:i1为空", "Interstitial广告位:i1为空",
          "GoogleInterstitial对象为空！"}},
        {AdType::Reward, {AdEnter, AdDefeated}, {}},
        {AdType::RewardedInterstitial,
         {AdEnter, AdDefeated},
         {"RewardedInterstitial广告位:ri1为空", "谷歌插页激励广告加载失败，请重新尝试",
          "RewardedInterstitial广告位:ri1为空", "RewardedInterstitialAd对象为空！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdTypeName(c.kind));
        Log::Clear();
        const auto unit = MakeUnit(c.kind, KeyOf(c.kind));
        std::vector<AdState> states;
        unit->Load();
        unit->Show([&states](AdState s) { states.push_back(s); });
        unit->Hide();
        RunFor(1);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(Lines(), c.logs);
        EXPECT_EQ(Screen(), "none");
    }
}

TEST(GoogleAppOpen, OnlyLoadHideAndGetAdStateAreImplemented) {
    GoogleAppOpen unit;
    unit.Load();
    unit.Hide();
    EXPECT_EQ(unit.GetAdState(), NoNetwork);
    EXPECT_TRUE(unit.adkey.empty());
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"GoogleAppOpen.Show is not implemented", [&] { unit.Show({}); }},
        {"GoogleAppOpen.IsPlaying is not implemented", [&] { (void)unit.IsPlaying(); }},
        {"GoogleAppOpen.SetAdPosition is not implemented",
         [&] { unit.SetAdPosition(BannerPosition::Top); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message << ": nothing raised";
        } catch (const AdNotImplementedError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace sv::test
