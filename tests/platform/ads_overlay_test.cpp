// The simulated ads SDK on screen: where its banner and full-screen adverts are drawn, that
// they sit above the game and its UI, the presses they take from the game, and the game's
// sound while a full-screen advert shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/ads_sdk/overlay.h"
#include "platform/ads_sdk/overlay_layout.h"
#include "platform/ads_sdk/simulation.h"
#include "platform/app/frame.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/io/reachability.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace sv::adsdk {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kW = 540, kH = 960;

// The quads a layer range holds, as the area they cover (draw space: origin top-left).
struct Area {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    int batches = 0;
};
Area AreaOf(const DrawList& list, int minLayer, int maxLayer) {
    Area a;
    for (const DrawBatch& b : list.batches) {
        if (b.layer < minLayer || b.layer > maxLayer) continue;
        ++a.batches;
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
            const Vec2 p = list.vertices[list.indices[i]].position;
            a.left = std::min(a.left, p.x), a.right = std::max(a.right, p.x);
            a.top = std::min(a.top, p.y), a.bottom = std::max(a.bottom, p.y);
        }
    }
    return a;
}

DrawList Frame() {
    DrawList list;
    Renderer::BuildDrawList(list);
    return list;
}

// Reads the raw pointer as the ship's steering does, frame by frame: "d" down, "h" held,
// "u" up, "-" nothing.
class PointerProbe final : public Behaviour {
  public:
    std::string seen;
    void Update() override {
        seen += Input::GetPointerDown() ? "d"
                : Input::GetPointerUp() ? "u"
                : Input::GetPointer()   ? "h"
                                        : "-";
    }
};

class AdsOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Input::Reset();
        UI::Reset();
        Screen::SetSize(kW, kH);
        Screen::ClearSafeArea();
        Reachability::SetOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
        Simulation::SetViewerActive(false);  // the player closes adverts here
    }
    void TearDown() override {
        Runtime::Reset();
        Input::Reset();
        Screen::SetDesignSize(0, 0);
        Screen::SetSize(kW, kH);
        Screen::ClearSafeArea();
        Reachability::ClearOverride();
    }

    static void Run(double seconds) {
        const double until = Time::unscaledTime() + seconds - 1e-9;
        while (Time::unscaledTime() < until)
            RunFrame(kDt);
    }
    static AdRequest Request() { return AdRequest::Builder().Build(); }

    std::shared_ptr<BannerView> ShowBanner(AdPosition position) {
        auto view = BannerView::Create("banner", AdSize::Banner(), position);
        view->OnAdOpening += [this] { ++bannerOpened; };
        view->LoadAd(Request());
        Run(0.6);
        return view;
    }
    // Loads and shows a full-screen advert of `kind`; it stays until closed.
    void ShowFullscreen(FullscreenKind kind) {
        if (kind == FullscreenKind::Interstitial) {
            interstitial = std::make_unique<InterstitialAd>("interstitial");
            interstitial->OnAdClosed += [this] { ++closed; };
            interstitial->LoadAd(Request());
            Run(0.6);
            interstitial->Show();
        } else {
            rewarded = std::make_unique<RewardedAd>("rewarded");
            rewarded->OnAdClosed += [this] { ++closed; };
            rewarded->LoadAd(Request());
            Run(0.6);
            rewarded->Show();
        }
        ASSERT_EQ(Simulation::fullscreen().kind, kind);
    }

    // Pointer reports at a screen point (origin bottom-left), as a finger makes them.
    static void Down(Vec2 screen) { Input::PointerDown(screen.x, kH - screen.y); }
    static void Tap(Vec2 screen) {
        Down(screen);
        RunFrame(kDt);
        Input::PointerUp();
        RunFrame(kDt);
    }
    static Vec2 Centre(const ScreenRect& r) {
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }

    // A canvas (scale 0.75 on this screen) with a button; returns the button's click count.
    int& AddButton(const std::string& name, Vec2 anchor, Vec2 size) {
        if (!canvas) canvas = &UIBuild::AddCanvas(Runtime::Get().activeScene(), "Canvas", 100);
        GameObject& go = UIBuild::AddButton(*canvas, name, {anchor, {0, 0}, size}, "", Color{});
        clicks.push_back(std::make_unique<int>(0));
        int& count = *clicks.back();
        go.GetComponent<Button>()->onClick.AddListener([&count] { ++count; });
        return count;
    }

    std::unique_ptr<InterstitialAd> interstitial;
    std::unique_ptr<RewardedAd> rewarded;
    int bannerOpened = 0, closed = 0;
    GameObject* canvas = nullptr;
    std::vector<std::unique_ptr<int>> clicks;
};

