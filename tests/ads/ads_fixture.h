#pragma once
// The ads suites' fixture: a fresh runtime, SDK and ad service per test, an ad-unit file written
// into a temporary assets folder, frames run headless at 1/60 s, and the log read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/load_json_file.h"
#include "platform/ads_sdk/simulation.h"
#include "platform/app/frame.h"
#include "platform/core/async.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/io/assets.h"
#include "platform/io/reachability.h"

namespace sv {
inline void PrintTo(AdState state, std::ostream* os) {
    *os << AdStateName(state);
}
}  // namespace sv

namespace sv::test {

// Every key the game asks for, and one rewarded interstitial.
inline const std::string kAdFile = R"({
  "DeviceID": "device-1",
  "Banner": [["b1", "sim/banner"]],
  "Reward": [["r1", "sim/r1"], ["r2", "sim/r2"]],
  "Interstitial": [["i1", " sim/i1 "]],
  "RewardedInterstitial": [["ri1", "sim/ri1"]]
})";

// Runs frames until `seconds` more of unscaled time have passed.
inline void RunFor(double seconds) {
    const double until = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < until)
        RunFrame(1.0f / 60);
}

class AdsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        AsyncWork::SetDeterministic(true);
        Log::Clear();
        adsdk::Simulation::SetNetwork(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("skyvolley_ads_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::create_directories(folder_ / "AdIDText");
        Assets::SetFolder(folder_.string());
        ResetAdService();
    }
    void TearDown() override {
        Runtime::Reset();
        ResetAdService();
        Reachability::ClearOverride();
        Assets::SetFolder("");
        std::filesystem::remove_all(folder_);
    }

    void WriteAdFile(const std::string& text) {
        std::ofstream(folder_ / "AdIDText" / "AndroidAdID.json") << text;
    }
    std::string AdFilePath() const { return (folder_ / "AdIDText" / "AndroidAdID.json").string(); }

    // Writes `text` as the ad-unit file and has the loader read it; the log is empty after.
    void LoadAdFile(const std::string& text = kAdFile) {
        WriteAdFile(text);
        bool loaded = false;
        LoadJsonFile::Instance().InitJson("AndroidAdID", [&loaded] { loaded = true; });
        RunFor(0.1);
        ASSERT_TRUE(loaded);
        Log::Clear();
    }

    // The log lines without the SDK's own ("ads: …").
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const LogEntry& e : Log::Entries())
            if (e.text.rfind("ads: ", 0) != 0) lines.push_back(e.text);
        return lines;
    }
    static int Count(const std::string& line) {
        int n = 0;
        for (const LogEntry& e : Log::Entries())
            n += e.text == line;
        return n;
    }

    // The ad service as a fresh run finds it.
    static void ResetAdService() {
        AdManager& m = AdManager::Instance();
        m.iad.reset();
        m.HideAdBanner();  // forgets a banner asked for while the platform was pending
        m.attachPending = false;
        m.isTest = false;
        m.platformType = PlatformType::Google;
    }

  private:
    std::filesystem::path folder_;
};

}  // namespace sv::test
