#pragma once
// GoogleRewardedInterstitial: one rewarded-interstitial unit key. It loads through the SDK's
// one-shot load and holds an advert only once a load has succeeded. The dismissal reports
// AdSucceed when the reward or a paid event came first, AdExit otherwise. A failed load is not
// retried; a failed presentation is retried 10 s later and reported as AdDefeated.

#include <memory>
#include <optional>
#include <string>

#include "ads/google_ad_base.h"
#include "platform/ads_sdk/ads_sdk.h"

namespace sv {

class GoogleRewardedInterstitial final : public GoogleAdBase {
  public:
    GoogleRewardedInterstitial(const std::string& key, bool isTest);

    std::shared_ptr<adsdk::RewardedInterstitialAd> rewardedInterstitial;

    void Load() override;
    void Show(AdStateCallback callback) override;
    void Hide() override;
    void SetAdPosition(BannerPosition) override {}

  private:
    void AdLoadCallback(std::shared_ptr<adsdk::RewardedInterstitialAd> ad,
                        std::optional<std::string> error);
    void userEarnedRewardCallback(const adsdk::Reward& reward);
    void HandleAdFailedToPresent(const adsdk::AdError& error);
    void HandleAdDidPresent();
    void HandleAdDidDismiss();
    void HandlePaidEvent(const adsdk::AdValue& value);
};

}  // namespace sv