// --- what is drawn where ---

TEST_F(AdsOverlayTest, TheBannerSitsCentredAtItsEdgeInsideTheSafeArea) {
    struct Case {
        const char* name;
        int w, h;
        ScreenRect safe;
        AdPosition position;
    };
    const Case cases[] = {
        {"phone, bottom", 540, 960, {0, 0, 540, 960}, AdPosition::Bottom},
        {"phone, top", 540, 960, {0, 0, 540, 960}, AdPosition::Top},
        {"notch and gesture bar, top", 540, 960, {0, 40, 540, 860}, AdPosition::Top},
        {"notch and gesture bar, bottom", 540, 960, {0, 40, 540, 860}, AdPosition::Bottom},
        {"tall phone", 1080, 2340, {0, 0, 1080, 2340}, AdPosition::Bottom},
        {"landscape with side insets", 1280, 720, {60, 0, 1160, 720}, AdPosition::Top},
        {"narrower than a banner", 300, 600, {0, 0, 300, 600}, AdPosition::Bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        Screen::SetSize(c.w, c.h);
        Screen::SetSafeArea(c.safe);
        auto view = ShowBanner(c.position);
        const auto rect = Overlay::bannerRect();
        ASSERT_TRUE(rect);
        const ScreenRect& s = c.safe;
        // Inside the safe area, against the asked edge, centred, in a banner's proportions.
        EXPECT_GE(rect->x, s.x);
        EXPECT_LE(rect->x + rect->width, s.x + s.width);
        if (c.position == AdPosition::Top)
            EXPECT_EQ(rect->y + rect->height, s.y + s.height);
        else
            EXPECT_EQ(rect->y, s.y);
        EXPECT_NEAR(rect->x - s.x, s.x + s.width - rect->x - rect->width, 1);
        EXPECT_NEAR(rect->width * 50.0 / 320, rect->height, 1);
        // Wider than most of a phone's width, never more than the safe area's.
        EXPECT_GE(rect->width, std::min(s.width, s.height) * 0.85);

        // Every quad of the advert lies on the strip.
        const Area a = AreaOf(Frame(), kAdsLayer, kAdsLayer);
        ASSERT_GT(a.batches, 0);
        EXPECT_EQ(a.left, rect->x);
        EXPECT_EQ(a.right, rect->x + rect->width);
        EXPECT_EQ(a.bottom, c.h - rect->y);
        EXPECT_EQ(a.top, c.h - rect->y - rect->height);
    }
}

TEST_F(AdsOverlayTest, NothingShowsOrTakesPressesWithoutAVisibleBanner) {
    auto view = BannerView::Create("banner", AdSize::Banner(), AdPosition::Bottom);
    auto nothingThere = [] {
        EXPECT_FALSE(Overlay::bannerRect());
        EXPECT_EQ(AreaOf(Frame(), kAdsLayer, kAdsLayer).batches, 0);
        Down({270, 30});  // where the banner would be
        RunFrame(kDt);
        EXPECT_TRUE(Input::GetPointerDown());
        Input::PointerUp();
        RunFrame(kDt);
    };
    {
        SCOPED_TRACE("not loaded yet");
        nothingThere();
    }
    view->LoadAd(Request());
    view->Hide();
    Run(0.6);
    {
        SCOPED_TRACE("loaded, hidden");
        nothingThere();
    }
    view->Show();
    ASSERT_TRUE(Overlay::bannerRect());
    view->Destroy();
    {
        SCOPED_TRACE("destroyed");
        nothingThere();
    }
}

TEST_F(AdsOverlayTest, TheFullscreenAdvertCoversTheScreenAboveEveryCanvasAndTheBanner) {
    AddButton("Under", Anchor::Center, {720, 1280});
    auto banner = ShowBanner(AdPosition::Bottom);
    ShowFullscreen(FullscreenKind::Rewarded);
    std::weak_ptr<const Bitmap> backdrop;
    {
        const DrawList list = Frame();
        const Area ui = AreaOf(list, kUiLayer, kAdsLayer - 1);
        ASSERT_GT(ui.batches, 0);
        const Area ad = AreaOf(list, kAdsLayer, kAdsLayer);
        EXPECT_EQ(ad.left, 0);
        EXPECT_EQ(ad.top, 0);
        EXPECT_EQ(ad.right, kW);
        EXPECT_EQ(ad.bottom, kH);
        EXPECT_EQ(list.coveredBelow, kAdsLayer);  // so the game under it is not drawn at all
        // The banner under it is not drawn at all.
        std::vector<int> orders;
        for (const DrawBatch& b : list.batches) {
            if (b.layer < kAdsLayer) continue;
            orders.push_back(b.order);
            if (b.image && b.image->width == kW && b.image->height == kH) backdrop = b.image;
        }
        EXPECT_EQ(std::count(orders.begin(), orders.end(), orders.front()), orders.size());
        EXPECT_FALSE(Overlay::bannerRect());
    }

    // As the player sees it: not one pixel of a pure red canvas below shows through, until the
    // advert is closed.
    UIBuild::AddPanel(*canvas, "Red", {1, 0, 0, 1});
    auto redPixels = [] {
        Bitmap shot;
        EXPECT_TRUE(Renderer::RenderToBitmap(shot));
        return std::count(shot.pixels.begin(), shot.pixels.end(), Color32{255, 0, 0, 255});
    };
    EXPECT_EQ(redPixels(), 0);
    ASSERT_FALSE(backdrop.expired());
    Simulation::CloseFullscreen();
    EXPECT_GT(redPixels(), kW * kH / 2);
    EXPECT_TRUE(backdrop.expired());  // its backdrop, the size of the screen, went with it
}

TEST_F(AdsOverlayTest, TheBannerDrawsOnlyOnItsStrip) {
    auto banner = ShowBanner(AdPosition::Top);
    const ScreenRect r = *Overlay::bannerRect();
    Bitmap shot;
    ASSERT_TRUE(Renderer::RenderToBitmap(shot));  // no camera: the world clears to black
    const Color32 black{0, 0, 0, 255};
    int onStrip = 0, offStrip = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inside =
                x >= r.x && x < r.x + r.width && kH - 1 - y >= r.y && kH - 1 - y < r.y + r.height;
            (inside ? onStrip : offStrip) += !(shot.at(x, y) == black);
        }
    EXPECT_GT(onStrip, r.width * r.height * 0.9);
    EXPECT_EQ(offStrip, 0);
}

