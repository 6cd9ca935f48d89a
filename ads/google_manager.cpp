/*
 * Builds the Google ad units and passes show and hide requests to them. The constructor configures
 * and starts the SDK, then walks the lists of the ad-unit file and makes one unit for each
 * distinct key of a kind, loading it at once. Each kind has a table of its units and a current
 * pointer, which follows the unit last made or shown and is the one a hide acts on. CheckUnitFile
 * makes the same reads without calling the SDK or making units, so a bad file is found before
 * construction.
 */
#include "ads/google_manager.h"

#include <functional>
#include <stdexcept>
#include <utility>

#include "ads/google_banner.h"
#include "ads/google_interstitial.h"
#include "ads/google_reward.h"
#include "ads/google_rewarded_interstitial.h"
#include "ads/load_json_file.h"
#include "platform/core/log.h"

namespace sv {

namespace {

// Searches in the order the units were added and gives nullptr for a key the table lacks.
std::shared_ptr<IGoogleAd> Find(const GoogleManager::UnitTable& table, const std::string& key) {
    for (const auto& [k, unit] : table)
        if (k == key) return unit;
    return nullptr;
}

// Makes the unit of a key the table does not hold yet (logged), makes it current, then loads
// the current unit — for a key already held, whichever unit was created or shown last.
template <class Unit>
void LoadUnit(GoogleManager::UnitTable& table, std::shared_ptr<IGoogleAd>& current,
              const std::string& key, bool isTest) {
    if (!Find(table, key)) {
        Log::Info("新加载Key=" + key);
        current = std::make_shared<Unit>(key, isTest);
        // The table holds the key from the file, while in test mode the unit's own adkey is
        // "Test". Shows are therefore asked for by the file's key in both modes.
        table.emplace_back(key, current);
    }
    // Load has to wait until make_shared has returned: inside the unit's constructor
    // weak_from_this() is still empty, and handlers bound from it would never reach the unit.
    current->Load();
}

// Finds the unit of `key`, makes it current and hands it `show`, unless it is unknown or
// already showing (each logged).
void ShowUnit(const GoogleManager::UnitTable& table, std::shared_ptr<IGoogleAd>& current,
              const std::string& key, const char* alreadyOpen,
              const std::function<void(IGoogleAd&)>& show) {
    std::shared_ptr<IGoogleAd> unit = Find(table, key);
    if (!unit) {
        Log::Info("不存在Key=" + key);
        return;
    }
    // Set before the IsPlaying check, so a later hide acts on this unit even when the show is
    // refused.
    current = unit;
    if (unit->IsPlaying()) {
        Log::Info(alreadyOpen);
        return;
    }
    // `show` runs before this function returns, which is why the callers' lambdas may capture
    // their arguments by reference.
    show(*unit);
}

// Throws std::length_error when the four lists hold more than `limit` rows in all.
void CheckUnitRows(std::size_t limit) {
    const JsonValue& doc = LoadJsonFile::Instance().jsonData;
    std::size_t total = 0;
    std::string counts;
    for (int type = 0; type < static_cast<int>(AdType::Count); ++type) {
        const char* list = AdTypeName(static_cast<AdType>(type));
        // A list that is absent or not an array counts as 0 rows instead of failing in this count.
        const std::size_t rows = doc.has(list) && doc[list].isArray() ? doc[list].size() : 0;
        total += rows;
        // Lists of 2, 1, 3 and 0 rows give a total of 6 and the text "Banner 2, Reward 1,
        // Interstitial 3, RewardedInterstitial 0".
        counts += std::string(counts.empty() ? "" : ", ") + list + " " + std::to_string(rows);
    }
    // A total equal to the limit passes.
    if (total > limit)
        throw std::length_error("ad-unit file: " + std::to_string(total) + " unit rows (" + counts +
                                "), more than the " + std::to_string(limit) + " a game may list");
}

}  // namespace

void GoogleManager::CheckUnitFile() {
    CheckUnitRows(kMaxUnitRows);
    LoadJsonFile& file = LoadJsonFile::Instance();
    // The value is not needed here; the call is made so that an exception from it reaches the
    // caller now and not in the constructor.
    file.GetStrByKey("DeviceID");
    for (int type = 0; type < static_cast<int>(AdType::Count); ++type) {
        const char* list = AdTypeName(static_cast<AdType>(type));
        // In the order the constructor meets them: each row, and with the list's first unit
        // the list's key-to-id table, which each of its units reads its id from.
        bool tabled = false;
        for (const auto& row : file.GetObjectsByKeys<std::string>(list)) {
            if (row.empty())
                throw std::out_of_range(std::string("ad-unit file: an empty \"") + list + "\" row");
            // exchange returns the old flag, so UnitIds runs for the first row only; a list
            // without rows never asks for its table.
            if (!std::exchange(tabled, true)) file.UnitIds(list);
        }
    }
}

GoogleManager::GoogleManager(bool istest) : isTest(istest) {
    // Counted before the first SDK call, so a file over the limit throws with the SDK not yet
    // configured or started.
    CheckUnitRows(kMaxUnitRows);
    adsdk::MobileAds::SetiOSAppPauseOnBackground(true);
    const std::string deviceId = LoadJsonFile::Instance().GetStrByKey("DeviceID");
    adsdk::MobileAds::SetRequestConfiguration(
        adsdk::RequestConfiguration::Builder()
            .SetTagForChildDirectedTreatment(adsdk::TagForChildDirectedTreatment::Unspecified)
            .SetTestDeviceIds({"SIMULATOR", deviceId})
            .Build());
    adsdk::MobileAds::Initialize(&GoogleManager::HandleInitCompleteAction);
    // Runs through the values 0 to 3, Banner to RewardedInterstitial. A new kind has to come
    // before Count and needs its own case in InitAdData.
    for (int type = 0; type < static_cast<int>(AdType::Count); ++type)
        InitAdData(static_cast<AdType>(type));
}

void GoogleManager::HandleInitCompleteAction(const adsdk::InitializationStatus&) {
    adsdk::MobileAds::ExecuteOnMainThread([] {});
}

void GoogleManager::InitAdData(AdType type) {
    const char* list = AdTypeName(type);
    // A repeated key makes no second unit, but its row still loads the current one: with the keys
    // a, b, a the third row loads b again.
    for (const auto& row : LoadJsonFile::Instance().GetObjectsByKeys<std::string>(list)) {
        if (row.empty())
            throw std::out_of_range(std::string("ad-unit file: an empty \"") + list + "\" row");
        const std::string& key = row[0];
        switch (type) {
            case AdType::Banner:
                LoadBanner(key);
                break;
            case AdType::Reward:
                LoadReward(key);
                break;
            case AdType::Interstitial:
                LoadInterstitial(key);
                break;
            case AdType::RewardedInterstitial:
                LoadRewardedInterstitial(key);
                break;
            default:
                break;
        }
    }
}

void GoogleManager::LoadBanner(const std::string& key) {
    LoadUnit<GoogleBanner>(dict_Banner, banner, key, isTest);
}
void GoogleManager::LoadReward(const std::string& key) {
    LoadUnit<GoogleReward>(dict_Reward, reward, key, isTest);
}
void GoogleManager::LoadInterstitial(const std::string& key) {
    LoadUnit<GoogleInterstitial>(dict_Interstitial, interstitial, key, isTest);
}
void GoogleManager::LoadRewardedInterstitial(const std::string& key) {
    LoadUnit<GoogleRewardedInterstitial>(dict_RewardedInterstitial, rewardedInterstitial, key,
                                         isTest);
}

// The banner moves to the asked edge after it has been made visible.
void GoogleManager::ShowBanner(const std::string& key, BannerPosition pos,
                               AdStateCallback callback) {
    // When ShowUnit refuses the request, neither call runs: the callback hears nothing and the
    // banner keeps its position.
    ShowUnit(dict_Banner, banner, key, "谷歌Banner已经打开", [&](IGoogleAd& unit) {
        unit.Show(std::move(callback));
        unit.SetAdPosition(pos);
    });
}

void GoogleManager::HideBanner() {
    if (!banner) {
        Log::Info("谷歌Banner对象为空");
        return;
    }
    banner->Hide();
    // Clears only the current pointer. The unit stays in dict_Banner, where ShowBanner finds it
    // again; a second hide before that just logs.
    banner.reset();
}

void GoogleManager::ShowReward(const std::string& key, AdStateCallback callback) {
    ShowUnit(dict_Reward, reward, key, "谷歌Reward已经打开",
             [&](IGoogleAd& unit) { unit.Show(std::move(callback)); });
}

// The rewarded unit stays current after a hide.
void GoogleManager::HideReward() {
    if (!reward) {
        Log::Info("谷歌Reward对象为空");
        return;
    }
    reward->Hide();
}

void GoogleManager::ShowInterstitial(const std::string& key, AdStateCallback callback) {
    ShowUnit(dict_Interstitial, interstitial, key, "谷歌Interstitial广告已经打开",
             [&](IGoogleAd& unit) { unit.Show(std::move(callback)); });
}

void GoogleManager::HideInterstitial() {
    if (!interstitial) {
        Log::Info("谷歌Interstitial对象为空");
        return;
    }
    interstitial->Hide();
    // As with the banner, the unit stays in its table and a later show makes it current again.
    interstitial.reset();
}

void GoogleManager::ShowRewardedInterstitial(const std::string& key, AdStateCallback callback) {
    ShowUnit(dict_RewardedInterstitial, rewardedInterstitial, key,
             "谷歌RewardedInterstitial已经打开",
             [&](IGoogleAd& unit) { unit.Show(std::move(callback)); });
}

std::vector<std::pair<std::string, AdState>> GoogleManager::UnitStates() const {
    std::vector<std::pair<std::string, AdState>> states;
    // Kinds come in enumeration order, and units within a kind in the order they were added. A key
    // used by two kinds appears twice, with nothing in the pair to tell which is which.
    for (const UnitTable* table :
         {&dict_Banner, &dict_Reward, &dict_Interstitial, &dict_RewardedInterstitial})
        for (const auto& [key, unit] : *table)
            states.emplace_back(key, unit->GetAdState());
    return states;
}

}  // namespace sv
