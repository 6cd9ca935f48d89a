#pragma once
// The screens' tests run the real "Start" and "Main" scenes headless, with an ad service that
// records what it is asked for and keeps the rewarded callbacks for the test to drive.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "content/game_setup.h"
#include "game/selected_ship.h"
#include "platform/app/frame.h"
#include "platform/core/application.h"
#include "platform/core/async.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/io/prefs.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "support/recording_ads.h"
#include "support/temp_path.h"

namespace sv::test {

class ScreensFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Input::Reset();
        Log::Clear();
        Log::SetStderr(false);
        Application::ResetQuit();
        AsyncWork::SetDeterministic(true);
        Screen::SetSize(720, 1280);
        prefsPath_ = test::TempPath("skyvolley_screens_prefs.json");
        std::remove(prefsPath_.c_str());
        Prefs::SetPath(prefsPath_);
        Prefs::Unload();
        content::Setup();
        SelectedShip::playerIndex = 0;
        ads = std::make_shared<RecordingAds>();
        AdManager::Instance().iad = ads;
    }
    void TearDown() override {
        Runtime::Reset();
        AdManager::Instance().iad.reset();
        Prefs::Unload();
        std::remove(prefsPath_.c_str());
        Log::SetStderr(true);
    }

    static void Frame() { RunFrame(1.0f / 60.0f); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Clicks the button of the active object `name`, as the pointer or a script would.
    static void Click(const std::string& name) {
        std::string error;
        ASSERT_TRUE(UI::ClickByName(name, error)) << error;
    }
    static GameObject& Named(const std::string& name) {
        GameObject* g = GameObject::Find(name);
        if (!g) throw std::runtime_error("no active object " + name);
        return *g;
    }
    // The game's own log lines (engine lines carry a "subsystem:" tag).
    static std::vector<std::string> GameLines() {
        std::vector<std::string> lines;
        for (const LogEntry& e : Log::Entries())
            if (e.text.find(": ") == std::string::npos) lines.push_back(e.text);
        return lines;
    }

    std::shared_ptr<RecordingAds> ads;

  private:
    std::string prefsPath_;
};

}  // namespace sv::test
