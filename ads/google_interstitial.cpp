/*
 * Takes one interstitial key through load, show and replacement. Load makes a fresh advert object
 * for each request, and Show presents it only once it is loaded. The close event and Hide both
 * drop the used advert and load the next, so one is normally under way before the next request.
 */
#include "ads/google_interstitial.h"

#include <utility>

#include "ads/ad_tool.h"
#include "platform/core/log.h"

namespace sv {

GoogleInterstitial::GoogleInterstitial(const std::string& key, bool isTest) {
    Configure(key, isTest, AdType::Interstitial);
}

void GoogleInterstitial::Load() {
    const std::optional<std::string> unitId = UnitId();
    if (!unitId) {
        Log::Info("Interstitial广告位:" + adkey + "为空");
        return;
    }
    // The advert held before is replaced, not destroyed.
    interstitial = std::make_shared<adsdk::InterstitialAd>(*unitId);
    if (interstitial->IsLoaded()) return;
    interstitial->OnAdLoaded += Bind(&GoogleInterstitial::HandleOnAdLoaded);
    interstitial->OnAdFailedToLoad += Bind(&GoogleInterstitial::HandleOnAdFailedToLoad);
    interstitial->OnAdOpening += Bind(&GoogleInterstitial::HandleOnAdOpened);
    interstitial->OnAdClosed += Bind(&GoogleInterstitial::HandleOnAdClosed);
    interstitial->OnAdLeavingApplication += Bind(&GoogleInterstitial::HandleOnAdLeavingApplication);
    interstitial->OnPaidEvent += Bind(&GoogleInterstitial::HandleOnPaidEvent);
    interstitial->LoadAd(CreateAdRequest());
}

void GoogleInterstitial::Show(AdStateCallback cb) {
    callback = std::move(cb);
    // AdEnter is reported on every path. Offline the callback then hears NoNetwork, and with no
    // loaded advert AdDefeated, so AdEnter alone does not mean that an advert appeared.
    SetAdState(AdState::AdEnter);
    if (!AdTool::Instance().IsNetwork()) {
        SetAdState(AdState::NoNetwork);
        return;
    }
    if (!interstitial || !interstitial->IsLoaded()) {
        SetAdState(AdState::AdDefeated);
        // Starts a new request for a later show; this one is over and is not resumed when the
        // advert arrives.
        Load();
        return;
    }
    interstitial->Show();
    isPlay = true;
}

void GoogleInterstitial::Hide() {
    if (!interstitial) {
        Log::Info("GoogleInterstitial对象为空！");
        return;
    }
    // Reported first, so the callback runs while the old advert is still held and isPlay is
    // unchanged.
    SetAdState(AdState::AdExit);
    interstitial->Destroy();
    interstitial.reset();
    isPlay = false;
    Load();
}

void GoogleInterstitial::HandleOnAdFailedToLoad(const adsdk::AdError& error) {
    Log::Info("插屏广告加载失败" + error.message);
    isPlay = false;
    StartReloadRetry(true);
}

void GoogleInterstitial::HandleOnAdOpened() {
    SetAdState(AdState::AdPlaying);
}

void GoogleInterstitial::HandleOnAdClosed() {
    // Closing the advert counts as success here; AdExit comes only from Hide.
    SetAdState(AdState::AdSucceed);
    isPlay = false;
    interstitial.reset();
    Load();
}

void GoogleInterstitial::HandleOnAdLeavingApplication() {
    Log::Info("插页广告播放完成，点击App后");
}

void GoogleInterstitial::HandleOnPaidEvent(const adsdk::AdValue&) {
    Log::Info("在广告预计可赚钱时调用");
}

}  // namespace sv
