#pragma once
// A platform ad manager for tests: records every request as one line ("ShowBanner b1 Top",
// "ShowInterstitial i1 +callback", …), keeps the latest rewarded callback so a test can play an
// advert's course through it, and runs `onInterstitial` when an interstitial is asked for.

#include <functional>
#include <string>
#include <vector>

#include "ads/i_ad_manager.h"

namespace sv::test {

class RecordingAds final : public IAdManager {
  public:
    std::vector<std::string> calls;
    AdStateCallback lastReward;
    std::function<void()> onInterstitial;

    void ShowBanner(const std::string& key, BannerPosition pos, AdStateCallback cb) override {
        Record("ShowBanner " + key + (pos == BannerPosition::Top ? " Top" : " Bottom"), cb);
    }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void ShowReward(const std::string& key, AdStateCallback cb) override {
        Record("ShowReward " + key, cb);
        lastReward = std::move(cb);
    }
    void HideReward() override { calls.push_back("HideReward"); }
    void ShowInterstitial(const std::string& key, AdStateCallback cb) override {
        Record("ShowInterstitial " + key, cb);
        if (onInterstitial) onInterstitial();
    }
    void HideInterstitial() override { calls.push_back("HideInterstitial"); }
    void ShowRewardedInterstitial(const std::string& key, AdStateCallback cb) override {
        Record("ShowRewardedInterstitial " + key, cb);
    }
    void HideRewardedInterstitial() override { calls.push_back("HideRewardedInterstitial"); }

  private:
    // Rewarded requests always carry a callback in the game; the others are marked when they do.
    void Record(std::string line, const AdStateCallback& cb) {
        if (cb && line.rfind("ShowReward ", 0) != 0) line += " +callback";
        calls.push_back(std::move(line));
    }
};

}  // namespace sv::test
