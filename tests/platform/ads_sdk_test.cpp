// The simulated ads SDK: its network policy, timings, the viewer, and the hand-over of its
// events from its own thread to the main thread at the frame's hand-over step.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/ads_sdk/simulation.h"
#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/io/reachability.h"

namespace sv::adsdk {
namespace {

// Drives the SDK through simulated frames and checks which events reach the main thread, in what
// order and in which frame. Handlers built by Note append "name@frame" to the fixture's list,
// while Run moves the clock on in steps of kDt, so a delay of 0.5 s appears as 30 frames.
// Simulation decides the outcome before an advert loads or shows, and afterwards reports or closes
// what is on screen. Expected frame numbers count from the last Runtime::Reset, in SetUp or at the
// start of a case, so a frame added to a test shifts the numbers after it.
constexpr float kDt = 1.0f / 60;

class AdsSdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        // Pins the reported connection so that results do not depend on the machine running the
        // tests; TearDown clears it again for other tests.
        Reachability::SetOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        Runtime::Reset();
        Reachability::ClearOverride();
    }

    // Runs frames until `seconds` of unscaled time have passed.
    static void Run(double seconds) {
        // The 1e-9 absorbs rounding in the summed frame times. Without it a clock a hair under the
        // target would cost one more frame, and the exact frame numbers below would be off by one.
        const double until = Time::unscaledTime() + seconds - 1e-9;
        while (Time::unscaledTime() < until)
            RunFrame(kDt);
    }

    // Records "name@frame" for every event, and that it came on the main thread.
    std::function<void()> Note(std::string name) {
        // The name is copied because the handler runs long after Note returns. The frame number is
        // read when the handler runs, so it records delivery and not registration.
        return [this, name] {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            events.push_back(name + "@" + std::to_string(Time::frameCount()));
        };
    }
    template <class T>
    std::function<void(const T&)> NoteWith(std::string name) {
        // Adapts Note to events that carry a value; the value itself is dropped.
        auto note = Note(std::move(name));
        return [note](const T&) { note(); };
    }
    std::function<void(const AdError&)> NoteError(std::string name) {
        // Puts the error's message into the recorded name, giving for example "failed:No
        // fill.@31", so one string checks the cause and the frame.
        return [this, name](const AdError& e) { Note(name + ":" + e.message)(); };
    }

    static AdRequest Request() { return AdRequest::Builder().AddKeyword("game").Build(); }

    // Taken as the fixture is built, on the thread that later runs the frames.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> events;
};

TEST_F(AdsSdkTest, InitializeCompletesOnTheSdkThreadAndTheExecutorBringsWorkBack) {
    std::thread::id completedOn;
    MobileAds::Initialize([&](const InitializationStatus&) {
        completedOn = std::this_thread::get_id();
        // Note only builds the handler here, on whichever thread completes the initialisation. The
        // event list is touched later, when the executor runs that handler on the main thread, so
        // it needs no lock.
        MobileAds::ExecuteOnMainThread(Note("main"));
    });
    // 0.15 s is 9 frames, short of the completion at 0.2 s; the next 0.1 s carries the clock past
    // it.
    Run(0.15);
    EXPECT_TRUE(events.empty());
    Run(0.1);
    // A default-constructed id stands for no thread, so this fails if the completion callback
    // never ran.
    EXPECT_NE(completedOn, std::thread::id());
    // Without the SDK thread (background work on the main loop) the hand-over runs it.
    if (AsyncWork::backend() == AsyncBackend::Threads)
        EXPECT_NE(completedOn, mainThread);
    else
        EXPECT_EQ(completedOn, mainThread);
    EXPECT_EQ(events, (std::vector<std::string>{"main@12"}));  // 0.2 s is frame 12's clock
}

