#pragma once
// GoogleAppOpen: an app-open advert unit, declared and not implemented. It holds no advert and
// nothing creates one; Show, IsPlaying and SetAdPosition raise AdNotImplementedError.

#include "ads/google_ad_base.h"

namespace sv {

class GoogleAppOpen final : public GoogleAdBase {
  public:
    GoogleAppOpen() = default;

    void Load() override {}
    void Show(AdStateCallback callback) override;
    void Hide() override {}
    bool IsPlaying() override;
    void SetAdPosition(BannerPosition pos) override;
};

}  // namespace sv