// Art painted a band of rows at a time is the art painted whole, to the byte: each band's
// fills leave the other rows alone, and gradients still run over their whole bounds.
TEST(AdsOverlayArt, FillsInRowBandsPaintWhatOneFillPaints) {
    auto paint = [](Bitmap& b) {
        art::Fill(b, art::RoundedRect({2, 3, 60, 40}, 9), {2, 3, 60, 40}, art::Rgb(0x3366CC),
                  art::Rgb(0xCC6633));
        art::Fill(b, art::Disc({30, 20}, 14), {10, 0, 40, 40}, art::Rgb(0xFFFFFF, 0.5f),
                  art::Rgb(0x000000, 0.7f), 4);
    };
    Bitmap whole(64, 48), banded(64, 48);
    paint(whole);
    for (int row = 0; row < 48; row += 7) {
        const art::RowBand band(row, row + 7);
        paint(banded);
    }
    EXPECT_TRUE(whole.pixels == banded.pixels);
}

// The art of a banner that is loading is painted ahead while frames are drawn: the banner
// shows the same pixels as one whose art its first frame painted whole.
TEST_F(AdsOverlayTest, ABannerPaintedAheadShowsAsOnePaintedInItsFirstFrame) {
    Bitmap ahead, whole;
    {
        auto view = BannerView::Create("banner", AdSize::Banner(), AdPosition::Top);
        view->LoadAd(Request());
        for (int i = 0; i < 36 && !Overlay::bannerRect(); ++i) {
            RunFrame(kDt);
            Frame();
        }
        ASSERT_TRUE(Overlay::bannerRect());
        ASSERT_TRUE(Renderer::RenderToBitmap(ahead));
    }
    Runtime::Reset();
    auto banner = ShowBanner(AdPosition::Top);
    ASSERT_TRUE(Renderer::RenderToBitmap(whole));
    EXPECT_TRUE(ahead.pixels == whole.pixels);
}

