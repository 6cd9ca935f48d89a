/*
 * Plays the ad network and the viewer for the ads SDK: policy decides how a load or a show turns
 * out, and the outcome is queued on Core with a due time instead of being reported straight from
 * the call. The policy, the throttling records, the advert on screen and the mute flag share one
 * State, reached through sim::Get(). Load and Show read the policy when called, so a later change
 * does not alter an outcome already queued. HandOver belongs in every frame: it lets due events
 * run, then brings the audio mute in line with what is on screen.
 */
#include "platform/ads_sdk/simulation.h"

#include <algorithm>

#include "platform/ads_sdk/overlay.h"
#include "platform/ads_sdk/sim_state.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/io/reachability.h"

namespace sv::adsdk {

using detail::Core;

namespace {

constexpr double kFailureWindow = 60;  // three failed loads within this …
constexpr int kFailuresToThrottle = 3;
constexpr double kThrottleTime = 30;  // … refuse that unit's loads at once for this long
constexpr double kCountdown = 5;
constexpr double kViewerClosesInterstitial = 3;
constexpr double kViewerClosesAfterReward = 0.5;
constexpr double kViewerSkipsAfter = 2;

bool NetworkUp() {
    return Reachability::Get() != NetworkReachability::NotReachable;
}

// Why a load asked for now fails, if it does.
std::optional<std::string> LoadFailure(sim::State& s, const std::string& unitId, double now) {
    // The order sets which reason is reported: throttling hides a missing network, which hides a
    // lack of fill. Old entries may stay in the map, since one whose time has come no longer
    // matches.
    if (auto it = s.throttledUntil.find(unitId); it != s.throttledUntil.end() && now < it->second)
        return std::string("Too many recently failed requests.");
    if (!NetworkUp()) return std::string("Network error.");
    if (!s.policy.fill) return std::string("No fill.");
    return std::nullopt;
}

// Keeps a sliding window of failure times per unit. Failures at 0, 20 and 50 s throttle the unit
// until 80 s; had the third come at 60 s, the one at 0 would have been dropped first, leaving two.
// Clearing the list means three new failures are needed to throttle again.
void RecordFailure(sim::State& s, const std::string& unitId, double now) {
    auto& times = s.failures[unitId];
    std::erase_if(times, [now](double t) { return now - t >= kFailureWindow; });
    times.push_back(now);
    if (static_cast<int>(times.size()) >= kFailuresToThrottle) {
        s.throttledUntil[unitId] = now + kThrottleTime;
        times.clear();
    }
}

// The variable exists for its initializer, which registers the reset hook during static
// initialization.
bool registered = [] {
    Runtime::AddResetHook([] { Simulation::Reset(); });
    return true;
}();

}  // namespace

const char* FullscreenKindName(FullscreenKind kind) {
    switch (kind) {
        case FullscreenKind::Interstitial:
            return "interstitial";
        case FullscreenKind::Rewarded:
            return "rewarded";
        case FullscreenKind::RewardedInterstitial:
            return "rewardedInterstitial";
        case FullscreenKind::None:
            break;
    }
    return "none";
}

namespace sim {

State& Get() {
    static State s;
    return s;
}

void Load(const std::string& unitId,
          std::function<void(const std::optional<std::string>& error)> finish) {
    State& s = Get();
    Core& core = Core::Get();
    const double now = core.now();
    const bool throttled = s.throttledUntil.contains(unitId) && now < s.throttledUntil[unitId];
    std::optional<std::string> error = LoadFailure(s, unitId, now);
    // A throttled unit is refused without asking the network.
    const double at = throttled ? now : now + s.policy.latency;
    core.At(at, [unitId, error, throttled, finish = std::move(finish)] {
        // Refusals caused by throttling are not counted, or repeated requests would keep extending
        // the throttle. Other failures are stamped when they are reported, not when the load was
        // asked for.
        if (error && !throttled) RecordFailure(Get(), unitId, Core::Get().now());
        finish(error);
    });
}

void Show(const std::shared_ptr<FullscreenState>& ad) {
    State& s = Get();
    Core& core = Core::Get();
    const double now = core.now();
    // This refusal leaves `loaded` as it was, so an advert turned away because another is on
    // screen can be shown later. The policy failure further down does use the advert up.
    if (!ad->IsLoaded() || s.onScreen.ad) {
        const char* why = s.onScreen.ad ? "another advert is on screen" : "the advert is not ready";
        Log::Warning(std::string("ads: cannot show a ") + FullscreenKindName(ad->kind()) +
                     " advert: " + why);
        core.At(now, [ad, why] { ad->RaiseFailedToShow(why); });
        return;
    }
    ad->loaded = false;  // an advert shows once
    // Interstitials have no failed-to-show event: the policy fails the kinds that do.
    if (s.policy.showFails && ad->kind() != FullscreenKind::Interstitial) {
        core.At(now, [ad] { ad->RaiseFailedToShow("The advert could not be shown."); });
        return;
    }
    ad->shown = true;
    // The queued countdown and viewer closures cannot be cancelled, so they carry this number and
    // do nothing if a different show, or none, is current when they run.
    const uint64_t show = s.nextShow++;
    s.onScreen = {ad, now, false, show};
    Overlay::Install();
    SyncMute();
    core.At(now, [ad] { ad->RaiseOpened(); });
    core.At(now + kCountdown, [ad, show] {
        State& st = Get();
        if (st.onScreen.show != show) return;  // closed before the end
        st.onScreen.rewardGranted = true;
        ad->RaiseWatched();
    });
    if (!s.policy.viewerActive) return;
    // For an advert opened at 100 s, an interstitial closes at 103, a skipped rewarded one at 102
    // and an earning one at 105.5, just after the countdown ends at 105. The Earn or Skip setting
    // has no effect on interstitials.
    double closeAt = now + kViewerClosesInterstitial;
    if (ad->kind() != FullscreenKind::Interstitial)
        closeAt = s.policy.viewer == Viewer::Earn ? now + kCountdown + kViewerClosesAfterReward
                                                  : now + kViewerSkipsAfter;
    core.At(closeAt, [show] {
        if (Get().onScreen.show == show) Close();
    });
}

// Takes the advert off screen before its closed event is queued, and the closure holds a reference
// that keeps it alive until then. The mute is left to the caller: CloseFullscreen syncs it at
// once, a close by the simulated viewer waits for HandOver.
bool Close() {
    State& s = Get();
    if (!s.onScreen.ad) return false;
    auto ad = std::move(s.onScreen.ad);
    s.onScreen = {};
    Core& core = Core::Get();
    core.At(core.now(), [ad] { ad->RaiseClosed(); });
    return true;
}

// Unlike Close, this raises no closed event. An advert that is not the one on screen leaves the
// screen untouched.
void Withdraw(const FullscreenState& ad) {
    State& s = Get();
    if (s.onScreen.ad.get() == &ad) s.onScreen = {};  // its countdown and viewer find it gone
    SyncMute();
}

void SyncMute() {
    State& s = Get();
    const bool onScreen = s.onScreen.ad != nullptr;
    if (onScreen == s.muted) return;  // leave a mute the game set itself alone
    s.muted = onScreen;
    Audio::SetMuted(onScreen);
}

}  // namespace sim

// --- policy ---

void Simulation::SetNetwork(bool on) {
    Reachability::SetOverride(on ? NetworkReachability::ReachableViaLocalAreaNetwork
                                 : NetworkReachability::NotReachable);
}
void Simulation::SetFill(bool on) {
    sim::Get().policy.fill = on;
}
void Simulation::SetLatency(double seconds) {
    sim::Get().policy.latency = std::max(0.0, seconds);
}
void Simulation::SetShowFails(bool on) {
    sim::Get().policy.showFails = on;
}
void Simulation::SetViewer(Viewer viewer) {
    sim::Get().policy.viewer = viewer;
}
void Simulation::SetViewerActive(bool active) {
    sim::Get().policy.viewerActive = active;
}
bool Simulation::CloseFullscreen() {
    const bool closed = sim::Close();
    sim::SyncMute();
    return closed;
}

// --- what it shows ---

std::optional<BannerOnScreen> Simulation::visibleBanner() {
    sim::State& s = sim::Get();
    std::erase_if(s.banners, [](const auto& w) { return w.expired(); });
    // The newest banner by `madeAt` wins; on a tie the one earlier in the list stays.
    std::shared_ptr<BannerView::State> top;
    for (auto& weak : s.banners)
        if (auto b = weak.lock(); b && b->shown && b->loaded && !b->destroyed)
            if (!top || b->madeAt > top->madeAt) top = b;
    if (!top) return std::nullopt;
    return BannerOnScreen{top->position == AdPosition::Top, top->size.width, top->size.height};
}

std::optional<BannerOnScreen> Simulation::comingBanner() {
    sim::State& s = sim::Get();
    std::shared_ptr<BannerView::State> next;
    for (auto& weak : s.banners)
        if (auto b = weak.lock(); b && b->shown && !b->loaded && !b->destroyed)
            if (!next || b->madeAt > next->madeAt) next = b;
    if (!next) return std::nullopt;
    return BannerOnScreen{next->position == AdPosition::Top, next->size.width, next->size.height};
}

bool Simulation::fullscreenComing(FullscreenKind kind) {
    std::vector<std::weak_ptr<FullscreenState>>& asked = sim::Get().asked;
    // Pruning has to come first, because the search below uses the locked pointer without a null
    // check.
    std::erase_if(asked, [](const std::weak_ptr<FullscreenState>& w) {
        const auto ad = w.lock();
        return !ad || ad->destroyed;
    });
    return std::any_of(asked.begin(), asked.end(), [kind](const std::weak_ptr<FullscreenState>& w) {
        const auto ad = w.lock();
        return ad->kind() == kind && !ad->shown;
    });
}

FullscreenOnScreen Simulation::fullscreen() {
    const sim::OnScreen& on = sim::Get().onScreen;
    if (!on.ad) return {};
    const double shownFor = Core::Get().now() - on.openedAt;
    return {on.ad->kind(), shownFor, std::max(0.0, kCountdown - shownFor), on.rewardGranted};
}

// --- the frame ---

void Simulation::HandOver() {
    Core::Get().HandOver(Time::unscaledTime());
    sim::SyncMute();  // the viewer may have closed the advert on the SDK's thread
}

void Simulation::Reset() {
    Core::Get().Reset();
    // The flag must be read before the state is replaced, or the record that the adverts muted the
    // audio is lost and it stays muted.
    if (sim::Get().muted) Audio::SetMuted(false);
    sim::Get() = sim::State{};
    Overlay::Reset();
}

}  // namespace sv::adsdk
