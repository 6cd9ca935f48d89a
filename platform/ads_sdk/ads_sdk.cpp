/*
 * Simulates a mobile advert SDK, with banners and three kinds of full-screen advert. Each advert
 * object is a thin handle on a shared state, and pending callbacks hold that state too, so they
 * can finish after the handle is gone. Loading goes through sim::Load, whose outcome is recorded
 * in the state and then reported by events or, for rewarded interstitials, by a completion
 * callback. Full-screen shows go through sim::Show, and the Raise methods of each state translate
 * its steps into that format's events. Destroy marks the state, after which load requests on that
 * handle are ignored.
 */
#include "platform/ads_sdk/ads_sdk.h"

#include <algorithm>

#include "platform/ads_sdk/overlay.h"
#include "platform/ads_sdk/sim_state.h"
#include "platform/core/log.h"

namespace sv::adsdk {

using detail::Core;

// --- requests and configuration ---

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword) {
    keywords_.push_back(std::move(keyword));
    return *this;
}

AdRequest AdRequest::Builder::Build() const {
    AdRequest r;
    // The keywords are copied, not moved, so the builder can be extended and built again without
    // altering this request.
    r.keywords_ = keywords_;
    return r;
}

RequestConfiguration::Builder& RequestConfiguration::Builder::SetTagForChildDirectedTreatment(
    TagForChildDirectedTreatment tag) {
    tag_ = tag;
    return *this;
}

RequestConfiguration::Builder& RequestConfiguration::Builder::SetTestDeviceIds(
    std::vector<std::string> ids) {
    // This replaces the whole list, unlike AddKeyword, which appends.
    testDeviceIds_ = std::move(ids);
    return *this;
}

RequestConfiguration RequestConfiguration::Builder::Build() const {
    RequestConfiguration c;
    c.tag_ = tag_;
    c.testDeviceIds_ = testDeviceIds_;
    return c;
}

// --- global ---

namespace {
constexpr double kInitializeTime = 0.2;
constexpr double kBannerCloseAfterTap = 1.0;
}  // namespace

void MobileAds::SetiOSAppPauseOnBackground(bool /*pause*/) {
    // Desktop and Android builds have no such option; the call is accepted as a phone SDK does.
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    // The configuration is only logged, by its number of test devices; nothing is kept from it.
    Log::Info("ads: request configuration: " +
              std::to_string(configuration.testDeviceIds().size()) + " test device(s)");
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    Core& core = Core::Get();
    // Completion is scheduled for 0.2 seconds from now. The initialized flag is set first, so the
    // callback already sees it, and it is set even when no callback was given.
    core.At(core.now() + kInitializeTime, [onComplete = std::move(onComplete)] {
        sim::Get().initialized = true;
        if (onComplete) onComplete(InitializationStatus{});
    });
}

void MobileAds::ExecuteOnMainThread(std::function<void()> action) {
    Core::Get().Post(std::move(action));
}

// --- banner views ---

BannerView::BannerView(std::shared_ptr<State> state)
    : state_(std::move(state)),
      OnAdLoaded(state_->loadedEvent),
      OnAdFailedToLoad(state_->failedEvent),
      OnAdOpening(state_->openingEvent),
      OnAdClosed(state_->closedEvent),
      OnAdLeavingApplication(state_->leavingEvent) {}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size,
                                               AdPosition position) {
    auto st = std::make_shared<State>();
    st->unitId = std::move(adUnitId);
    st->size = size;
    st->position = position;
    sim::State& s = sim::Get();
    // The rising number records the order of creation, which TapBanner uses to choose between
    // banners.
    st->madeAt = s.nextBanner++;
    // The list holds weak references, so it does not keep a banner's state alive.
    s.banners.push_back(st);
    Overlay::Install();
    return std::shared_ptr<BannerView>(new BannerView(st));
}

BannerView::~BannerView() {
    // A pending load or tap may still hold the state, so dropping the handle has to mark it as
    // destroyed.
    Destroy();
}