// On a large screen (a 3x phone's) the art of a full-screen advert the game asked to load is
// painted ahead while frames are drawn, a band a frame, and dropped when no advert of its kind
// may show: the advert shows the same pixels as one whose art the frame it opened in painted
// whole. A small screen's art is painted as the advert opens, not held meanwhile.
TEST_F(AdsOverlayTest, AFullscreenAdvertPaintedAheadShowsAsOnePaintedInTheFrameItOpens) {
    {
        InterstitialAd small("interstitial");
        small.LoadAd(Request());
        for (int i = 0; i < 5; ++i) {
            RunFrame(kDt);
            Frame();
        }
        EXPECT_EQ(Overlay::fullscreenPaintedAhead(FullscreenKind::Interstitial), 0.0f)
            << "a " << kW << " x " << kH << " screen";
    }
    Runtime::Reset();
    Screen::SetSize(1170, 2532);
    // Painted ahead whole, or in part (the frame it opens in paints the rest).
    const struct {
        FullscreenKind kind;
        int frames;
    } cases[] = {{FullscreenKind::Interstitial, 120},
                 {FullscreenKind::Rewarded, 120},
                 {FullscreenKind::Rewarded, 3}};
    for (const auto& [kind, frames] : cases) {
        SCOPED_TRACE(std::string(FullscreenKindName(kind)) + ", " + std::to_string(frames));
        Bitmap ahead, whole;
        {
            InterstitialAd interstitial("interstitial");
            RewardedAd rewarded("rewarded");
            const bool isInterstitial = kind == FullscreenKind::Interstitial;
            if (isInterstitial)
                interstitial.LoadAd(Request());
            else
                rewarded.LoadAd(Request());
            RunFrame(kDt);
            Frame();
            const float first = Overlay::fullscreenPaintedAhead(kind);
            EXPECT_GT(first, 0.0f);
            EXPECT_LT(first, 0.5f);  // a band, not the whole
            for (int i = 1; i < frames && Overlay::fullscreenPaintedAhead(kind) < 1; ++i) {
                RunFrame(kDt);
                Frame();
            }
            EXPECT_EQ(Overlay::fullscreenPaintedAhead(kind) == 1.0f, frames > 100);
            Run(0.6);  // loaded
            if (isInterstitial)
                interstitial.Show();
            else
                rewarded.Show();
            ASSERT_EQ(Simulation::fullscreen().kind, kind);
            ASSERT_TRUE(Renderer::RenderToBitmap(ahead));
            EXPECT_EQ(Overlay::fullscreenPaintedAhead(kind), 0.0f);  // handed to the advert
        }
        Runtime::Reset();
        ShowFullscreen(kind);
        ASSERT_TRUE(Renderer::RenderToBitmap(whole));
        EXPECT_TRUE(ahead.pixels == whole.pixels);
        Simulation::CloseFullscreen();
        Runtime::Reset();
    }
    // An advert destroyed before it shows takes its art with it.
    InterstitialAd gone("interstitial");
    gone.LoadAd(Request());
    RunFrame(kDt);
    Frame();
    EXPECT_GT(Overlay::fullscreenPaintedAhead(FullscreenKind::Interstitial), 0.0f);
    gone.Destroy();
    Frame();
    EXPECT_EQ(Overlay::fullscreenPaintedAhead(FullscreenKind::Interstitial), 0.0f);
}

