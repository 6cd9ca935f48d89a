/*
 * Drives a rewarded interstitial from load to dismissal, logging most steps. Load only starts a
 * request; AdLoadCallback later stores the advert and attaches its events, so a non-null pointer
 * is what Show takes as ready. Show sets isPlay, the reward or a paid event clears it, and the
 * dismissal turns it into the final state and loads the next advert.
 */
#include "ads/google_rewarded_interstitial.h"

#include <utility>

#include "ads/ad_tool.h"
#include "platform/compat/charconv.h"
#include "platform/core/log.h"

namespace sv {

namespace {
// A double's shortest text that reads back the same: 10 is "10", 2.5 is "2.5".
std::string AmountText(double amount) {
    // The shortest round-trip text of a double takes at most 24 characters, so 32 are enough. The
    // text is cut at the returned pointer, not at a terminating zero.
    char buf[32];
    const auto end = ToChars(buf, buf + sizeof buf, amount).ptr;
    return std::string(buf, end);
}
}  // namespace

GoogleRewardedInterstitial::GoogleRewardedInterstitial(const std::string& key, bool isTest) {
    Configure(key, isTest, AdType::RewardedInterstitial);
}

void GoogleRewardedInterstitial::Load() {
    const std::optional<std::string> unitId = UnitId();
    if (!unitId) {
        Log::Info("RewardedInterstitial广告位:" + adkey + "为空");
        return;
    }
    Log::Info("谷歌插页激励广告初始化成功：" + adkey);
    // The advert held until now stays until the completion arrives.
    adsdk::RewardedInterstitialAd::Load(*unitId, CreateAdRequest(),
                                        Bind(&GoogleRewardedInterstitial::AdLoadCallback));
}

// Completion of Load. A failure also drops the advert held before, so a show that follows finds
// none, reports AdDefeated and loads again. A completion without an error must carry an advert,
// since it is used at once.
void GoogleRewardedInterstitial::AdLoadCallback(std::shared_ptr<adsdk::RewardedInterstitialAd> ad,
                                                std::optional<std::string> error) {
    if (error) {  // an empty error text is an error all the same
        Log::Info("激励插页广告错误：" + *error);
        rewardedInterstitial.reset();
        return;
    }
    Log::Info("激励插页广告事件注册");
    rewardedInterstitial = std::move(ad);
    // Events belong to one advert object, so each newly loaded one needs its own subscriptions.
    rewardedInterstitial->OnAdFailedToPresentFullScreenContent +=
        Bind(&GoogleRewardedInterstitial::HandleAdFailedToPresent);
    rewardedInterstitial->OnAdDidPresentFullScreenContent +=
        Bind(&GoogleRewardedInterstitial::HandleAdDidPresent);
    rewardedInterstitial->OnAdDidDismissFullScreenContent +=
        Bind(&GoogleRewardedInterstitial::HandleAdDidDismiss);
    rewardedInterstitial->OnPaidEvent += Bind(&GoogleRewardedInterstitial::HandlePaidEvent);
}

void GoogleRewardedInterstitial::Show(AdStateCallback cb) {
    callback = std::move(cb);
    SetAdState(AdState::AdEnter);
    if (!AdTool::Instance().IsNetwork()) {
        SetAdState(AdState::NoNetwork);
        Log::Info("GoogleRewardedInterstitial无网络连接，请稍后再试～");
        return;
    }
    // The caller gets AdDefeated at once; the load started here does not resume this request, it
    // only readies an advert for a later show.
    if (!rewardedInterstitial) {
        Log::Info("谷歌插页激励广告加载失败，请重新尝试");
        SetAdState(AdState::AdDefeated);
        Load();
        return;
    }
    // The reward handler goes in with the call itself, unlike the other handlers, which are
    // attached as events on load.
    rewardedInterstitial->Show(Bind(&GoogleRewardedInterstitial::userEarnedRewardCallback));
    isPlay = true;
}

void GoogleRewardedInterstitial::userEarnedRewardCallback(const adsdk::Reward& reward) {
    Log::Info("激励数量：" + AmountText(reward.amount));
    isPlay = false;
}

// The advert is dropped before the retry is started, so a show in the meantime finds none instead
// of presenting the failed one again.
void GoogleRewardedInterstitial::HandleAdFailedToPresent(const adsdk::AdError&) {
    Log::Info("插屏激励广告显示失败");
    isPlay = false;
    rewardedInterstitial.reset();
    StartReloadRetry(true);
    SetAdState(AdState::AdDefeated);
}

void GoogleRewardedInterstitial::HandleAdDidPresent() {
    Log::Info("插屏激励广告显示完成");
}

void GoogleRewardedInterstitial::HandleAdDidDismiss() {
    // Example: a reward of 10 logs "10" and clears isPlay, so the dismissal reports AdSucceed;
    // dismissed with neither reward nor paid event, isPlay is still true and it reports AdExit.
    if (isPlay) {
        SetAdState(AdState::AdExit);
        Log::Info("播放未完成,关闭插屏激励广告");
    } else {
        SetAdState(AdState::AdSucceed);
        Log::Info("播放完成,关闭插屏激励广告");
    }
    isPlay = false;
    rewardedInterstitial.reset();
    Load();
}

// A paid event during a show also makes its dismissal count as earned.
void GoogleRewardedInterstitial::HandlePaidEvent(const adsdk::AdValue&) {
    isPlay = false;
    Log::Info("插屏激励广告，有奖插播广告已收到付费活动");
}

// With no advert held this only logs: no state is reported. Otherwise the advert is dropped and no
// new load is started.
void GoogleRewardedInterstitial::Hide() {
    if (!rewardedInterstitial) {
        Log::Info("RewardedInterstitialAd对象为空！");
        return;
    }
    SetAdState(AdState::AdExit);
    rewardedInterstitial.reset();
}

}  // namespace sv