void BannerView::LoadAd(const AdRequest& /*request*/) {
    if (state_->destroyed) return;
    // The callback captures the state rather than this, so the handle may go away while the load
    // is running.
    auto st = state_;
    sim::Load(st->unitId, [st](const std::optional<std::string>& error) {
        if (error) {
            Raise(st, st->failedEvent, AdError{*error});
        } else {
            // The flag is set before the event is raised, so a handler finds the banner already
            // loaded.
            st->loaded = true;
            Raise(st, st->loadedEvent);
        }
    });
}

void BannerView::Show() {
    // Only the wish to be visible is recorded, so this may come before the load ends; TapBanner
    // asks for both shown and loaded.
    state_->shown = true;
}

void BannerView::Hide() {
    state_->shown = false;
}

void BannerView::Destroy() {
    // No code here clears this flag, so a destroyed banner cannot be loaded again through LoadAd.
    state_->destroyed = true;
    state_->shown = false;
}

void BannerView::SetPosition(AdPosition position) {
    state_->position = position;
}

// A tap opens the banner's content at once and closes it a second later.
bool Simulation::TapBanner() {
    sim::State& s = sim::Get();
    std::shared_ptr<BannerView::State> top;
    // Of the banners that are loaded, shown and not destroyed, the newest takes the tap: with
    // numbers 3 and 5 both visible, 5 wins.
    for (auto& weak : s.banners)
        if (auto b = weak.lock(); b && b->shown && b->loaded && !b->destroyed)
            if (!top || b->madeAt > top->madeAt) top = b;
    if (!top) return false;
    Core& core = Core::Get();
    // Opening is raised before leaving. Both scheduled callbacks own the state, so the closing
    // event still has its target a second later.
    core.At(core.now(), [top] {
        Raise(top, top->openingEvent);
        Raise(top, top->leavingEvent);
    });
    core.At(core.now() + kBannerCloseAfterTap, [top] { Raise(top, top->closedEvent); });
    return true;
}

// --- full-screen adverts ---

bool FullscreenState::IsLoaded() const {
    constexpr double kExpiry = 3600;
    // A loaded advert counts as ready for under an hour: one loaded at time 100 is ready until
    // just before 3700. Having been shown also ends its readiness until the next load.
    return loaded && !shown && !destroyed && Core::Get().now() - loadedAt < kExpiry;
}

namespace {

// The game asked for `st` to load (main thread): its art may be made before it shows.
void Ask(const std::shared_ptr<FullscreenState>& st) {
    std::vector<std::weak_ptr<FullscreenState>>& asked = sim::Get().asked;
    // Entries whose state has gone are removed first, so the list does not grow with every advert
    // ever made.
    std::erase_if(asked, [](const std::weak_ptr<FullscreenState>& w) { return w.expired(); });
    // The same object may be loaded repeatedly, and this search keeps it from being listed twice.
    const bool listed =
        std::any_of(asked.begin(), asked.end(),
                    [&](const std::weak_ptr<FullscreenState>& w) { return w.lock() == st; });
    if (!listed) asked.push_back(st);
    Overlay::Install();  // which paints its art while it loads
}

// Loads `st` afresh (an advert object may load again after it has shown) and raises the
// outcome.
void LoadFullscreen(const std::shared_ptr<FullscreenState>& st) {
    // Clearing both flags makes IsLoaded false during the load and lets an advert that has been
    // shown become ready again. A failed load leaves it not ready.
    st->loaded = st->shown = false;
    Ask(st);
    sim::Load(st->unitId, [st](const std::optional<std::string>& error) {
        if (error) {
            st->RaiseFailedToLoad(*error);
            return;
        }
        // The flag and the time are both stored before the event, since IsLoaded needs them to
        // answer a handler correctly.
        st->loaded = true;
        st->loadedAt = Core::Get().now();
        st->RaiseLoaded();
    });
}

}  // namespace

