#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/ads_sdk/simulation.h"
#include "platform/app/app.h"
#include "platform/app/app_run.h"
#include "platform/app/frame.h"
#include "platform/app/page.h"
#include "platform/app/recorder.h"
#include "platform/app/sdl_log.h"
#include "platform/app/window_loop.h"
#include "platform/core/application.h"
#include "platform/core/async.h"
#include "platform/core/first_frame.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/io/assets.h"
#include "platform/io/prefs.h"
#include "platform/io/reachability.h"
#include "platform/render/camera.h"

namespace sv {
namespace {

constexpr int kFailed = 2;
// How long the exit keeps trying a save that failed on a fault that may pass (another process
// holding the lock, a full disk): a best score must not be lost to a player closing the game.
constexpr auto kSaveAtExitWait = std::chrono::seconds(30);

// Large buffers (images, sounds, atlases) get mappings of their own, returned to the system
// when they are freed. glibc's default raises that threshold to the largest block freed so
// far, after which a scene's megabytes come from the heap and stay resident after the scene
// has gone (a whole windowed game peaked 6 MB higher and held 12 MB more in play).
void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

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

// Points the runtime's services at the files and switches the options name; `seed` is the
// seed the run goes by.
std::optional<std::string> ConfigureServices(const AppOptions& o, uint64_t& seed) {
    if (!o.assets.empty()) {
        if (!std::filesystem::is_directory(o.assets)) return "assets folder not found: " + o.assets;
        Assets::SetFolder(o.assets);
    }
    if (!o.log.empty() && !Log::SetFile(o.log))
        return "cannot write log file " + o.log + ": " + std::strerror(errno);
    if (!o.prefs.empty()) Prefs::SetPath(o.prefs);
    // Headless runs must not depend on the machine's network: they start online unless told.
    if (o.offline || o.headless) adsdk::Simulation::SetNetwork(!o.offline);
    // A player closes adverts in a window; headless and scripted runs have a simulated viewer.
    adsdk::Simulation::SetViewerActive(o.headless || !o.script.empty());

    Application::setHeadless(o.headless);
    // --window: the window's size, or the headless screen's.
    if (o.windowWidth > 0) {
        if (o.headless) {
            Screen::SetSize(o.windowWidth, o.windowHeight);
        } else {
            WindowOptions window = Window::defaults();
            window.width = o.windowWidth;
            window.height = o.windowHeight;
            Window::SetDefaults(std::move(window));
        }
    }
    AsyncWork::SetDeterministic(o.headless);
    // Headless runs repeat frame for frame; a player's game differs every time.
    seed = o.seed ? *o.seed
                  : (o.headless ? 0
                                : static_cast<uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()));
    Random::Seed(seed);
    return std::nullopt;
}

// A recorded run is as repeatable as a headless one, so that its recording alone steers the
// replay: background work settles every frame, the simulated viewer acts (the player may
// still close an advert first) and the network stays as the run found it. The recording
// starts with that network, and names the seed and how to replay as comments (which the
// recorder escapes: an option or a stored key may hold any text).
std::optional<std::string> StartRecording(Recorder& recorder, const AppOptions& o,
                                          const std::vector<std::string>& args, uint64_t seed) {
    AsyncWork::SetDeterministic(true);
    adsdk::Simulation::SetViewerActive(true);
    const bool online = Reachability::Get() != NetworkReachability::NotReachable;
    adsdk::Simulation::SetNetwork(online);

    std::string options,
        replay = "skyvolley --headless --script FILE --seed " + std::to_string(seed);
    for (const std::string& a : args)
        options += (options.empty() ? "" : " ") +
                   (a.find_first_of(" \t") == std::string::npos ? a : "'" + a + "'");
    if (!o.scene.empty()) replay += " --scene " + o.scene;
    if (o.shipGiven) replay += " --ship " + std::to_string(o.ship);
    if (!o.assets.empty()) replay += " --assets " + o.assets;
    std::string prefs;
    for (const auto& [key, value] : Prefs::All())
        prefs += " " + key + "=" + std::to_string(value);
    return recorder.Open(
        o.record,
        {"Replay: " + replay, "seed " + std::to_string(seed), "options: " + options,
         "prefs at the start:" + (prefs.empty() ? " none" : prefs) +
             " (a replay reads its own --prefs file)"},
        {std::string("ads network ") + (online ? "on" : "off")});
}

}  // namespace

