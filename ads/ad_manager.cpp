#include "ads/ad_manager.h"

#include <exception>
#include <optional>
#include <utility>

#include "ads/google_manager.h"
#include "ads/load_json_file.h"
#include "platform/core/first_frame.h"
#include "platform/core/log.h"

namespace sv {

namespace {

// The value's name, or its number for one outside the enumeration.
std::string PlatformTypeName(PlatformType type) {
    switch (type) {
        case PlatformType::Null:
            return "Null";
        case PlatformType::Google:
            return "Google";
        case PlatformType::TouTiao:
            return "TouTiao";
        case PlatformType::Count:
            return "Count";
    }
    return std::to_string(static_cast<int>(type));
}

// What start-up keeps of its call while the file is fetched.
struct StartUp {
    AdManager* manager;
    int index;
    bool isTest;
    std::function<void()> onfinish;
    std::function<void()> onfailed;
    std::string path;

    void Finish() const {
        manager->platformType = static_cast<PlatformType>(index);
        Log::Info("1类型：" + PlatformTypeName(manager->platformType));
        manager->isTest = isTest;
        // The file is checked now, so that the boot hears of a platform that cannot be built
        // from it; the platform itself (its units, the SDK's start) is made once the first
        // frame is on screen: the menu does not wait for it (a headless run makes it at once).
        try {
            if (manager->platformType == PlatformType::Google) GoogleManager::CheckUnitFile();
        } catch (const std::exception& e) {
            Fail(e.what());
            return;
        }
        manager->attachPending = true;
        FirstFrame::Then([manager = manager] { manager->Attach(); });
        if (onfinish) onfinish();
    }

    // Without this the boot would wait for ever: it goes on without adverts instead.
    void Fail(const std::string& problem) const {
        Log::Error("ads: cannot start from " + path + ": " + problem + "; no adverts this run");
        if (onfailed) onfailed();
    }
};

}  // namespace

void AdManager::Init(int index, bool isTest, std::function<void()> onfinish,
                     std::function<void()> onfailed) {
    DataInit(AdIDFileName::AndroidAdID, index, isTest, std::move(onfinish), std::move(onfailed));
}

void AdManager::DataInit(AdIDFileName name, int index, bool isTest, std::function<void()> onfinish,
                         std::function<void()> onfailed) {
    const std::string fileName = AdIDFileNameText(name);
    auto startUp =
        std::make_shared<StartUp>(StartUp{this, index, isTest, std::move(onfinish),
                                          std::move(onfailed), LoadJsonFile::PathOf(fileName)});
    LoadJsonFile::Instance().InitJson(
        fileName, [startUp] { startUp->Finish(); },
        [startUp](const std::string& problem) { startUp->Fail(problem); });
}

void AdManager::Attach() {
    attachPending = false;
    try {
        PlatformTypeCheack(platformType);
    } catch (const std::exception& e) {  // the file was checked: not met in practice
        Log::Error(std::string("ads: cannot start: ") + e.what() + "; no adverts this run");
    }
    if (std::optional<BannerAsk> ask = std::exchange(bannerAsked_, std::nullopt); ask && iad)
        iad->ShowBanner(ask->key, ask->pos, std::move(ask->callback));
}

void AdManager::PlatformTypeCheack(PlatformType type) {
    if (type == PlatformType::Google) iad = std::make_shared<GoogleManager>(isTest);
}

void AdManager::ShowAdBanner(const std::string& key, BannerPosition pos, AdStateCallback callback) {
    if (!iad && attachPending) {
        bannerAsked_ = BannerAsk{key, pos, std::move(callback)};
        return;
    }
    if (CheackAdCondition()) return;
    iad->ShowBanner(key, pos, std::move(callback));
}

void AdManager::HideAdBanner() {
    bannerAsked_.reset();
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
