/*
 * Takes one banner key through a cycle of load, show and drop. Load requests a view and leaves it
 * hidden, and Show makes it visible. Hide and the closed event drop the view and load the next at
 * once, while a failed load drops it and waits for the retry. Load events report to whichever
 * callback the latest Show stored.
 */
#include "ads/google_banner.h"

#include <utility>

#include "ads/ad_tool.h"
#include "platform/core/log.h"

namespace sv {

GoogleBanner::GoogleBanner(const std::string& key, bool isTest) {
    Configure(key, isTest, AdType::Banner);
}

void GoogleBanner::Load() {
    const std::optional<std::string> unitId = UnitId();
    if (!unitId) {
        Log::Info("GoogleBanner广告位:" + adkey + "为空");
        return;
    }
    Log::Info("谷歌Banner广告初始化成功:" + adkey);
    // A view held before is not destroyed here: every path that leads here has dropped it.
    bannerView =
        adsdk::BannerView::Create(*unitId, adsdk::AdSize::Banner(), adsdk::AdPosition::Bottom);
    // Handlers are bound before LoadAd, so no event of this request can come before them.
    bannerView->OnAdLoaded += Bind(&GoogleBanner::HandleOnAdLoaded);
    bannerView->OnAdFailedToLoad += Bind(&GoogleBanner::HandleOnAdFailedToLoad);
    bannerView->OnAdOpening += Bind(&GoogleBanner::HandleOnAdOpened);
    bannerView->OnAdClosed += Bind(&GoogleBanner::HandleOnAdClosed);
    bannerView->OnAdLeavingApplication += Bind(&GoogleBanner::HandleOnAdLeavingApplication);
    bannerView->LoadAd(CreateAdRequest());
    bannerView->Hide();
}

void GoogleBanner::SetAdPosition(BannerPosition position) {
    pos = position;
    if (bannerView) bannerView->SetPosition(static_cast<adsdk::AdPosition>(position));
}

void GoogleBanner::Show(AdStateCallback cb) {
    // Stored before the checks: without a view this call reports no state, but a later load
    // reports to this callback.
    callback = std::move(cb);
    if (!bannerView) return;
    if (!AdTool::Instance().IsNetwork()) {
        SetAdState(AdState::NoNetwork);
        Log::Info("GoogleBanner无网络连接，请稍后再试～");
        return;
    }
    SetAdState(AdState::AdEnter);
    bannerView->Show();  // also a view that is still loading
    isPlay = true;
}

void GoogleBanner::Hide() {
    if (!bannerView) {
        Log::Info("GoogleBanner对象为空！");
        return;
    }
    bannerView->Hide();
    bannerView->Destroy();
    bannerView.reset();
    isPlay = false;
    // The old view is gone by now, as Load expects. If the key has no id, Load only logs and the
    // unit stays without a view.
    Load();
    SetAdState(AdState::AdExit);
}

void GoogleBanner::HandleOnAdLoaded() {
    Log::Info("Banner加载完成");
    SetAdState(AdState::AdPlaying);
    // The callback hears AdPlaying and then AdSucceed, which is the state left standing.
    SetAdState(AdState::AdSucceed);
    isLoadOk = true;
}

void GoogleBanner::HandleOnAdFailedToLoad(const adsdk::AdError& error) {
    Log::Info("Banner加载失败" + error.message);
    isPlay = false;
    bannerView.reset();  // dropped, not destroyed: what becomes of it is the SDK's affair
    isLoadOk = false;
    StartReloadRetry(true);
}

void GoogleBanner::HandleOnAdOpened() {
    Log::Info("Banner广告被点击打开");
}

void GoogleBanner::HandleOnAdClosed() {
    SetAdState(AdState::AdExit);
    Log::Info("Banner被关闭");
    // While isPlay is set the manager refuses a show as already open, so it is cleared with the
    // view.
    isPlay = false;
    bannerView.reset();
    isLoadOk = false;
    Load();
}

void GoogleBanner::HandleOnAdLeavingApplication() {
    Log::Info("Banner被点击，打开商城");
}

}  // namespace sv