// Interstitial form of the shared full-screen state. It has no reward, so the watched step raises
// only the paid event.
struct InterstitialAd::State : FullscreenState {
    FullscreenKind kind() const override { return FullscreenKind::Interstitial; }
    void RaiseLoaded() override { Raise(self(), loadedEvent); }
    void RaiseFailedToLoad(const std::string& m) override {
        Raise(self(), failedEvent, AdError{m});
    }
    void RaiseOpened() override { Raise(self(), openingEvent); }
    void RaiseWatched() override { Raise(self(), paidEvent, AdValue{1000, "USD"}); }
    void RaiseClosed() override { Raise(self(), closedEvent); }
    // shared_from_this needs a state that is already owned by a shared_ptr, which the
    // constructor's make_shared provides. The cast restores the derived type.
    std::shared_ptr<State> self() { return std::static_pointer_cast<State>(shared_from_this()); }

    AdEvent<> loadedEvent;
    AdEvent<const AdError&> failedEvent;
    AdEvent<> openingEvent, closedEvent, leavingEvent;
    AdEvent<const AdValue&> paidEvent;
};

// The public event members refer to events inside the state, so the state must exist before they
// are bound.
InterstitialAd::InterstitialAd(std::string adUnitId)
    : state_(std::make_shared<State>()),
      OnAdLoaded(state_->loadedEvent),
      OnAdFailedToLoad(state_->failedEvent),
      OnAdOpening(state_->openingEvent),
      OnAdClosed(state_->closedEvent),
      OnAdLeavingApplication(state_->leavingEvent),
      OnPaidEvent(state_->paidEvent) {
    state_->unitId = std::move(adUnitId);
}

InterstitialAd::~InterstitialAd() = default;

void InterstitialAd::LoadAd(const AdRequest& /*request*/) {
    // The object keeps one state across loads, so handlers attached earlier still receive the
    // outcome of later ones.
    if (!state_->destroyed) LoadFullscreen(state_);
}
bool InterstitialAd::IsLoaded() const {
    return state_->IsLoaded();
}
void InterstitialAd::Show() {
    sim::Show(state_);
}
void InterstitialAd::Destroy() {
    // IsLoaded turns false from this point, before the simulation is told to withdraw the advert.
    state_->destroyed = true;
    sim::Withdraw(*state_);
}

// Rewarded form of the shared state: the watched step raises the reward event, and a failed show
// has an event of its own.
struct RewardedAd::State : FullscreenState {
    FullscreenKind kind() const override { return FullscreenKind::Rewarded; }
    void RaiseLoaded() override { Raise(self(), loadedEvent); }
    void RaiseFailedToLoad(const std::string& m) override {
        Raise(self(), failedEvent, AdError{m});
    }
    void RaiseOpened() override { Raise(self(), openingEvent); }
    bool RaiseFailedToShow(const std::string& m) override {
        Raise(self(), failedToShowEvent, AdError{m});
        // The return value tells the caller that this format reported the failure; the
        // interstitial state does not override this method.
        return true;
    }
    void RaiseWatched() override { Raise(self(), rewardEvent, Reward{"coins", 10}); }
    void RaiseClosed() override { Raise(self(), closedEvent); }
    std::shared_ptr<State> self() { return std::static_pointer_cast<State>(shared_from_this()); }

    AdEvent<> loadedEvent;
    AdEvent<const AdError&> failedEvent;
    AdEvent<> openingEvent;
    AdEvent<const AdError&> failedToShowEvent;
    AdEvent<const Reward&> rewardEvent;
    AdEvent<> closedEvent;
};

RewardedAd::RewardedAd(std::string adUnitId)
    : state_(std::make_shared<State>()),
      OnAdLoaded(state_->loadedEvent),
      OnAdFailedToLoad(state_->failedEvent),
      OnAdOpening(state_->openingEvent),
      OnAdFailedToShow(state_->failedToShowEvent),
      OnUserEarnedReward(state_->rewardEvent),
      OnAdClosed(state_->closedEvent) {
    state_->unitId = std::move(adUnitId);
}

