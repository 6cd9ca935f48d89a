// The ad-unit file read by the loader, and the Google ad manager built over it by the ad
// service's start-up: any file ends the start-up in its completion or its failure (one log
// line), never in a crash or a wait for ever; a platform built from it answers for its units.

#include <filesystem>
#include <fstream>
#include <string>

#include "ads/ad_manager.h"
#include "ads/google_manager.h"
#include "fuzz_support.h"
#include "platform/app/frame.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/io/assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    sv::fuzz::QuietHeadlessEngine();
    const fs::path assets = fs::path(sv::fuzz::ScratchFolder()) / "assets";
    fs::create_directories(assets / "AdIDText");
    std::ofstream(assets / "AdIDText" / "AndroidAdID.json", std::ios::binary | std::ios::trunc)
        << sv::fuzz::Text(data, size);
    sv::Assets::SetFolder(assets.string());

    sv::Runtime::Reset();
    sv::Log::Clear();
    sv::AdManager& ads = sv::AdManager::Instance();
    ads.iad.reset();
    ads.isTest = false;
    ads.platformType = sv::PlatformType::Google;
    int finished = 0, failed = 0;
    ads.Init(
        0, false, [&] { ++finished; }, [&] { ++failed; });
    for (int frame = 0; frame < 120 && finished + failed == 0; ++frame)
        sv::RunFrame(1.0f / 60);
    sv::fuzz::Check(finished + failed == 1, "the start-up ends once");

    if (finished) {
        auto* google = dynamic_cast<const sv::GoogleManager*>(ads.iad.get());
        sv::fuzz::Check(google != nullptr, "a finished start-up has the Google platform");
        for (int frame = 0; frame < 30; ++frame)  // the units' first loads
            sv::RunFrame(1.0f / 60);
        google->UnitStates();
    } else {
        sv::fuzz::Check(ads.iad == nullptr, "a failed start-up attaches no platform");
        int lines = 0;
        for (const sv::LogEntry& e : sv::Log::Entries())
            lines += e.text.rfind("ads: cannot start from ", 0) == 0;
        sv::fuzz::Check(lines == 1, "a failed start-up says so in one line");
    }
    sv::Runtime::Reset();
    ads.iad.reset();
    return 0;
}
