#pragma once
// The simulated mobile ads SDK, as the ad units see it. It behaves as a mobile ads SDK does:
// global configuration and initialisation, banner views, interstitial, rewarded and rewarded
// interstitial adverts, ad requests with keywords, and an executor that runs actions on the
// main thread. Its network is a policy (simulation.h), its clock the unscaled frame clock.
//
// Threads: every event is raised on the SDK's own thread and reaches the handlers subscribed to
// it only through the main-thread executor, which the frame drains at its hand-over step
// (Simulation::HandOver). Initialize's completion is the one notification the SDK raises on
// its own thread directly; whoever receives it hands work to the main thread themselves.
// Every other call is made on the main thread.
//
// An advert object is a handle on state that the SDK shares: the SDK keeps that state (and the
// handlers subscribed to its events) alive while it has work or events in flight for it, so
// an object that its owner drops still raises the events it owes. Dropping a banner view
// destroys it (it leaves the screen); Destroy() does so at once for any kind, and a destroyed
// object raises nothing more.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sv::adsdk {

// Handlers of one event. Subscribing is for the main thread; the SDK raises the event on its
// thread and each handler then runs on the main thread, in subscription order.
template <class... Args>
class AdEvent {
  public:
    using Handler = std::function<void(Args...)>;
    AdEvent& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }
    const std::vector<Handler>& handlers() const { return handlers_; }

  private:
    std::vector<Handler> handlers_;
};

struct AdError {
    std::string message;  // "Network error.", "No fill.", "Too many recently failed requests.", …
};

struct Reward {
    std::string type;
    double amount = 0;
};

// What the SDK estimates an impression earned.
struct AdValue {
    long valueMicros = 0;
    std::string currencyCode;
};

class AdRequest {
  public:
    class Builder {
      public:
        Builder& AddKeyword(std::string keyword);
        AdRequest Build() const;

      private:
        std::vector<std::string> keywords_;
    };
    const std::vector<std::string>& keywords() const { return keywords_; }

  private:
    std::vector<std::string> keywords_;
};

enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };

class RequestConfiguration {
  public:
    class Builder {
      public:
        Builder& SetTagForChildDirectedTreatment(TagForChildDirectedTreatment tag);
        Builder& SetTestDeviceIds(std::vector<std::string> ids);
        RequestConfiguration Build() const;

      private:
        TagForChildDirectedTreatment tag_ = TagForChildDirectedTreatment::Unspecified;
        std::vector<std::string> testDeviceIds_;
    };
    TagForChildDirectedTreatment tagForChildDirectedTreatment() const { return tag_; }
    const std::vector<std::string>& testDeviceIds() const { return testDeviceIds_; }

  private:
    TagForChildDirectedTreatment tag_ = TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds_;
};

struct InitializationStatus {
    bool ready = true;
};

class MobileAds {
  public:
    // Whether the app pauses while an advert takes it to the background (an iOS option; kept).
    static void SetiOSAppPauseOnBackground(bool pause);
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    // Starts the SDK. `onComplete` is called about 0.2 s later, on the SDK's thread.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    // Runs `action` on the main thread at the next hand-over. Any thread may call this.
    static void ExecuteOnMainThread(std::function<void()> action);
};

// Screen placement of a banner, centred on its edge.
enum class AdPosition { Top = 0, Bottom = 1 };

struct AdSize {
    int width = 320, height = 50;  // density-independent pixels
    static AdSize Banner() { return {320, 50}; }
};

class BannerView {
  public:
    struct State;

    // Raises loaded or failed-to-load once a load finishes; opened and leaving-application when
    // the player taps the shown banner, closed 1 s later.
    static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size,
                                              AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    void SetPosition(AdPosition position);

  private:
    explicit BannerView(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;

  public:
    AdEvent<>& OnAdLoaded;
    AdEvent<const AdError&>& OnAdFailedToLoad;
    AdEvent<>& OnAdOpening;
    AdEvent<>& OnAdClosed;
    AdEvent<>& OnAdLeavingApplication;
};

class InterstitialAd {
  public:
    struct State;

    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    // Loaded, not yet shown and not expired (a loaded advert expires after an hour).
    bool IsLoaded() const;
    void Show();
    void Destroy();

  private:
    std::shared_ptr<State> state_;

  public:
    AdEvent<>& OnAdLoaded;
    AdEvent<const AdError&>& OnAdFailedToLoad;
    AdEvent<>& OnAdOpening;
    AdEvent<>& OnAdClosed;
    AdEvent<>& OnAdLeavingApplication;
    AdEvent<const AdValue&>& OnPaidEvent;
};

class RewardedAd {
  public:
    struct State;

    explicit RewardedAd(std::string adUnitId);
    ~RewardedAd();
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    void Destroy();

  private:
    std::shared_ptr<State> state_;

  public:
    AdEvent<>& OnAdLoaded;
    AdEvent<const AdError&>& OnAdFailedToLoad;
    AdEvent<>& OnAdOpening;
    AdEvent<const AdError&>& OnAdFailedToShow;
    AdEvent<const Reward&>& OnUserEarnedReward;
    AdEvent<>& OnAdClosed;
};

class RewardedInterstitialAd {
  public:
    struct State;

    // A one-shot load: `completion` gets the loaded advert and no error, or no advert and the
    // error's message. Raised on the SDK's thread and delivered on the main thread.
    using LoadCompletion =
        std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<std::string>)>;
    static void Load(std::string adUnitId, const AdRequest& request, LoadCompletion completion);
    ~RewardedInterstitialAd();
    RewardedInterstitialAd(const RewardedInterstitialAd&) = delete;
    RewardedInterstitialAd& operator=(const RewardedInterstitialAd&) = delete;

    // `onUserEarnedReward` runs on the main thread when the advert has been watched to the end.
    void Show(std::function<void(const Reward&)> onUserEarnedReward);
    void Destroy();

    // The SDK's own: Load makes the advert objects.
    explicit RewardedInterstitialAd(std::shared_ptr<State> state);

  private:
    std::shared_ptr<State> state_;

  public:
    AdEvent<const AdError&>& OnAdFailedToPresentFullScreenContent;
    AdEvent<>& OnAdDidPresentFullScreenContent;
    AdEvent<>& OnAdDidDismissFullScreenContent;
    AdEvent<const AdValue&>& OnPaidEvent;
};

}  // namespace sv::adsdk
