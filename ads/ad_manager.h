#pragma once
// AdManager: the one entry point of game code into advertising. It forwards each request to
// the platform ad manager in `iad`; with none attached every request ends here.
//
// Start-up (Init) has the ad-unit file fetched and parsed, records the platform and test mode,
// checks that the platform (Google only) can be built from the file and runs the caller's
// completion; the platform attaches once the first frame is on screen (at once in a headless
// run, before the completion), and a banner asked for until then shows as it attaches. When
// the file cannot be fetched or parsed, or the platform cannot be built from it, it logs one
// line naming the file and the problem, leaves `iad` empty and runs `onfailed` instead.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/ad_id_file_name.h"
#include "ads/ad_types.h"
#include "ads/i_ad_manager.h"
#include "ads/singleton_class.h"

namespace sv {

class AdManager : public SingletonClass<AdManager> {
  public:
    bool isTest = false;
    PlatformType platformType = PlatformType::Google;
    std::shared_ptr<IAdManager> iad;
    // Start-up has checked the file and the platform attaches once the first frame is shown.
    bool attachPending = false;

    // Returns at once; `onfinish` or `onfailed` (either may be empty) runs once the file has
    // been read, on the main thread.
    void Init(int index, bool isTest, std::function<void()> onfinish,
              std::function<void()> onfailed = {});
    void DataInit(AdIDFileName name, int index, bool isTest, std::function<void()> onfinish,
                  std::function<void()> onfailed = {});
    // Attaches the platform ad manager for `type`: Google only; any other value attaches none.
    void PlatformTypeCheack(PlatformType type);

    void ShowAdBanner(const std::string& key, BannerPosition pos, AdStateCallback callback);
    void HideAdBanner();
    void ShowAdReward(const std::string& key, AdStateCallback callback);
    void HideAdReward();
    void ShowAdInterstitial(const std::string& key, AdStateCallback callback);
    void HideAdInterstitial();
    void ShowRewardedInterstitial(const std::string& key, AdStateCallback callback);

    // True when a request must be refused: no platform is attached (logged).
    bool CheackAdCondition();

    // Attaches the platform start-up checked (PlatformTypeCheack), then shows the banner asked
    // for meanwhile.
    void Attach();

  private:
    struct BannerAsk {
        std::string key;
        BannerPosition pos;
        AdStateCallback callback;
    };
    std::optional<BannerAsk> bannerAsked_;  // the last one while the platform is pending
};

}  // namespace sv