RewardedAd::~RewardedAd() = default;

void RewardedAd::LoadAd(const AdRequest& /*request*/) {
    if (!state_->destroyed) LoadFullscreen(state_);
}
bool RewardedAd::IsLoaded() const {
    return state_->IsLoaded();
}
void RewardedAd::Show() {
    sim::Show(state_);
}
void RewardedAd::Destroy() {
    state_->destroyed = true;
    sim::Withdraw(*state_);
}

// This state has no events for loading, because Load reports the outcome through its completion
// callback instead.
struct RewardedInterstitialAd::State : FullscreenState {
    FullscreenKind kind() const override { return FullscreenKind::RewardedInterstitial; }
    void RaiseOpened() override { Raise(self(), presentedEvent); }
    bool RaiseFailedToShow(const std::string& m) override {
        Raise(self(), failedToPresentEvent, AdError{m});
        return true;
    }
    void RaiseWatched() override {
        // The reward callback of the show, then the paid event.
        auto keep = self();
        Core::Get().Post([keep] {
            // Both conditions are tested when the posted action runs, so a Destroy that comes
            // before it withholds the reward.
            if (!keep->destroyed && keep->onReward) keep->onReward(Reward{"coins", 10});
        });
        Raise(keep, paidEvent, AdValue{1000, "USD"});
    }
    void RaiseClosed() override { Raise(self(), dismissedEvent); }
    std::shared_ptr<State> self() { return std::static_pointer_cast<State>(shared_from_this()); }

    std::function<void(const Reward&)> onReward;  // main thread only
    AdEvent<const AdError&> failedToPresentEvent;
    AdEvent<> presentedEvent, dismissedEvent;
    AdEvent<const AdValue&> paidEvent;
};

RewardedInterstitialAd::RewardedInterstitialAd(std::shared_ptr<State> state)
    : state_(std::move(state)),
      OnAdFailedToPresentFullScreenContent(state_->failedToPresentEvent),
      OnAdDidPresentFullScreenContent(state_->presentedEvent),
      OnAdDidDismissFullScreenContent(state_->dismissedEvent),
      OnPaidEvent(state_->paidEvent) {}

RewardedInterstitialAd::~RewardedInterstitialAd() = default;

void RewardedInterstitialAd::Load(std::string adUnitId, const AdRequest& /*request*/,
                                  LoadCompletion completion) {
    // The state exists before any handle does. The load callback owns it meanwhile, and a handle
    // is made only if the load succeeds and there is a completion to receive it.
    auto st = std::make_shared<State>();
    st->unitId = std::move(adUnitId);
    Ask(st);
    sim::Load(st->unitId,
              [st, completion = std::move(completion)](const std::optional<std::string>& error) {
                  // The state is marked ready before the completion is posted, so the receiver can
                  // show the advert straight away.
                  if (!error) {
                      st->loaded = true;
                      st->loadedAt = Core::Get().now();
                  }
                  // Post is the same route ExecuteOnMainThread uses, so the completion runs on the
                  // main thread. It gets either a null advert with the error or a new advert with
                  // no error.
                  Core::Get().Post([st, completion, error] {
                      if (!completion) return;
                      if (error)
                          completion(nullptr, error);
                      else
                          completion(std::make_shared<RewardedInterstitialAd>(st), std::nullopt);
                  });
              });
}

void RewardedInterstitialAd::Show(std::function<void(const Reward&)> onUserEarnedReward) {
    // The callback is stored before the show begins, so the watched step can find it; it replaces
    // one left from an earlier call.
    state_->onReward = std::move(onUserEarnedReward);
    sim::Show(state_);
}

void RewardedInterstitialAd::Destroy() {
    state_->destroyed = true;
    sim::Withdraw(*state_);
}

}  // namespace sv::adsdk
