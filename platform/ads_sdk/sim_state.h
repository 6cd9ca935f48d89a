#pragma once
// The simulated SDK's shared state: the advert objects' states, the policy, the banners and the
// full-screen advert on screen. Internal to platform/ads_sdk. Touched by main-thread calls and
// by timers on the SDK thread, which never run at once (core.h).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_sdk/ads_sdk.h"
#include "platform/ads_sdk/core.h"
#include "platform/ads_sdk/simulation.h"

namespace sv::adsdk {

// Raises `event` of the object whose state `keep` is: the handlers run on the main thread at
// the next drain, unless the object has been destroyed by then. Called on the SDK thread.
template <class S, class... Args, class... Values>
void Raise(const std::shared_ptr<S>& keep, AdEvent<Args...>& event, Values... values) {
    detail::Core::Get().Post([keep, &event, values...] {
        if (keep->destroyed) return;
        const auto handlers = event.handlers();  // a handler may subscribe more
        for (const auto& h : handlers)
            h(values...);
    });
}

struct BannerView::State {
    std::string unitId;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool shown = true, loaded = false, destroyed = false;
    uint64_t madeAt = 0;  // creation order: the newest visible view is the one on screen
    AdEvent<> loadedEvent;
    AdEvent<const AdError&> failedEvent;
    AdEvent<> openingEvent, closedEvent, leavingEvent;
};

// What every full-screen kind shares: loading, expiry and the course of one show.
struct FullscreenState : std::enable_shared_from_this<FullscreenState> {
    virtual ~FullscreenState() = default;
    virtual FullscreenKind kind() const = 0;
    // The kind's events, raised on the SDK thread.
    virtual void RaiseLoaded() {}
    virtual void RaiseFailedToLoad(const std::string& /*message*/) {}
    virtual void RaiseOpened() = 0;
    virtual bool RaiseFailedToShow(const std::string& /*message*/) { return false; }
    virtual void RaiseWatched() = 0;  // the countdown ended: the reward, then the paid event
    virtual void RaiseClosed() = 0;

    bool IsLoaded() const;

    std::string unitId;
    bool loaded = false, shown = false, destroyed = false;
    double loadedAt = 0;
};

namespace sim {

struct Policy {
    bool fill = true;
    double latency = 0.5;
    bool showFails = false;
    Viewer viewer = Viewer::Earn;
    bool viewerActive = true;
};

struct OnScreen {
    std::shared_ptr<FullscreenState> ad;
    double openedAt = 0;
    bool rewardGranted = false;
    uint64_t show = 0;  // which show the timers belong to
};

struct State {
    Policy policy;
    std::map<std::string, std::vector<double>> failures;  // unit id -> failure times
    std::map<std::string, double> throttledUntil;
    std::vector<std::weak_ptr<BannerView::State>> banners;
    // The full-screen adverts the game has asked to load (main thread): what may show next.
    std::vector<std::weak_ptr<FullscreenState>> asked;
    uint64_t nextBanner = 0;
    OnScreen onScreen;
    uint64_t nextShow = 1;
    bool initialized = false;
    bool muted = false;  // the game's sound, as the SDK last set it
};

State& Get();

// Asks for a load of `unitId` now; `finish` runs on the SDK thread when it ends, with the
// failure message or nothing.
void Load(const std::string& unitId,
          std::function<void(const std::optional<std::string>& error)> finish);
// Puts `ad` on screen (or raises why not); main thread.
void Show(const std::shared_ptr<FullscreenState>& ad);
// Takes the full-screen advert off screen and raises its closed event. Either thread.
bool Close();
// Takes `ad` off screen, if it is there, without a closed event: it has been destroyed. Main
// thread.
void Withdraw(const FullscreenState& ad);
// Mutes the game's sound while a full-screen advert is on screen, and only then. Main thread.
void SyncMute();

}  // namespace sim
}  // namespace sv::adsdk