TEST_F(AdsOverlayTest, TheCountdownReadsInWholeSecondsThenTheReward) {
    struct Case {
        FullscreenKind kind;
        double countdown;
        bool granted;
        const char* label;
    };
    const Case cases[] = {
        {FullscreenKind::Interstitial, 5, false, "Ad \u00B7 5"},
        {FullscreenKind::Interstitial, 2.01, false, "Ad \u00B7 3"},
        {FullscreenKind::Interstitial, 0, false, "Ad"},
        {FullscreenKind::Rewarded, 0.2, false, "Reward in 1"},
        {FullscreenKind::Rewarded, 0, true, "\u2605 Reward granted"},
        {FullscreenKind::RewardedInterstitial, 4.5, false, "Reward in 5"},
    };
    for (const Case& c : cases) {
        FullscreenOnScreen f;
        f.kind = c.kind;
        f.countdown = c.countdown;
        f.shownFor = 5 - c.countdown;
        f.rewardGranted = c.granted;
        EXPECT_EQ(overlay::CountdownLabel(f), c.label);
    }
}

// --- presses ---

TEST_F(AdsOverlayTest, TheCloseButtonClosesTheAdvertAndNoPressReachesTheGame) {
    int& underClose = AddButton("UnderClose", Anchor::TopRight, {300, 300});
    int& middle = AddButton("Middle", Anchor::Center, {400, 400});
    ShowFullscreen(FullscreenKind::Interstitial);
    const ScreenRect close = *Overlay::closeButtonRect();

    Tap({270, 480});  // on the advert, over the middle button
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::Interstitial);
    // A press that leaves the close button before it ends does not close.
    Down(Centre(close));
    RunFrame(kDt);
    Input::PointerMove(270, kH - 480);
    Input::PointerUp();
    RunFrame(kDt);
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::Interstitial);

    Tap(Centre(close));
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::None);
    EXPECT_FALSE(Overlay::closeButtonRect());
    Run(0.1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(underClose, 0);
    EXPECT_EQ(middle, 0);
    Tap({270, 480});  // the game has the screen again
    EXPECT_EQ(middle, 1);
}

// A letterboxed game shows its adverts inside its own view, as a phone shows them over the
// game, and the player reaches them through the bars' offset.
TEST_F(AdsOverlayTest, AdvertsOfALetterboxedGameStayInsideItsView) {
    Screen::SetDesignSize(540, 960);
    Screen::SetSize(1280, 720);  // the view: 405 x 720 at window x 437
    auto banner = ShowBanner(AdPosition::Top);
    const ScreenRect strip = *Overlay::bannerRect();
    EXPECT_NEAR(strip.x + strip.width * 0.5f, 405 * 0.5f, 1) << "centred in the view";
    EXPECT_EQ(strip.y + strip.height, 720);
    const Area drawn = AreaOf(Frame(), kAdsLayer, kAdsLayer);
    EXPECT_GE(drawn.left, 0);
    EXPECT_LE(drawn.right, 405);

    ShowFullscreen(FullscreenKind::Interstitial);
    const Area covered = AreaOf(Frame(), kAdsLayer, kAdsLayer);
    EXPECT_EQ(covered.left, 0);
    EXPECT_EQ(covered.right, 405);
    EXPECT_EQ(covered.bottom, 720);
    const ScreenRect close = *Overlay::closeButtonRect();
    EXPECT_LE(close.x + close.width, 405);
    const Vec2 at = Screen::ToWindow(Centre(close));
    Input::PointerDown(at.x, at.y);
    RunFrame(kDt);
    Input::PointerUp();
    RunFrame(kDt);
    EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::None);
}

