#pragma once
// AdManager: the one entry point of game code into advertising. It forwards each request to
// the platform ad manager in `iad`; with none attached every request ends here.
//
// Start-up (Init, DataInit, PlatformTypeCheack) is not part of this class yet: until it is,
// whoever starts the ad service sets `isTest`, `platformType` and attaches `iad` directly.

#include <memory>
#include <string>

#include "ads/ad_types.h"
#include "ads/i_ad_manager.h"
#include "ads/singleton_class.h"

namespace sv {

class AdManager : public SingletonClass<AdManager> {
  public:
    bool isTest = false;
    PlatformType platformType = PlatformType::Google;
    std::shared_ptr<IAdManager> iad;

    void ShowAdBanner(const std::string& key, BannerPosition pos, AdStateCallback callback);
    void HideAdBanner();
    void ShowAdReward(const std::string& key, AdStateCallback callback);
    void HideAdReward();
    void ShowAdInterstitial(const std::string& key, AdStateCallback callback);
    void HideAdInterstitial();
    void ShowRewardedInterstitial(const std::string& key, AdStateCallback callback);

    // True when a request must be refused: no platform is attached (logged).
    bool CheackAdCondition();
};

}  // namespace sv