TEST_F(AdsSdkTest, LoadOutcomeFollowsThePolicy) {
    struct Case {
        const char* name;
        bool network, fill;
        double latency;
        std::vector<std::string> events;
    };
    // Each load starts after one frame, so 0.5 s gives 1 + 30 = 31 and 1.0 s gives 61. With no
    // latency the event still waits for the next frame's hand-over, frame 2, and is not raised
    // inside LoadAd.
    const Case cases[] = {
        {"filled", true, true, 0.5, {"loaded@31"}},
        {"no network", false, true, 0.5, {"failed:Network error.@31"}},
        {"no fill", true, false, 0.5, {"failed:No fill.@31"}},
        {"slow", true, true, 1.0, {"loaded@61"}},
        {"at once", true, true, 0, {"loaded@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        events.clear();
        Simulation::SetNetwork(c.network);
        Simulation::SetFill(c.fill);
        Simulation::SetLatency(c.latency);
        RunFrame(kDt);
        InterstitialAd ad("unit");
        ad.OnAdLoaded += Note("loaded");
        ad.OnAdFailedToLoad += NoteError("failed");
        ad.LoadAd(Request());
        Run(2);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(ad.IsLoaded(), c.network && c.fill);
    }
}

TEST_F(AdsSdkTest, ThreeFailuresInAMinuteRefuseThatUnitAtOnceForThirtySeconds) {
    Simulation::SetFill(false);
    RunFrame(kDt);
    std::vector<std::string> messages;
    auto load = [&](const std::string& unit) {
        auto ad = std::make_shared<RewardedAd>(unit);
        // The handler holds references to the unit name and the message list, so the load must
        // finish within the Run below, before this lambda returns.
        ad->OnAdFailedToLoad +=
            [&](const AdError& e) { messages.push_back(unit + ":" + e.message); };
        ad->LoadAd(Request());
        Run(1);
    };
    for (int i = 0; i < 3; ++i)
        load("a");
    load("b");  // another unit is not held back
    // With fill back on, the next load of "a" could only fail through the refusal, which the last
    // expected message confirms.
    Simulation::SetFill(true);
    load("a");
    EXPECT_EQ(messages,
              (std::vector<std::string>{"a:No fill.", "a:No fill.", "a:No fill.", "b:No fill.",
                                        "a:Too many recently failed requests."}));
    Run(29);  // 30 s after the third failure
    messages.clear();
    load("a");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AdsSdkTest, ALoadedAdvertExpiresAfterAnHour) {
    InterstitialAd ad("unit");
    ad.LoadAd(Request());
    Run(1);
    EXPECT_TRUE(ad.IsLoaded());
    // Brackets the hour: about 3599 s after the request the advert is still loaded, and 2 s later,
    // at about 3601 s, it is not.
    Run(3598);
    EXPECT_TRUE(ad.IsLoaded());
    Run(2);
    EXPECT_FALSE(ad.IsLoaded());
}

struct ShowCase {
    const char* name;
    Viewer viewer;
    bool showFails;
    // The complete expected list, in order, so an unexpected extra event fails the case too.
    std::vector<std::string> events;
};

TEST_F(AdsSdkTest, RewardedShowsFollowTheViewer) {
    // Loaded in frame 30 and shown after frame 31: opened at frame 32, the countdown ends 5 s
    // (300 frames) after the show.
    const ShowCase cases[] = {
        {"earns", Viewer::Earn, false, {"opening@32", "reward@331", "closed@361"}},
        {"skips", Viewer::Skip, false, {"opening@32", "closed@151"}},
        {"fails", Viewer::Earn, true, {"failedToShow:The advert could not be shown.@32"}},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        events.clear();
        Simulation::SetViewer(c.viewer);
        Simulation::SetShowFails(c.showFails);
        RewardedAd ad("r");
        ad.OnAdOpening += Note("opening");
        ad.OnAdFailedToShow += NoteError("failedToShow");
        ad.OnUserEarnedReward += NoteWith<Reward>("reward");
        ad.OnAdClosed += Note("closed");
        ad.LoadAd(Request());
        Run(0.5);
        ASSERT_TRUE(ad.IsLoaded());
        RunFrame(kDt);
        ad.Show();
        // Showing uses up the loaded advert at once, even when the show fails.
        EXPECT_FALSE(ad.IsLoaded());
        EXPECT_EQ(Simulation::fullscreen().kind,
                  c.showFails ? FullscreenKind::None : FullscreenKind::Rewarded);
        Run(10);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::None);
    }
}

TEST_F(AdsSdkTest, TheViewerClosesAnInterstitialAfterThreeSecondsAndAScriptCanCloseSooner) {
    InterstitialAd ad("i");
    ad.OnAdOpening += Note("opening");
    ad.OnPaidEvent += NoteWith<AdValue>("paid");
    ad.OnAdClosed += Note("closed");
    ad.LoadAd(Request());
    Run(0.5);
    ad.Show();
    Run(5);
    // Shown after frame 30 and closed 180 frames later, at 210. That is before the 5 s countdown
    // ends, so no "paid" event is expected although a handler is attached.
    EXPECT_EQ(events, (std::vector<std::string>{"opening@31", "closed@210"}));

    events.clear();
    ad.LoadAd(Request());
    Run(0.5);
    ad.Show();
    Run(1);
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::Interstitial);
    EXPECT_TRUE(Simulation::CloseFullscreen());
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::None);
    // A second close finds nothing on screen and says so by returning false.
    EXPECT_FALSE(Simulation::CloseFullscreen());
    // Runs past the 3 s at which the viewer would have closed the advert, so a repeated close
    // would show up as a third event.
    Run(5);
    ASSERT_EQ(events.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the frame number open.
    EXPECT_EQ(events[1].rfind("closed@", 0), 0u);
}