std::unique_ptr<AppRun> AppRun::Start(int argc, char** argv, const AppHooks& hooks, int& status) {
    KeepLargeBlocksApart();
    Log::SetConsole(SdlLogConsole);
    std::unique_ptr<AppRun> run(new AppRun);
    AppOptions& o = run->options_;
    run->hooks_ = hooks;
    const std::vector<std::string> args(argv + 1, argv + argc);
    status = kFailed;
    auto fail = [](const std::string& message) {
        Fail(message);
        return std::unique_ptr<AppRun>();
    };
    if (auto e = ParseOptions(args, o)) return fail(*e);
    if (!o.headless) Window::PrepareEnvironment();  // before anything starts a thread
    if (o.help || o.version) {
        std::fputs(o.help ? Usage() : Version(), stdout);
        if (!o.help) std::fputs("\n", stdout);
        status = 0;
        return nullptr;
    }
    const std::string scene = o.scene.empty() ? hooks.firstScene : o.scene;
    if (auto e = CheckScene(scene)) return fail(*e);
    ScriptPlayer& script = run->script_;
    if (!o.script.empty())
        if (auto e = script.Load(o.script)) return fail(*e);
    uint64_t seed = 0;
    if (auto e = ConfigureServices(o, seed)) return fail(*e);
    if (hooks.configure) hooks.configure(o);
    Recorder& recorder = run->recorder_;
    if (!o.record.empty())
        if (auto e = StartRecording(recorder, o, args, seed)) return fail(*e);

    // In a window the first scene is loaded before it opens: what its behaviours start as they
    // awake (a file read on a worker, which decides when the next scene opens) goes on while
    // SDL sets up the display. Another first scene than the game's draws other art.
    // What a player need not wait for waits for the window's first frame (first_frame.h).
    if (!o.headless) {
        FirstFrame::Awaited();
        SceneManager::LoadSceneNow(scene);
        if (!(run->window_ = WindowLoop::Open(
                  scene == hooks.firstScene ? hooks.firstFrameArt : std::function<void()>()))) {
            FirstFrame::Dropped();
            Runtime::Reset();  // the scene loaded for it goes, and the work its behaviours began
            return fail("cannot open a window (use --headless to run without one)");
        }
    } else {
        SceneManager::LoadSceneNow(scene);
    }
    if (recorder.open())
        script.SetEcho([&recorder](const ScriptCommand& c) { recorder.Command(c); });
    if (WindowLoop* window = run->window())
        script.SetResize([window](int w, int h) { window->window().Resize(w, h); });
    page::Begin(script, run->hooks_.snapshot, o.headless);
    status = 0;
    return run;
}

AppRun::~AppRun() = default;

AppRun::Result AppRun::Step() {
    if (over_) return Result::Over;
    if (options_.frames >= 0 && frame_ > options_.frames) return End();
    // A frame the window held has had its commands: they do not run twice.
    if (!begun_) {
        if (recorder_.open()) recorder_.BeginFrame(frame_);
        if (auto e = script_.RunDue(frame_, hooks_.snapshot)) {
            status_ = Fail(*e);
            failed_ = true;
            return End();
        }
        page::BeforeFrame();
        if (Application::quitRequested()) return End();
        if (options_.autoplay && hooks_.autoplay) hooks_.autoplay();
        begun_ = true;
    }
    float dt = 0;
    if (window_) {
        switch (window_->Step(script_.frameTime())) {
            case WindowLoop::Stepped::Held:
                return Result::Held;
            case WindowLoop::Stepped::Closed:
                return End();
            case WindowLoop::Stepped::Ran:
                break;
        }
        dt = window_->lastFrameTime();
    } else {
        dt = script_.frameTime().value_or(options_.dt);
        RunFrame(dt);
    }
    begun_ = false;
    if (hooks_.shown && (!window_ || window_->shownAny())) hooks_.shown();
    page::AfterFrame();
    // As the frame counted it: a stall counts as the longest frame, no more.
    if (recorder_.open())
        recorder_.EndFrame(std::clamp(dt, 0.0f, Time::maximumDeltaTime), Screen::windowWidth(),
                           Screen::windowHeight());
    ++frame_;
    if (Application::quitRequested()) return End();
    return Result::Ran;
}

AppRun::Result AppRun::End() {
    over_ = true;
    return Result::Over;
}

int AppRun::Finish() {
    over_ = true;
    if (recorder_.open() && !failed_) {
        recorder_.BeginFrame(frame_);  // the first frame that did not run
        if (auto e = recorder_.Finish()) status_ = Fail(*e);
    }
    Prefs::Flush(kSaveAtExitWait);
    if (!options_.state.empty()) {
        const std::string error =
            QuietWrite([&] { return WriteState(options_.state, hooks_.snapshot); });
        if (!error.empty()) status_ = Fail(error);  // also after a failed recording: both are told
    }
    page::End(status_);
    window_.reset();
    Runtime::Reset();
    Log::SetFile("");
    return status_;
}

int RunApp(int argc, char** argv, const AppHooks& hooks) {
    int status = 0;
    std::unique_ptr<AppRun> run = AppRun::Start(argc, argv, hooks, status);
    if (!run) return status;
#if defined(__EMSCRIPTEN__)
    return LoopBrowser(std::move(run));
#else
    return run->window() ? LoopDesktop(std::move(run)) : LoopHeadless(std::move(run));
#endif
}

}  // namespace sv
