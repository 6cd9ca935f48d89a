#pragma once
// The advertising vocabulary shared by callers, the facade and the ad units.

#include <cstdint>
#include <functional>

namespace sv {

// Kind of advert unit. The name of each real kind is also its key in the ad-unit file.
enum class AdType : int32_t {
    Null = -1,
    Banner = 0,
    Reward = 1,
    Interstitial = 2,
    RewardedInterstitial = 3,
    Count = 4,
};

// What an advert unit reports to the caller's callback.
enum class AdState : int32_t {
    Null = -1,
    NoNetwork = 0,
    AdEnter = 1,
    AdSucceed = 2,
    AdPlaying = 3,
    AdDefeated = 4,
    AdExit = 5,
    Count = 6,
};

// The advertising platform the service uses; only Google has an implementation.
enum class PlatformType : int32_t {
    Null = -1,
    Google = 0,
    TouTiao = 1,
    Count = 2,
};

// Where a banner sits; the banner unit hands it on to the ads SDK's own position value.
enum class BannerPosition : int32_t {
    Top = 0,
    Bottom = 1,
};

// Told how an advert goes. May be empty; an empty callback is simply not called.
using AdStateCallback = std::function<void(AdState)>;

// "Banner", "Reward", "Interstitial", "RewardedInterstitial": also the member of that kind in
// the ad-unit file. "Null" or "Count" for the others.
constexpr const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::Banner:
            return "Banner";
        case AdType::Reward:
            return "Reward";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::RewardedInterstitial:
            return "RewardedInterstitial";
        case AdType::Count:
            return "Count";
        case AdType::Null:
            break;
    }
    return "Null";
}

// "NoNetwork", "AdEnter", …: how the state snapshot names a unit's last reported state.
constexpr const char* AdStateName(AdState state) {
    switch (state) {
        case AdState::NoNetwork:
            return "NoNetwork";
        case AdState::AdEnter:
            return "AdEnter";
        case AdState::AdSucceed:
            return "AdSucceed";
        case AdState::AdPlaying:
            return "AdPlaying";
        case AdState::AdDefeated:
            return "AdDefeated";
        case AdState::AdExit:
            return "AdExit";
        case AdState::Count:
            return "Count";
        case AdState::Null:
            break;
    }
    return "Null";
}

}  // namespace sv
