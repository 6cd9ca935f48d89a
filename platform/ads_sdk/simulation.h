#pragma once
// The simulated side of the ads SDK: its network policy, the simulated viewer, what it shows
// (for the overlay, the snapshot and tests), and the frame's hand-over of its events.
//
// Timings, on the unscaled frame clock:
// - Initialize completes 0.2 s after the call.
// - A load finishes `latency` seconds after it was asked for (0.5 s unless set). Without network
//   it fails with "Network error.", without fill with "No fill."; after three failed loads of one
//   unit id within a minute, that id's loads fail at once for 30 s with
//   "Too many recently failed requests.".
// - A loaded full-screen advert expires an hour after it loaded.
// - A full-screen advert opens at once when shown (unless shows fail: rewarded and rewarded
//   interstitial adverts then raise their failed-to-show event instead) and runs a 5 s
//   countdown. A rewarded advert grants its reward when the countdown ends; its paid event and
//   that of the other kinds follow the end of the countdown. Closing it earlier loses both.
// - A tap on a shown, loaded banner raises opened and leaving-application; closed 1 s later.
// - The simulated viewer (headless and scripted runs) closes an interstitial 3 s after it
//   opens; a rewarded advert (or rewarded interstitial) 0.5 s after the reward when it earns,
//   after 2 s when it skips.

#include <optional>
#include <string>

namespace sv::adsdk {

enum class FullscreenKind { None, Interstitial, Rewarded, RewardedInterstitial };
enum class Viewer { Earn, Skip };

// "none", "interstitial", "rewarded", "rewardedInterstitial".
const char* FullscreenKindName(FullscreenKind kind);

struct BannerOnScreen {
    bool top = false;              // else the bottom edge
    int width = 320, height = 50;  // density-independent pixels
};

struct FullscreenOnScreen {
    FullscreenKind kind = FullscreenKind::None;
    double shownFor = 0;   // seconds of unscaled time since it opened
    double countdown = 0;  // seconds left of the countdown; 0 once it has ended
    bool rewardGranted = false;
};

class Simulation {
  public:
    // --- policy (script commands `ads …`, tests) ---
    // The network is the engine's reachability: off overrides it as not reachable, on as a
    // local network.
    static void SetNetwork(bool on);
    static void SetFill(bool on);
    static void SetLatency(double seconds);
    static void SetShowFails(bool on);
    static void SetViewer(Viewer viewer);
    // Whether the simulated viewer acts (headless and scripted runs) or a player does.
    static void SetViewerActive(bool active);
    // The viewer (or the player's close button) closes the full-screen advert now.
    static bool CloseFullscreen();

    // --- what it shows (main thread) ---
    static std::optional<BannerOnScreen> visibleBanner();
    // The newest banner asked to show that has not loaded yet: what will show next.
    static std::optional<BannerOnScreen> comingBanner();
    // Whether an advert of `kind` that the game asked to load has neither shown since nor been
    // destroyed: one may show soon.
    static bool fullscreenComing(FullscreenKind kind);
    static FullscreenOnScreen fullscreen();
    // The player tapped the visible banner. False when none is visible.
    static bool TapBanner();

    // --- the frame ---
    // Advances the SDK's clock to the frame's unscaled time, lets its thread raise everything
    // due by then, and runs the actions handed to the main-thread executor, in order.
    static void HandOver();

    // Back to a fresh SDK: no adverts, no queued events, default policy (registered as a
    // runtime reset hook). Main thread only.
    static void Reset();
};

}  // namespace sv::adsdk
