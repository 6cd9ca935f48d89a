/*
 * Common steps of the ad units. Configure fixes the key and fetches the kind's id table, UnitId
 * looks the key up there, and a unit's Load builds its advert from that id. A failed load goes
 * through StartReloadRetry, which runs Load again after a delay.
 */
#include "ads/google_ad_base.h"

#include "ads/ad_tool.h"
#include "ads/coroutines_manager.h"
#include "ads/load_json_file.h"
#include "platform/core/log.h"

namespace sv {

namespace {
constexpr int kRetrySeconds = 10;
// Every ad request carries this one keyword and nothing else.
constexpr const char* kSampleKeyword = "arcade shooter";
}  // namespace

void GoogleAdBase::Configure(const std::string& key, bool istest, AdType type) {
    isTest = istest;
    adkey = Trimmed(istest ? "Test" : key);
    Init(type);
}

void GoogleAdBase::Init(AdType type) {
    adtype = type;
    dictID = LoadJsonFile::Instance().UnitIds(AdTypeName(type));
}

void GoogleAdBase::SetAdState(AdState state) {
    adState = state;
    // The state is stored first, so a callback that asks GetAdState reads the new one.
    if (callback) callback(state);
}

adsdk::AdRequest GoogleAdBase::CreateAdRequest() const {
    return adsdk::AdRequest::Builder().AddKeyword(kSampleKeyword).Build();
}

std::optional<std::string> GoogleAdBase::UnitId() const {
    if (!dictID) return std::nullopt;
    auto it = dictID->find(adkey);
    if (it == dictID->end()) return std::nullopt;
    return Trimmed(it->second);
}

void GoogleAdBase::StartReloadRetry(bool logs) {
    if (!isWaitTime) {
        auto retry = [unit = weak_from_this(), logs] {
            auto self = unit.lock();
            if (!self) return;
            // Cleared before Load, so that a failure of this load can start the next retry.
            self->isWaitTime = false;
            if (logs) Log::Info("定时加载：" + self->adkey);
            self->Load();
        };
        // Not forced: in test mode every unit's adkey is "Test", so they share the name
        // "Test_Wait", and a forced start would stop another unit's retry.
        CoroutinesManager::Instance().Open(
            adkey + "_Wait", AdTool::Instance().WaitTime(kRetrySeconds, retry), false);
    }
    isWaitTime = true;
}

std::string GoogleAdBase::Trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace sv
