#pragma once
// What the simulated ads SDK shows above the game, as a phone's ads SDK puts native views over
// the game's view: the visible banner as a strip at its edge, inside the screen's safe area,
// and the full-screen advert over everything, with its countdown and its close button. One
// renderer overlay pass draws both at kAdsLayer, above every UI canvas, and Input's capture
// gives them the presses that start on them: a tap on the banner opens it
// (Simulation::TapBanner), a tap on the close button closes the advert
// (Simulation::CloseFullscreen). While a full-screen advert is on screen no press reaches the
// game, and one the game holds when it opens is released for the game.
//
// The SDK installs the overlay when a banner view is made or an advert is asked to load or
// shown; Simulation::Reset removes it again. Main thread only.

#include <optional>

#include "platform/ads_sdk/simulation.h"
#include "platform/render/camera.h"

namespace sv::adsdk {

class Overlay {
  public:
    // Adds the draw pass and the pointer capture (once; later calls do nothing).
    static void Install();
    static bool installed();
    // Removes both, forgets the press in progress and drops the art made for the screen.
    static void Reset();

    // Screen pixels (origin bottom-left), as Screen::safeArea and Input read them.
    // The visible banner; none while no banner shows or a full-screen advert covers it.
    static std::optional<ScreenRect> bannerRect();
    // What a press must start and end on to close the full-screen advert; none without one.
    static std::optional<ScreenRect> closeButtonRect();
    // The share of the art of a full-screen advert of `kind` painted ahead for this screen,
    // 0-1, while one may show (Simulation::fullscreenComing).
    static float fullscreenPaintedAhead(FullscreenKind kind);
};

}  // namespace sv::adsdk