TEST_F(AdsSdkTest, WithoutTheViewerTheAdvertStaysUntilClosedAndPaysAfterItsCountdown) {
    Simulation::SetViewerActive(false);
    InterstitialAd ad("i");
    ad.OnPaidEvent += NoteWith<AdValue>("paid");
    ad.OnAdClosed += Note("closed");
    ad.LoadAd(Request());
    Run(0.5);
    ad.Show();
    Run(4);
    // One second of the 5 s countdown is left after 4 s; the tolerance is slightly more than one
    // frame.
    EXPECT_NEAR(Simulation::fullscreen().countdown, 1.0, 0.02);
    Run(56);
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::Interstitial);
    EXPECT_TRUE(Simulation::fullscreen().rewardGranted);
    Simulation::CloseFullscreen();
    Run(0.1);
    // The show follows frame 30, so payment comes at 30 + 300 = 330. Sixty seconds after the show
    // is frame 3630, and the close made then is delivered in the next one.
    EXPECT_EQ(events, (std::vector<std::string>{"paid@330", "closed@3631"}));
}

TEST_F(AdsSdkTest, RewardedInterstitialLoadsOnceAndRewardsThroughTheShowsCallback) {
    std::shared_ptr<RewardedInterstitialAd> loaded;
    std::optional<std::string> error;
    RewardedInterstitialAd::Load(
        "ri", Request(),
        [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<std::string> e) {
            loaded = std::move(ad);
            error = std::move(e);
            Note("completion")();
        });
    Run(1);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(error);
    // The advert object arrives only through the load callback, so its handlers are attached here,
    // before Show can raise anything.
    loaded->OnAdDidPresentFullScreenContent += Note("present");
    loaded->OnPaidEvent += NoteWith<AdValue>("paid");
    loaded->OnAdDidDismissFullScreenContent += Note("dismiss");
    loaded->Show([&](const Reward& r) {
        EXPECT_EQ(r.amount, 10);
        Note("reward")();
    });
    Run(7);
    EXPECT_EQ(events, (std::vector<std::string>{"completion@30", "present@61", "reward@360",
                                                "paid@360", "dismiss@390"}));

    Simulation::SetNetwork(false);
    RewardedInterstitialAd::Load(
        "ri", Request(),
        [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<std::string> e) {
            loaded = std::move(ad);
            error = std::move(e);
        });
    Run(1);
    // The first load left an advert in this variable, so a null now proves that the failed load's
    // callback ran and passed none.
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error, "Network error.");
}

