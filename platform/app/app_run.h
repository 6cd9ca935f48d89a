#pragma once
// One run of the game, on the heap: its options, script, recording, window (none headless) and
// frame count. A loop (loop.h) calls Step once per frame until the run is over, then Finish.
// The frame is written once, here; each loop only says how frames are started and paced.

#include <memory>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/app/recorder.h"

namespace sv {

class WindowLoop;

class AppRun {
  public:
    // Parses the command line and sets the run up, up to its first scene. Nothing (with
    // `status` set) when the run ends before a frame: --help, --version or an error.
    static std::unique_ptr<AppRun> Start(int argc, char** argv, const AppHooks& hooks, int& status);
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    enum class Result {
        Ran,   // a frame ran
        Held,  // the window is suspended: no frame; the same frame is tried at the next Step
        Over,  // --frames reached, a quit, a closed window or a failed script command
    };
    // Advances one frame: the script's due commands, the page's, the autoplay bot, the frame
    // (drawn in a window), the recording, the quit checks.
    Result Step();
    // Ends the run (the recording, the state file, the window) and gives its exit status.
    int Finish();

    // The window, or nothing in a headless run.
    WindowLoop* window() { return window_.get(); }

  private:
    AppRun() = default;
    Result End();

    AppOptions options_;
    AppHooks hooks_;  // a copy: the browser's loop outlives the caller's stack
    ScriptPlayer script_;
    Recorder recorder_;
    std::unique_ptr<WindowLoop> window_;
    long frame_ = 1;
    bool begun_ = false;  // this frame's commands ran, but the window held the frame
    bool over_ = false;
    bool failed_ = false;  // a script command failed: no recording is finished
    int status_ = 0;
};

// How frames are driven, one short unit per way of running: back to back (headless), paced by
// sleeping to the target frame rate (a desktop window), or by the browser's animation frames.
// Each takes the run, drives it to its end and gives its exit status.
int LoopHeadless(std::unique_ptr<AppRun> run);
int LoopDesktop(std::unique_ptr<AppRun> run);
int LoopBrowser(std::unique_ptr<AppRun> run);

}  // namespace sv
