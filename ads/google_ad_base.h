#pragma once
// GoogleAdBase: what every Google advert unit shares — its key and key-to-id table from the
// ad-unit file, the state it last reported and the callback of the latest show, ad requests,
// and the reload retry (at most one pending per unit, 10 s of scaled time later).
//
// Units are owned through std::shared_ptr (the Google ad manager holds them so): the handlers
// they give the SDK hold them weakly, because the SDK may raise an event after a unit is gone.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ads/ad_types.h"
#include "ads/i_google_ad.h"
#include "platform/ads_sdk/ads_sdk.h"

namespace sv {

class GoogleAdBase : public IGoogleAd, public std::enable_shared_from_this<GoogleAdBase> {
  public:
    bool isWaitTime = false;
    bool isPlay = false;
    bool isTest = false;
    std::string adkey;
    AdState adState = AdState::NoNetwork;
    AdStateCallback callback;
    // Shared by every unit of the kind (LoadJsonFile::UnitIds); empty before Init.
    std::shared_ptr<const std::map<std::string, std::string>> dictID;
    AdType adtype = AdType::Banner;

    AdState GetAdState() override { return adState; }
    bool IsPlaying() override { return isPlay; }

  protected:
    // The common unit constructor's steps: test mode, the key ("Test" in test mode, trimmed),
    // then Init with the unit's kind.
    void Configure(const std::string& key, bool istest, AdType type);
    // Reads the kind's rows: the first row of each key gives its id; empty rows are skipped.
    // Throws when a row holds fewer than two strings or the list is missing or malformed.
    virtual void Init(AdType type);
    // Stores `state`, then tells the callback (if any) before returning.
    virtual void SetAdState(AdState state);
    adsdk::AdRequest CreateAdRequest() const;

    // The unit id of adkey, trimmed; nothing when the kind's list does not hold adkey.
    std::optional<std::string> UnitId() const;
    // Unless a retry is pending, starts one under adkey + "_Wait": 10 s later it clears
    // isWaitTime, logs "定时加载：" + adkey when `logs`, and calls Load().
    void StartReloadRetry(bool logs);

    // A handler that calls `handler` on this unit while the unit lives.
    template <class U, class... Args>
    std::function<void(Args...)> Bind(void (U::*handler)(Args...)) {
        return [unit = weak_from_this(), handler](Args... args) {
            if (auto self = unit.lock())
                (static_cast<U&>(*self).*handler)(std::forward<Args>(args)...);
        };
    }

    static std::string Trimmed(const std::string& text);
};

}  // namespace sv
