/*
 * Turns the simulation's current adverts into boxes on the screen, and taps on those boxes into
 * calls on the simulation. The boxes are worked out afresh from the simulation and the screen at
 * each call, so a resize or a new advert needs no notice here. What lasts between calls is the
 * press in progress and the id of the draw pass. Layout and hit tests use draw space, origin
 * top-left; pointer positions are flipped on the way in and the public rectangles on the way out.
 */
#include "platform/ads_sdk/overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/ads_sdk/overlay_layout.h"
#include "platform/ads_sdk/simulation.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

namespace sv::adsdk {
namespace overlay {
namespace {

constexpr float kPhoneWidthDp = 360;
constexpr float kEdgeMarginDp = 12;   // from the safe area's edges to the controls
constexpr float kCloseSizeDp = 32;    // the drawn close button …
constexpr float kCloseTargetDp = 48;  // … and the area that takes its press
constexpr float kProgressHeightDp = 4;
constexpr float kProgressInsetDp = 24;

// A screen point (origin bottom-left) in draw space (origin top-left).
Vec2 ToDraw(Vec2 screen) {
    return {screen.x, static_cast<float>(Screen::height()) - screen.y};
}

// The box's bottom edge becomes the rectangle's y: on a screen 1000 high, a box at y 900 with
// height 100 gives y 0, height 100.
ScreenRect ToScreen(const Box& b) {
    const int x0 = static_cast<int>(std::lround(b.x)),
              x1 = static_cast<int>(std::lround(b.right()));
    const int top = static_cast<int>(std::lround(b.y));
    const int bottom = static_cast<int>(std::lround(b.bottom()));
    return {x0, Screen::height() - bottom, x1 - x0, bottom - top};
}

Box Round(Box b) {
    const float x0 = std::round(b.x), y0 = std::round(b.y);
    return {x0, y0, std::round(b.right()) - x0, std::round(b.bottom()) - y0};
}

// The overlay's press: what it started on, and whether the pointer is still over that.
struct Press {
    Target started = Target::None;
    bool over = false;
};

class AdvertCapture final : public PointerCapture {
  public:
    bool Claims(Vec2 screen) override { return TargetAt(ToDraw(screen)) != Target::None; }
    bool Covers() override { return Simulation::fullscreen().kind != FullscreenKind::None; }

    // A press that slides off its target and back counts again, since `over` is worked out at
    // every phase. If a full-screen advert opens during a press on the banner, the target under
    // the pointer is no longer the banner and the release does nothing.
    void OnPointer(PointerPhase phase, Vec2 screen) override {
        const Target under = TargetAt(ToDraw(screen));
        if (phase == PointerPhase::Down) press = {under, true};
        press.over = under == press.started;
        if (phase != PointerPhase::Up) return;
        // A tap is a press that ends on the part it started on, as with a button.
        const Target tapped = press.over ? press.started : Target::None;
        press = {};
        if (tapped == Target::Banner && Simulation::TapBanner()) {
            Log::Info("ads: the player tapped the banner");
        } else if (tapped == Target::Close && Simulation::CloseFullscreen()) {
            Log::Info("ads: the player closed the full-screen advert");
        }
    }

