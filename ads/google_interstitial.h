#pragma once
// GoogleInterstitial: one interstitial unit key ("i1", shown at the end of every game). It
// keeps a loaded advert ready, loads the next after every close or hide, and retries a failed
// load 10 s later.

#include <memory>
#include <string>

#include "ads/google_ad_base.h"
#include "platform/ads_sdk/ads_sdk.h"

namespace sv {

class GoogleInterstitial final : public GoogleAdBase {
  public:
    GoogleInterstitial(const std::string& key, bool isTest);

    std::shared_ptr<adsdk::InterstitialAd> interstitial;

    void Load() override;
    void Show(AdStateCallback callback) override;
    void Hide() override;
    void SetAdPosition(BannerPosition) override {}

  private:
    void HandleOnAdLoaded() {}
    void HandleOnAdFailedToLoad(const adsdk::AdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleOnPaidEvent(const adsdk::AdValue& value);
};

}  // namespace sv