TEST_F(AdsSdkTest, BannerIsOnScreenWhenShownAndLoadedAndATapOpensThenClosesIt) {
    auto view = BannerView::Create("b", AdSize::Banner(), AdPosition::Bottom);
    view->OnAdLoaded += Note("loaded");
    view->OnAdOpening += Note("opening");
    view->OnAdLeavingApplication += Note("leaving");
    view->OnAdClosed += Note("closed");
    view->LoadAd(Request());
    // Hiding during the load does not stop it: "loaded" still arrives at frame 30, but the banner
    // stays off screen until Show.
    view->Hide();
    Run(1);
    EXPECT_FALSE(Simulation::visibleBanner());
    EXPECT_FALSE(Simulation::TapBanner());
    view->Show();
    view->SetPosition(AdPosition::Top);
    ASSERT_TRUE(Simulation::visibleBanner());
    EXPECT_TRUE(Simulation::visibleBanner()->top);
    EXPECT_TRUE(Simulation::TapBanner());
    Run(2);
    // The tap follows frame 60, so both opening events come at 61 and the close 1 s after the tap,
    // at 120.
    EXPECT_EQ(events,
              (std::vector<std::string>{"loaded@30", "opening@61", "leaving@61", "closed@120"}));
    view.reset();  // dropping the view takes it off the screen
    EXPECT_FALSE(Simulation::visibleBanner());
}

TEST_F(AdsSdkTest, ADestroyedAdvertRaisesNothingButADroppedOneStillDoes) {
    auto destroyed = std::make_shared<RewardedAd>("a");
    destroyed->OnAdLoaded += Note("destroyed");
    destroyed->LoadAd(Request());
    destroyed->Destroy();
    auto dropped = std::make_shared<RewardedAd>("b");
    dropped->OnAdLoaded += Note("dropped");
    dropped->LoadAd(Request());
    // Releases the test's only handle while the load is pending; the event must still arrive.
    dropped.reset();
    Run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"dropped@30"}));
}

TEST_F(AdsSdkTest, DestroyingAShownAdvertTakesItOffTheScreenAtOnce) {
    auto interstitial = std::make_shared<InterstitialAd>("i");
    interstitial->OnAdClosed += Note("closed");
    auto rewarded = std::make_shared<RewardedAd>("r");
    rewarded->OnAdClosed += Note("closed");
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitial;
    RewardedInterstitialAd::Load(
        "ri", Request(),
        [&](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<std::string>) {
            rewardedInterstitial = std::move(ad);
            rewardedInterstitial->OnAdDidDismissFullScreenContent += Note("closed");
        });
    interstitial->LoadAd(Request());
    rewarded->LoadAd(Request());
    Run(1);
    ASSERT_TRUE(rewardedInterstitial);
    // The name doubles as the text expected from FullscreenKindName, so it must match that
    // spelling exactly.
    struct Case {
        const char* name;
        std::function<void()> show, destroy;
    };
    const Case cases[] = {
        {"interstitial", [&] { interstitial->Show(); }, [&] { interstitial->Destroy(); }},
        {"rewarded", [&] { rewarded->Show(); }, [&] { rewarded->Destroy(); }},
        {"rewardedInterstitial", [&] { rewardedInterstitial->Show({}); },
         [&] { rewardedInterstitial->Destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        Run(1);
        EXPECT_STREQ(FullscreenKindName(Simulation::fullscreen().kind), c.name);
        c.destroy();
        EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::None);
        // Long enough to pass the viewer's usual closing time, so a close left pending by the
        // destroyed advert would be recorded.
        Run(10);
    }
    EXPECT_TRUE(events.empty());  // a destroyed advert raises nothing, not even its close
}

TEST_F(AdsSdkTest, AnExceptionInAHandlerIsLoggedAndTheNextHandlerStillRuns) {
    InterstitialAd a("a"), b("b");
    a.OnAdLoaded += [] { throw std::runtime_error("boom"); };
    b.OnAdLoaded += Note("b");
    a.LoadAd(Request());
    b.LoadAd(Request());
    // Both loads fall due in frame 30, so an exception that cut that hand-over short would lose or
    // delay the event of "b".
    Run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"b@30"}));
}

}  // namespace
}  // namespace sv::adsdk
