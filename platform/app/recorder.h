#pragma once
// The run's recorder (--record FILE): writes, as the run goes, a script that
// `--headless --script FILE` replays to the same snapshot.
//
// It starts with kRecordingMark, the seed, the options and how to replay as comments (their
// text escaped, so that no name or option can turn into a command), then holds, each at its
// frame: every report Input receives (pointer, keys, pads, focus; the player's presses on an
// advert's close button or on the banner are pointer reports like any other), the commands of
// the run's own script that act on the game (click, toggle, slider, send, ads), the window's
// size and the frame time wherever they change (`resize`, `dt`), and a `quit` after the last
// frame that ran. The run itself must be as repeatable as a headless one: the run makes its
// background work settle every frame, lets the simulated viewer act and fixes the network as
// it found it (written as the first command), so that nothing but these lines steers it.
//
// Whatever it writes replays: key names a plain word cannot carry are quoted, sizes are
// clamped as the screen clamps them, and a recording that reaches what a replay reads
// (kMaxScriptBytes) ends there with a `quit` and a warning while the run goes on. It writes
// whole lines only, a frame's lines together, at most a second after their frame: a run killed
// at any moment leaves a recording that replays up to the last frame it holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/script.h"
#include "platform/input/input.h"

namespace sv {

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Opens `path`, writes `comments` (one "# " line each) and the first frame's `commands`,
    // and starts taking Input's reports. An error line naming the file, or nothing.
    std::optional<std::string> Open(const std::string& path,
                                    const std::vector<std::string>& comments,
                                    const std::vector<std::string>& commands);
    bool open() const { return fd_ >= 0 || failed_; }

    // Reports and commands from now on belong to `frame`.
    void BeginFrame(long frame);
    // A command of the run's script, written down when it acts on the game.
    void Command(const ScriptCommand& c);
    // The frame begun last ran for `dt` seconds in a window of `width` x `height` pixels.
    void EndFrame(float dt, int width, int height);
    // The run ended before the frame begun last ran: writes its quit, stops taking reports
    // and closes the file. An error line naming the file and why, when it could not be written.
    std::optional<std::string> Finish();

    // A float as a recording writes it: text that reads back as exactly the same float.
    static std::string Number(float v);

  private:
    void OnInput(const InputReport& r);
    void Line(const std::string& command);
    // Writes the lines held so far; false (the error kept for Finish) when the file failed.
    bool Flush();
    void Fail(int err);
    void Stop();

    int fd_ = -1;
    std::string path_;
    std::string pending_;  // whole lines not written yet
    size_t written_ = 0;   // bytes in the file
    bool failed_ = false;  // a write failed: nothing more is written
    std::string error_;    // why
    bool full_ = false;    // the recording reached kMaxScriptBytes and ended with a quit
    long frame_ = 1;
    long lastFlush_ = 0;
    // What a replay starts from: the default --dt and no size at all (so frame 1 says it).
    float dt_ = 1.0f / 60.0f;
    int width_ = 0, height_ = 0;
};

}  // namespace sv
