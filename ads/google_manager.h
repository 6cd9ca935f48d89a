#pragma once
// GoogleManager: the Google platform behind the ad service. Its constructor configures and
// initialises the ads SDK and makes one unit per distinct unit key of the ad-unit file, each
// loading at once; afterwards it serves show and hide requests by unit key, refusing a unit
// that is already showing. It throws when the file lacks a member, holds a malformed row, or
// lists more than kMaxUnitRows rows in all (before it touches the SDK).

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/i_ad_manager.h"
#include "ads/i_google_ad.h"
#include "platform/ads_sdk/ads_sdk.h"

namespace sv {

class GoogleManager final : public IAdManager {
  public:
    // Units by key, in file order (a handful, so a look-up is a scan).
    using UnitTable = std::vector<std::pair<std::string, std::shared_ptr<IGoogleAd>>>;

    // Far more than any game has; a file beyond it would cost a unit and a load per row.
    static constexpr std::size_t kMaxUnitRows = 256;

    explicit GoogleManager(bool istest);
    // Throws what the constructor throws for the fetched ad-unit file, with nothing made and
    // the SDK untouched: so that a start-up that makes the platform later knows now.
    static void CheckUnitFile();

    bool isTest = false;
    std::shared_ptr<IGoogleAd> banner;  // the current unit of each kind: created or shown last
    std::shared_ptr<IGoogleAd> reward;
    std::shared_ptr<IGoogleAd> interstitial;
    std::shared_ptr<IGoogleAd> appOpen;  // reserved; nothing sets it
    std::shared_ptr<IGoogleAd> rewardedInterstitial;
    UnitTable dict_Banner;
    UnitTable dict_Reward;
    UnitTable dict_Interstitial;
    UnitTable dict_RewardedInterstitial;

    void InitAdData(AdType type);
    void LoadBanner(const std::string& key);
    void LoadReward(const std::string& key);
    void LoadInterstitial(const std::string& key);
    void LoadRewardedInterstitial(const std::string& key);

    void ShowBanner(const std::string& key, BannerPosition pos, AdStateCallback callback) override;
    void HideBanner() override;
    void ShowReward(const std::string& key, AdStateCallback callback) override;
    void HideReward() override;
    void ShowInterstitial(const std::string& key, AdStateCallback callback) override;
    void HideInterstitial() override;
    void ShowRewardedInterstitial(const std::string& key, AdStateCallback callback) override;
    void HideRewardedInterstitial() override {}

    // Every unit key with its last reported state: kinds in Banner, Reward, Interstitial,
    // RewardedInterstitial order, keys in file order (for the state snapshot).
    std::vector<std::pair<std::string, AdState>> UnitStates() const;

    // The SDK's initialisation completion, on its thread: hands a do-nothing action to the
    // main thread. The loads do not wait for it.
    static void HandleInitCompleteAction(const adsdk::InitializationStatus& status);
};

}  // namespace sv
