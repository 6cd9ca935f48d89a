/*
 * Each advert kind has a show and a hide. A show names its unit by key, but a hide takes no key,
 * so an implementation must itself know which unit to hide.
 */
#pragma once
// A platform ad manager: what the facade forwards every request to.

#include <string>

#include "ads/ad_types.h"

namespace sv {

class IAdManager {
  public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~IAdManager() = default;
    virtual void ShowBanner(const std::string& key, BannerPosition pos,
                            AdStateCallback callback) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowReward(const std::string& key, AdStateCallback callback) = 0;
    virtual void HideReward() = 0;
    virtual void ShowInterstitial(const std::string& key, AdStateCallback callback) = 0;
    virtual void HideInterstitial() = 0;
    virtual void ShowRewardedInterstitial(const std::string& key, AdStateCallback callback) = 0;
    virtual void HideRewardedInterstitial() = 0;
};

}  // namespace sv
