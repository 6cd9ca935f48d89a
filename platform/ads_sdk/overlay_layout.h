#pragma once
// Internal to platform/ads_sdk: where the overlay's parts are on screen, read alike by its draw
// pass and its pointer capture, in draw space (screen pixels, origin top-left, y down), and
// the draw pass's entry points.

#include <optional>
#include <string>

#include "platform/ads_sdk/overlay_art.h"
#include "platform/ads_sdk/simulation.h"

namespace sv {
class DrawList;
}

namespace sv::adsdk::overlay {

using art::Box;

Box ScreenBox();
Box SafeBox();
// Screen pixels per density-independent pixel, as a phone about 360 dp across its short side
// shows them.
float Density(const Box& safe);

// The visible banner's strip, when one is visible and no full-screen advert covers it.
std::optional<Box> BannerBox();
// Where `banner` shows on this screen.
Box BannerBoxOf(const BannerOnScreen& banner);

// The full-screen advert's controls, inside the safe area.
struct Chrome {
    Box safe;
    float dp = 1;
    float barCentreY = 0;  // the countdown and the close button sit on this line
    Box close;             // the drawn button
    Box closeTarget;       // what a press must start and end on: larger, as a fingertip is
    Box progress;          // the countdown's bar along the bottom
};
Chrome FullscreenChrome();

enum class Target { None, Banner, Close, Advert };
// What a press at `drawPoint` lands on.
Target TargetAt(Vec2 drawPoint);
// The part pressed now with the pointer still over it (it shows pressed), or None.
Target PressedTarget();

// What the full-screen advert's countdown reads: "Ad · 3", or "Reward in 3" and then
// "★ Reward granted" for the kinds that reward.
std::string CountdownLabel(const FullscreenOnScreen& f);

// The draw pass, and forgetting the art it made.
void Draw(DrawList& out);
void ForgetArt();
// The share of `kind`'s art painted ahead for this screen, 0-1.
float PaintedAhead(FullscreenKind kind);

}  // namespace sv::adsdk::overlay
