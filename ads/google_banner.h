#pragma once
// GoogleBanner: one banner unit key. It loads a hidden view at once, shows it when asked (the
// manager then moves it to the asked edge), and on a hide destroys it and loads a fresh hidden
// one, so the next show has a banner ready. A failed load is retried 10 s later.

#include <memory>
#include <string>

#include "ads/google_ad_base.h"
#include "platform/ads_sdk/ads_sdk.h"

namespace sv {

class GoogleBanner final : public GoogleAdBase {
  public:
    GoogleBanner(const std::string& key, bool isTest);

    std::shared_ptr<adsdk::BannerView> bannerView;
    BannerPosition pos = BannerPosition::Top;
    bool isLoadOk = false;

    void Load() override;
    void Show(AdStateCallback callback) override;
    void Hide() override;
    void SetAdPosition(BannerPosition pos) override;

  private:
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const adsdk::AdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
};

}  // namespace sv
