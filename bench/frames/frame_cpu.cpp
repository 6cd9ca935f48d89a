// The main thread's CPU time per frame of the game in a window, as a player runs it (60 fps
// pacing; SDL's software renderer when asked for by SDL_RENDER_DRIVER), in one phase:
//   live    a game under the autoplay bot, frames FROM to TO of the run
//   paused  the same game paused from its settings button, then measured
//   menu    the "Start" menu left alone
// Per-thread CPU clocks do not count the pacing sleep, nor what other programs on a shared
// machine take, so a frame's figure is its own work. Also the costliest frame after the first
// menu frame (scene changes, the first frame of a game).
//
//   sv_frame_cpu --phase live|paused|menu [--from N] [--to N] [--dt S] [skyvolley options…]
//
// --dt gives every frame S seconds of game time instead of the measured time, so that a run under
// a profiler (callgrind, many times slower) steps the same game as one in real time. Under
// callgrind with --collect-atstart=no, only the measured frames' work is collected (from each
// frame's start to its present, as the CPU clock counts it).
//
// Prints one JSON object: phase, frames, cpuMsMedian, cpuMsMean, worstMs, worstFrame,
// worstScene.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define SV_COLLECT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define SV_COLLECT_TOGGLE() \
    do {                    \
    } while (0)
#endif

#include "content/game_setup.h"
#include "platform/app/app.h"
#include "platform/core/application.h"
#include "platform/core/scene_manager.h"

namespace {

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Run {
    long frame = 0;
    long from = 600, to = 1200;
    double frameStart = 0;
    bool menuSeen = false;
    std::vector<double> measured;
    double worst = 0;
    long worstFrame = 0;
    std::string worstScene;
    // The scene a frame starts in: a frame of the menu starts with "Start" active (the one that
    // switches to it still belongs to the scene before, and does not draw it).
    bool frameInMenu = false;
    bool measuring() const { return frame >= from && frame < to; }
} g_run;

}  // namespace

int main(int argc, char** argv) {
    std::string phase = "live";
    std::string dt;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--phase") == 0 && i + 1 < argc)
            phase = argv[++i];
        else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc)
            g_run.from = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc)
            g_run.to = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--dt") == 0 && i + 1 < argc)
            dt = argv[++i];
        else
            args.push_back(argv[i]);
    }
    if (phase != "live" && phase != "paused" && phase != "menu") {
        std::fprintf(stderr, "sv_frame_cpu: --phase is live, paused or menu, not '%s'\n",
                     phase.c_str());
        return 2;
    }
    // The game is started and paused by script, at fixed frames.
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("sv-frame-cpu-" + phase + ".txt");
    {
        std::ofstream out(script);
        if (!dt.empty()) out << "1 dt " << dt << "\n";
        if (phase != "menu") out << "5 click StartBtn\n10 click Player1Btn\n";
        if (phase == "paused") out << g_run.from - 100 << " click MainSettingBtn\n";
    }
    static std::string scriptArg;
    scriptArg = script.string();
    static char autoplay[] = "--autoplay", scriptOpt[] = "--script", seed[] = "--seed", one[] = "1",
                assetsOpt[] = "--assets";
    args.insert(args.end(), {autoplay, scriptOpt, scriptArg.data(), seed, one});
    // The build's assets folder (the baked art, sounds and font), unless one is given.
    static std::string assets;
    assets = (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "assets")
                 .string();
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::strcmp(a, "--assets") == 0; }))
        args.insert(args.end(), {assetsOpt, assets.data()});

    sv::AppHooks hooks = sv::content::Setup();
    const auto bot = hooks.autoplay;
    hooks.autoplay = [bot] {
        ++g_run.frame;
        g_run.frameStart = ThreadCpuMs();
        if (g_run.measuring()) SV_COLLECT_TOGGLE();
        g_run.frameInMenu = sv::SceneManager::activeSceneName() == "Start";
        if (bot) bot();
    };
    hooks.shown = [] {
        const double ms = ThreadCpuMs() - g_run.frameStart;
        if (g_run.measuring()) SV_COLLECT_TOGGLE();
        const std::string scene = sv::SceneManager::activeSceneName();
        if (g_run.menuSeen && ms > g_run.worst) {
            g_run.worst = ms;
            g_run.worstFrame = g_run.frame;
            g_run.worstScene = scene;
        }
        if (g_run.frameInMenu) g_run.menuSeen = true;
        if (g_run.measuring()) g_run.measured.push_back(ms);
        if (g_run.frame + 1 >= g_run.to) sv::Application::Quit();
    };
    const int status = sv::RunApp(static_cast<int>(args.size()), args.data(), hooks);
    std::vector<double> v = g_run.measured;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    std::printf(
        "{\"phase\": \"%s\", \"frames\": %zu, \"cpuMsMedian\": %.3f, \"cpuMsMean\": %.3f, "
        "\"worstMs\": %.2f, \"worstFrame\": %ld, \"worstScene\": \"%s\", \"status\": %d}\n",
        phase.c_str(), v.size(), v.empty() ? 0 : v[v.size() / 2], v.empty() ? 0 : sum / v.size(),
        g_run.worst, g_run.worstFrame, g_run.worstScene.c_str(), status);
    return status;
}
