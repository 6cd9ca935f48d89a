#include "ads/ad_manager.h"

#include <utility>

#include "platform/core/log.h"

namespace sv {

void AdManager::ShowAdBanner(const std::string& key, BannerPosition pos, AdStateCallback callback) {
    if (CheackAdCondition()) return;
    iad->ShowBanner(key, pos, std::move(callback));
}

void AdManager::HideAdBanner() {
    if (iad) iad->HideBanner();
}

void AdManager::ShowAdReward(const std::string& key, AdStateCallback callback) {
    if (iad) iad->ShowReward(key, std::move(callback));
}

void AdManager::HideAdReward() {
    if (iad) iad->HideReward();
}

void AdManager::ShowAdInterstitial(const std::string& key, AdStateCallback callback) {
    if (iad) iad->ShowInterstitial(key, std::move(callback));
}

void AdManager::HideAdInterstitial() {
    if (iad) iad->HideInterstitial();
}

void AdManager::ShowRewardedInterstitial(const std::string& key, AdStateCallback callback) {
    if (CheackAdCondition()) return;
    iad->ShowRewardedInterstitial(key, std::move(callback));
}

bool AdManager::CheackAdCondition() {
    if (!iad) {
        Log::Info("平台对象为空");
        return true;
    }
    return false;
}

}  // namespace sv