    Press press;
};

struct OverlayState {
    AdvertCapture capture;
    int pass = 0;  // the renderer's id for the draw pass; 0 while not installed
};
// One instance for the whole run: Input is handed the address of its capture, which must stay
// valid while installed.
OverlayState& State() {
    static OverlayState s;
    return s;
}

}  // namespace

Box ScreenBox() {
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Box SafeBox() {
    const ScreenRect s = Screen::safeArea();
    return {static_cast<float>(s.x), static_cast<float>(Screen::height() - s.y - s.height),
            static_cast<float>(s.width), static_cast<float>(s.height)};
}

// Pixels per dp, taking the shorter side as 360 dp: a safe area of 1080 by 2340 gives 3 in either
// orientation. The floor of 1 pixel keeps the density above zero for an empty area.
float Density(const Box& safe) {
    return std::max(std::min(safe.w, safe.h), 1.0f) / kPhoneWidthDp;
}

std::optional<Box> BannerBox() {
    if (Simulation::fullscreen().kind != FullscreenKind::None) return std::nullopt;
    const auto banner = Simulation::visibleBanner();
    // BannerBoxOf divides by the width, so a banner without a size must stop here.
    if (!banner || banner->width <= 0 || banner->height <= 0) return std::nullopt;
    return BannerBoxOf(*banner);
}

Box BannerBoxOf(const BannerOnScreen& banner) {
    const Box safe = SafeBox();
    // Its size in dp on this screen, shrunk to fit a safe area narrower than that.
    const float dp = std::min(Density(safe), safe.w / static_cast<float>(banner.width));
    const float w = banner.width * dp, h = banner.height * dp;
    const float x = safe.x + (safe.w - w) * 0.5f;
    const float y = banner.top ? safe.y : safe.bottom() - h;
    return Round({x, y, w, h});
}

// The margin is measured to the press area, not to the smaller drawn button. At 3 pixels per dp
// the margin is 36 and the area 144, so the bar's centre lies 108 pixels below the safe top and
// the 96-pixel button sits 24 inside its area on each side.
Chrome FullscreenChrome() {
    Chrome c;
    c.safe = SafeBox();
    c.dp = Density(c.safe);
    const float dp = c.dp, margin = kEdgeMarginDp * dp;
    c.barCentreY = c.safe.y + margin + kCloseTargetDp * dp * 0.5f;
    const float closeX = c.safe.right() - margin - kCloseTargetDp * dp * 0.5f;
    const float size = kCloseSizeDp * dp, target = kCloseTargetDp * dp;
    c.close = Round({closeX - size * 0.5f, c.barCentreY - size * 0.5f, size, size});
    c.closeTarget = Round({closeX - target * 0.5f, c.barCentreY - target * 0.5f, target, target});
    const float inset = kProgressInsetDp * dp, height = kProgressHeightDp * dp;
    c.progress =
        Round({c.safe.x + inset, c.safe.bottom() - inset - height, c.safe.w - 2 * inset, height});
    return c;
}

Target TargetAt(Vec2 drawPoint) {
    // Under a full-screen advert every point is Close or Advert, even outside the safe area, so
    // the capture claims each press and the banner cannot be hit.
    if (Simulation::fullscreen().kind != FullscreenKind::None)
        return FullscreenChrome().closeTarget.Contains(drawPoint) ? Target::Close : Target::Advert;
    if (const auto banner = BannerBox(); banner && banner->Contains(drawPoint))
        return Target::Banner;
    return Target::None;
}

Target PressedTarget() {
    const Press& p = State().capture.press;
    return p.over ? p.started : Target::None;
}

}  // namespace overlay

using overlay::State;

void Overlay::Install() {
    auto& st = State();
    if (st.pass) return;
    st.pass = Renderer::AddOverlayPass([](DrawList& out) { overlay::Draw(out); });
    Input::SetCapture(&st.capture);
}

bool Overlay::installed() {
    return State().pass != 0;
}

void Overlay::Reset() {
    auto& st = State();
    if (st.pass) Renderer::RemoveOverlayPass(st.pass);
    st.pass = 0;
    // Another capture may have been set since Install; that one is left in place.
    if (Input::capture() == &st.capture) Input::SetCapture(nullptr);
    st.capture.press = {};
    overlay::ForgetArt();
}

std::optional<ScreenRect> Overlay::bannerRect() {
    const auto box = overlay::BannerBox();
    if (!box) return std::nullopt;
    return overlay::ToScreen(*box);
}

std::optional<ScreenRect> Overlay::closeButtonRect() {
    if (Simulation::fullscreen().kind == FullscreenKind::None) return std::nullopt;
    return overlay::ToScreen(overlay::FullscreenChrome().closeTarget);
}

float Overlay::fullscreenPaintedAhead(FullscreenKind kind) {
    return overlay::PaintedAhead(kind);
}

}  // namespace sv::adsdk
