#pragma once
// What every benchmark that plays the game in-process sets up first: the game's scenes and
// hooks, the build's baked assets (the folder beside bench/), a preferences file of its own,
// quiet logs and background work settled every frame, so runs repeat frame for frame.

#include <filesystem>
#include <string>

#include "content/game_setup.h"
#include "platform/core/application.h"
#include "platform/core/async.h"
#include "platform/core/log.h"
#include "platform/io/assets.h"
#include "platform/io/prefs.h"

namespace sv::bench {

// The build's assets folder: bench/'s sibling.
inline std::string BuildAssets() {
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "assets")
        .string();
}

// `headless` false gives the run a sound device (no window is opened either way).
inline void SetUpGame(const std::string& prefsFile, bool headless = true) {
    Log::SetStderr(false);
    Application::setHeadless(headless);
    AsyncWork::SetDeterministic(true);
    Prefs::SetPath(prefsFile);
    content::Setup();
    Assets::SetFolder(BuildAssets());
    content::UseBakedAssets();
}

}  // namespace sv::bench