TEST_F(AdsOverlayTest, ATapOnTheBannerOpensItAndNotTheButtonBelow) {
    int& below = AddButton("Below", Anchor::BottomCenter, {720, 200});  // 150 px tall here
    auto banner = ShowBanner(AdPosition::Bottom);
    const ScreenRect strip = *Overlay::bannerRect();
    ASSERT_LT(strip.y + strip.height, 150);

    Tap(Centre(strip));
    Run(0.1);
    EXPECT_EQ(bannerOpened, 1);
    EXPECT_EQ(below, 0);
    // Above the strip the button is the game's as ever.
    Tap({270, strip.y + strip.height + 20.0f});
    EXPECT_EQ(below, 1);
    EXPECT_EQ(bannerOpened, 1);
}

TEST_F(AdsOverlayTest, TheShipsRawPointerReadsNothingWhileAFullscreenAdvertShows) {
    PointerProbe& probe = GameObject::Create("Ship").AddComponent<PointerProbe>();
    int& button = AddButton("Held", Anchor::Center, {400, 400});
    Down({270, 480});  // steering, on a button too
    Run(3 * kDt);
    ShowFullscreen(FullscreenKind::Rewarded);
    probe.seen.clear();
    RunFrame(kDt);  // the advert takes the screen: the game's press ends here
    Input::PointerMove(100, 100);
    RunFrame(kDt);
    Input::PointerUp();
    RunFrame(kDt);
    Tap({100, 700});
    Tap({270, 480});
    EXPECT_EQ(probe.seen, "u------");
    EXPECT_EQ(button, 0);  // the release it was given is no click

    Simulation::CloseFullscreen();
    probe.seen.clear();
    Tap({270, 480});
    EXPECT_EQ(probe.seen, "du");
    EXPECT_EQ(button, 1);
}

// --- sound ---

TEST_F(AdsOverlayTest, GameSoundIsMutedExactlyWhileAFullscreenAdvertShows) {
    struct Case {
        const char* name;
        bool viewer;     // the simulated viewer closes it, on the SDK's thread
        bool showFails;  // it never opens
    };
    const Case cases[] = {
        {"the player closes it", false, false},
        {"the viewer closes it", true, false},
        {"it fails to show", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Reset();
        Simulation::SetViewerActive(c.viewer);
        Simulation::SetShowFails(c.showFails);
        RewardedAd ad("rewarded");
        ad.LoadAd(Request());
        Run(0.6);
        EXPECT_FALSE(Audio::isMuted());
        ad.Show();
        EXPECT_EQ(Audio::isMuted(), !c.showFails);
        Run(1);
        EXPECT_EQ(Audio::isMuted(), !c.showFails);
        if (!c.viewer) Simulation::CloseFullscreen();
        Run(10);
        EXPECT_EQ(Simulation::fullscreen().kind, FullscreenKind::None);
        EXPECT_FALSE(Audio::isMuted());
    }
}

TEST_F(AdsOverlayTest, AMuteTheGameSetItselfIsLeftAlone) {
    Audio::SetMuted(true);
    Run(1);
    EXPECT_TRUE(Audio::isMuted());
}

// --- installing and resetting ---

TEST_F(AdsOverlayTest, AResetTakesTheOverlayAwayAndTheNextAdvertBringsItBack) {
    auto banner = ShowBanner(AdPosition::Bottom);
    ShowFullscreen(FullscreenKind::Interstitial);
    ASSERT_TRUE(Overlay::installed());
    ASSERT_NE(Input::capture(), nullptr);
    Runtime::Reset();
    EXPECT_FALSE(Overlay::installed());
    EXPECT_EQ(Input::capture(), nullptr);
    EXPECT_FALSE(Audio::isMuted());
    EXPECT_EQ(AreaOf(Frame(), kAdsLayer, kAdsLayer).batches, 0);
    Down({270, 480});
    RunFrame(kDt);
    EXPECT_TRUE(Input::GetPointerDown());
    Input::PointerUp();

    auto again = ShowBanner(AdPosition::Top);
    EXPECT_TRUE(Overlay::installed());
    EXPECT_GT(AreaOf(Frame(), kAdsLayer, kAdsLayer).batches, 0);
}

}  // namespace
}  // namespace sv::adsdk
