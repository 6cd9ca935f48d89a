#pragma once
// GoogleReward: one rewarded unit key ("r1" double score, "r2" shield). AdSucceed tells the
// caller the reward was earned (the earned event came before the close), AdExit that it was
// not. A failed load is not retried (the next show finds no advert and loads); a failed show
// is retried 10 s later and reported as AdDefeated, so a caller paused on AdEnter goes on.
// It writes nothing to the log.

#include <memory>
#include <string>

#include "ads/google_ad_base.h"
#include "platform/ads_sdk/ads_sdk.h"

namespace sv {

class GoogleReward final : public GoogleAdBase {
  public:
    GoogleReward(const std::string& key, bool isTest);

    std::shared_ptr<adsdk::RewardedAd> rewardedAd;

    void Load() override;
    void Show(AdStateCallback callback) override;
    void Hide() override;
    void SetAdPosition(BannerPosition) override {}

  private:
    void HandleRewardedAdLoaded() {}
    void HandleRewardedAdFailedToLoad(const adsdk::AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const adsdk::AdError& error);
    void HandleUserEarnedReward(const adsdk::Reward& reward);
    void HandleRewardedAdClosed();
};

}  // namespace sv
