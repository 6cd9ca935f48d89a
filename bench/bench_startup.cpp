// Start-up and memory, timed from outside as whole processes (fork, exec, wait): from process
// start to the first frame presented and to the first frame of the "Start" menu presented (the
// programs write the moment of their present to a pipe; what follows, such as the pacing sleep
// or closing the sound device, is not counted), headless and in
// a window with SDL's software renderer, each beside a bare SDL program that opens a software
// renderer and presents one frame (sv_bare_frame); and the peak resident memory of a whole
// game (boot, menu, ship choice, a game under the autoplay bot to its game over), headless and
// windowed. Runs alternate game and bare, and the medians are quoted, with the ratio of the
// medians. Windowed rows need an X display (make bench starts Xvfb when there is none; the
// server's own start is not timed); without one they are skipped.
//
//   bench_startup [--runs N] [--json] [--no-game]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    double ms = 0;
    double peakMiB = 0;
    int status = 0;
    bool stamped = false;  // it reported its present
};

// Runs `args` with its output thrown away; the wall time from the start to the present it
// reports on file descriptor 3 (to its exit when it reports none), and the child's peak
// resident set.
Sample Run(const std::vector<std::string>& args, bool window) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The pipe's ends sit above the descriptors the child is given, closed in it on exec.
    int stamp[2] = {-1, -1};
    if (int ends[2]; pipe(ends) == 0) {
        for (int i = 0; i < 2; ++i) {
            stamp[i] = fcntl(ends[i], F_DUPFD_CLOEXEC, 10);
            close(ends[i]);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        if (stamp[1] >= 0 && dup2(stamp[1], 3) == 3) setenv("SV_SHOWN_FD", "3", 1);
        // Both the game and the bare program draw with SDL's software renderer into the
        // window's own surface, and neither plays to a real sound card.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!window) setenv("SDL_VIDEODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (stamp[1] >= 0) close(stamp[1]);
    Sample s;
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    s.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (stamp[0] >= 0) {  // the line is in the pipe's buffer by the time the child has gone
        char line[32] = {};
        const ssize_t n = read(stamp[0], line, sizeof line - 1);
        close(stamp[0]);
        // steady_clock is CLOCK_MONOTONIC, the clock the stamp is taken on.
        s.stamped = n > 0;
        if (n > 0)
            s.ms = std::chrono::duration<double, std::milli>(
                       std::chrono::nanoseconds(std::atoll(line)) - start.time_since_epoch())
                       .count();
    }
    s.peakMiB = usage.ru_maxrss / 1024.0;
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Paired {
    double ms, bareMs, peakMiB;
    bool ok;
};

Paired Pair(const std::vector<std::string>& game, const std::vector<std::string>& bare, bool window,
            int runs) {
    std::vector<double> a, b, peak;
    bool ok = true;
    Run(game, window);  // warm the file cache
    Run(bare, window);
    for (int r = 0; r < runs; ++r) {
        const Sample g = Run(game, window);
        const Sample s = Run(bare, window);
        ok = ok && g.status == 0 && s.status == 0 && g.stamped && s.stamped;
        a.push_back(g.ms);
        b.push_back(s.ms);
        peak.push_back(g.peakMiB);
    }
    return {Median(a), Median(b), Median(peak), ok};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    bool json = false, game = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (std::strcmp(argv[i], "--no-game") == 0)
            game = false;
    }
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string stopper = (here / "sv_first_menu_frame").string();
    const std::string bare = (here / "sv_bare_frame").string();
    const std::string skyvolley = (here.parent_path() / "skyvolley").string();
    const std::string assets = (here.parent_path() / "assets").string();
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");

    struct Row {
        const char* name;
        Paired p;
        bool windowed;
    };
    std::vector<Row> rows;
    for (bool window : {false, true}) {
        if (window && !display) continue;
        // The game's own assets folder (the baked sprites and sounds), next to it in the build.
        std::vector<std::string> head = {stopper, "--assets", assets};
        if (!window) head.push_back("--headless");
        std::vector<std::string> bareArgs = {bare};
        if (window) bareArgs.push_back("--window");
        for (const char* until : {"first", "menu"}) {
            std::vector<std::string> args = head;
            args.insert(args.begin() + 1, {"--until", until});
            rows.push_back({until, Pair(args, bareArgs, window, runs), window});
        }
    }

    // A whole game, as a player plays one: the bot drags the ship until it is shot down.
    struct Whole {
        bool windowed;
        double peakMiB;
        bool ok;
    };
    std::vector<Whole> wholes;
    if (game) {
        const std::filesystem::path script =
            std::filesystem::temp_directory_path() / "sv-bench-startup-game.txt";
        std::ofstream(script) << "5 click StartBtn\n10 click Player1Btn\n";
        for (bool window : {false, true}) {
            if (window && !display) continue;
            std::vector<std::string> args = {skyvolley,  "--seed",        "1",        "--autoplay",
                                             "--script", script.string(), "--frames", "6000"};
            if (!window) args.push_back("--headless");
            const Sample s = Run(args, window);
            wholes.push_back({window, s.peakMiB, s.status == 0});
        }
    }

    if (json) {
        std::printf("{\"frames\": [");
        for (size_t i = 0; i < rows.size(); ++i)
            std::printf(
                "%s{\"until\": \"%s\", \"windowed\": %s, \"ms\": %.1f, \"bareMs\": %.1f, "
                "\"peakMiB\": %.1f, \"ok\": %s}",
                i ? ", " : "", rows[i].name, rows[i].windowed ? "true" : "false", rows[i].p.ms,
                rows[i].p.bareMs, rows[i].p.peakMiB, rows[i].p.ok ? "true" : "false");
        std::printf("], \"games\": [");
        for (size_t i = 0; i < wholes.size(); ++i)
            std::printf("%s{\"windowed\": %s, \"peakMiB\": %.1f, \"ok\": %s}", i ? ", " : "",
                        wholes[i].windowed ? "true" : "false", wholes[i].peakMiB,
                        wholes[i].ok ? "true" : "false");
        std::printf("], \"display\": %s, \"runs\": %d}\n", display ? "true" : "false", runs);
        return 0;
    }
    std::printf("%-32s %10s %10s %8s %10s\n", "from process start to", "ms", "bare ms", "ratio",
                "peak MiB");
    for (const Row& r : rows) {
        const std::string what =
            std::string(r.windowed ? "windowed, " : "headless, ") +
            (std::strcmp(r.name, "first") == 0 ? "first frame" : "first menu frame");
        std::printf("%-32s %10.1f %10.1f %8.2f %10.1f%s\n", what.c_str(), r.p.ms, r.p.bareMs,
                    r.p.ms / r.p.bareMs, r.p.peakMiB, r.p.ok ? "" : "  (a run failed)");
    }
    if (!display) std::printf("(no X display: the windowed rows are skipped)\n");
    for (const Whole& w : wholes)
        std::printf("peak resident memory over a whole game, %s: %.1f MiB%s\n",
                    w.windowed ? "windowed" : "headless", w.peakMiB, w.ok ? "" : " (failed)");
    return 0;
}
