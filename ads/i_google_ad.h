#pragma once
// IGoogleAd: one advert unit of the Google platform, as the Google ad manager drives it.

#include "ads/ad_types.h"

namespace sv {

class IGoogleAd {
  public:
    virtual ~IGoogleAd() = default;
    virtual void Load() = 0;
    virtual void Show(AdStateCallback callback) = 0;
    virtual void Hide() = 0;
    virtual AdState GetAdState() = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetAdPosition(BannerPosition pos) = 0;
};

}  // namespace sv
