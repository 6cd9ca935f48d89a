/*
 * Keeps one rewarded advert at a time and turns the SDK's events into reported states. Load makes
 * the advert and subscribes the handlers, Show presents it, and the close loads the next one.
 * isPlay links the steps: Show sets it, the earned event clears it, and the close reads it to
 * choose the final state.
 */
#include "ads/google_reward.h"

#include <utility>

#include "ads/ad_tool.h"

namespace sv {

GoogleReward::GoogleReward(const std::string& key, bool isTest) {
    Configure(key, isTest, AdType::Reward);
}

// Without a unit id nothing changes: an advert already held stays.
void GoogleReward::Load() {
    const std::optional<std::string> unitId = UnitId();
    if (!unitId) return;
    // The advert held before is replaced, not destroyed.
    rewardedAd = std::make_shared<adsdk::RewardedAd>(*unitId);
    if (rewardedAd->IsLoaded()) return;
    // The handlers are subscribed before the load starts, so that none of its events is missed.
    rewardedAd->OnAdLoaded += Bind(&GoogleReward::HandleRewardedAdLoaded);
    rewardedAd->OnAdFailedToLoad += Bind(&GoogleReward::HandleRewardedAdFailedToLoad);
    rewardedAd->OnAdOpening += Bind(&GoogleReward::HandleRewardedAdOpening);
    rewardedAd->OnAdFailedToShow += Bind(&GoogleReward::HandleRewardedAdFailedToShow);
    rewardedAd->OnUserEarnedReward += Bind(&GoogleReward::HandleUserEarnedReward);
    rewardedAd->OnAdClosed += Bind(&GoogleReward::HandleRewardedAdClosed);
    rewardedAd->LoadAd(CreateAdRequest());
}

void GoogleReward::Show(AdStateCallback cb) {
    callback = std::move(cb);
    SetAdState(AdState::AdEnter);
    if (!AdTool::Instance().IsNetwork()) {
        SetAdState(AdState::NoNetwork);
        return;
    }
    // This request ends here: the load only serves a later show, as the loaded handler does
    // nothing.
    if (!rewardedAd || !rewardedAd->IsLoaded()) {
        SetAdState(AdState::AdDefeated);
        Load();
        return;
    }
    rewardedAd->Show();
    isPlay = true;
}

// Drops the advert without loading another; with none held, no state is reported.
void GoogleReward::Hide() {
    if (!rewardedAd) return;
    SetAdState(AdState::AdExit);
    rewardedAd.reset();
}

void GoogleReward::HandleRewardedAdFailedToLoad(const adsdk::AdError&) {
    isPlay = false;
}

void GoogleReward::HandleRewardedAdOpening() {
    SetAdState(AdState::AdPlaying);
}

void GoogleReward::HandleRewardedAdFailedToShow(const adsdk::AdError&) {
    isPlay = false;
    rewardedAd.reset();
    StartReloadRetry(false);
    SetAdState(AdState::AdDefeated);
}

// Cleared here so that the close can tell an earned reward from an early close.
void GoogleReward::HandleUserEarnedReward(const adsdk::Reward&) {
    isPlay = false;
}

void GoogleReward::HandleRewardedAdClosed() {
    // isPlay must be read before it is cleared: with no earned event it is still true, which gives
    // AdExit.
    SetAdState(isPlay ? AdState::AdExit : AdState::AdSucceed);
    isPlay = false;
    rewardedAd.reset();
    Load();
}

}  // namespace sv
