#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/ads_sdk/simulation.h"
#include "platform/app/app.h"
#include "platform/app/frame.h"
#include "platform/app/sdl_log.h"
#include "platform/app/window_loop.h"
#include "platform/core/application.h"
#include "platform/core/async.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/io/assets.h"
#include "platform/io/prefs.h"

namespace sv {
namespace {

constexpr int kFailed = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "skyvolley: %s\n", message.c_str());
    return kFailed;
}

std::optional<std::string> CheckScene(const std::string& scene) {
    if (SceneManager::Exists(scene)) return std::nullopt;
    std::string known;
    for (auto& n : SceneManager::Names())
        known += (known.empty() ? "" : ", ") + n;
    return "unknown scene '" + scene + "' (known: " + known + ")";
}

// Points the runtime's services at the files and switches the options name.
std::optional<std::string> ConfigureServices(const AppOptions& o) {
    if (!o.assets.empty()) {
        if (!std::filesystem::is_directory(o.assets)) return "assets folder not found: " + o.assets;
        Assets::SetFolder(o.assets);
    }
    if (!o.log.empty() && !Log::SetFile(o.log)) return "cannot write log file " + o.log;
    if (!o.prefs.empty()) Prefs::SetPath(o.prefs);
    // Headless runs must not depend on the machine's network: they start online unless told.
    if (o.offline || o.headless) adsdk::Simulation::SetNetwork(!o.offline);
    // A player closes adverts in a window; headless and scripted runs have a simulated viewer.
    adsdk::Simulation::SetViewerActive(o.headless || !o.script.empty());

    Application::setHeadless(o.headless);
    AsyncWork::SetDeterministic(o.headless);
    // Headless runs repeat frame for frame; a player's game differs every time.
    const uint64_t seed =
        o.seed ? *o.seed
               : (o.headless ? 0
                             : static_cast<uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    Random::Seed(seed);
    return std::nullopt;
}

// Frame after frame until --frames, a quit, a closed window or a failed script command.
int Play(const AppOptions& o, const AppHooks& hooks, ScriptPlayer& script, WindowLoop* window) {
    for (long frame = 1; o.frames < 0 || frame <= o.frames; ++frame) {
        if (auto e = script.RunDue(frame, hooks.snapshot)) return Fail(*e);
        if (Application::quitRequested()) break;
        if (o.autoplay && hooks.autoplay) hooks.autoplay();
        if (window) {
            if (!window->Step()) break;
        } else {
            RunFrame(o.dt);
        }
        if (Application::quitRequested()) break;
    }
    return 0;
}

}  // namespace

int RunApp(int argc, char** argv, const AppHooks& hooks) {
    Log::SetConsole(SdlLogConsole);
    AppOptions o;
    if (auto e = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), o)) return Fail(*e);
    if (o.help || o.version) {
        std::fputs(o.help ? Usage() : Version(), stdout);
        if (!o.help) std::fputs("\n", stdout);
        return 0;
    }
    if (!o.record.empty()) return Fail("--record: recording a run is not available in this build");
    const std::string scene = o.scene.empty() ? hooks.firstScene : o.scene;
    if (auto e = CheckScene(scene)) return Fail(*e);
    ScriptPlayer script;
    if (!o.script.empty())
        if (auto e = script.Load(o.script)) return Fail(*e);
    if (auto e = ConfigureServices(o)) return Fail(*e);
    if (hooks.configure) hooks.configure(o);

    std::unique_ptr<WindowLoop> window;
    if (!o.headless && !(window = WindowLoop::Open()))
        return Fail("cannot open a window (use --headless to run without one)");

    SceneManager::LoadSceneNow(scene);
    int status = Play(o, hooks, script, window.get());
    if (!o.state.empty()) {
        const std::string error = QuietWrite([&] { return WriteState(o.state, hooks.snapshot); });
        if (!error.empty() && status == 0) status = Fail(error);
    }
    window.reset();
    Runtime::Reset();
    Log::SetFile("");
    return status;
}

}  // namespace sv
