#pragma once
// Scenario scripts (a fixed interface: tests and tools depend on it). One command a line,
// `FRAME COMMAND ARGS…` (`#` starts a comment), run at the start of that frame (the first frame
// is 1; frame 0 counts as 1).
//
// A key's name may also be written in double quotes, `key "Keypad #" down`, with `\\`, `\"`,
// `\n`, `\t`, `\r`, `\v`, `\f` and `\xHH` escapes: how a recording writes a name that a plain
// word cannot carry (a `#`, a line break, a vertical tab, …).
//
// A script whose first line starts with kRecordingMark was written by a recorder. One without
// a `quit` is the recording of a run that was killed: its replay ends after the last frame it
// holds, and a last line without its line break (cut by the kill) is left out.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/snapshot.h"

namespace sv {

// A parsed script line.
struct ScriptCommand {
    long frame = 0;
    int line = 0;
    std::string name;               // "down", "click", "ads", …
    std::vector<std::string> args;  // for "send": object, method, and the rest of the line
    // The command's numbers, parsed once when the script is read (down/move: X Y; slider:
    // VALUE; ads latency: S; pad axis: X Y; resize: W H; dt: S). Key and pad button names are
    // stored as SDL spells them ("left" reads as "Left").
    std::vector<float> numbers;
};

// The longest script a run reads.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
// The start of a recording's first line.
constexpr std::string_view kRecordingMark = "# Sky Volley recording";

// Text as a comment can hold it: backslashes and control characters (line breaks first of all)
// written as escapes, so that no text can end the comment and start a command.
std::string EscapeScriptText(std::string_view text);
// A key's name as a `key` command writes it: the plain name where words carry it, otherwise
// quoted; nothing when the name is not one a replay can press (SDL does not know it).
std::optional<std::string> ScriptKeyName(const std::string& name);

// Parses a whole script. Returns an error naming the line, or nothing.
std::optional<std::string> ParseScript(const std::string& text, const std::string& fileName,
                                       std::vector<ScriptCommand>& out);

// Parses one command given on its own (the page's run(line)): `COMMAND ARGS…`, or a script
// file's whole line `FRAME COMMAND ARGS…`, whose frame is then ignored. A blank line, a comment
// or more than one line is an error, as is anything ParseScript refuses.
std::optional<std::string> ParseCommand(const std::string& line, ScriptCommand& out);

// Script commands whose work lives in other parts (UI, renderer, ads SDK) register here. A
// handler returns false with an error text when the command cannot be carried out.
using ScriptHandler = std::function<bool(const ScriptCommand&, std::string& error)>;
void RegisterScriptCommand(const std::string& name, ScriptHandler handler);

// Runs `write` (a file write that logs its own failure) so that a failure is reported once: the
// error lines it logs reach the log file and the memory sink but not the console, and are
// returned (joined by "; ") for the caller's one error line; every other line goes on to the
// console as it comes (Log::BeginHold). Empty when `write` succeeded.
std::string QuietWrite(const std::function<bool()>& write);

// A loaded script, played frame by frame.
class ScriptPlayer {
  public:
    // Reads and parses `path`; an error line naming the file or the line, or nothing.
    std::optional<std::string> Load(const std::string& path);
    // Runs the commands due at `frame`, in file order. On a failed command, returns the error
    // line (`FILE:LINE: reason`) and runs nothing more.
    std::optional<std::string> RunDue(long frame, const SnapshotFields& gameFields);

    // Runs `command` now, as if it were due (the page's commands, between two frames). False,
    // with the reason, when it fails; the run goes on.
    bool RunNow(const ScriptCommand& command, const SnapshotFields& gameFields, std::string& error);

    // The frame time a `dt` command set, from its frame on; none until one runs.
    std::optional<float> frameTime() const { return frameTime_; }
    // What `resize W H` does: resizes the window of a windowed run; without one, the screen
    // (Screen::SetSize) takes the size.
    void SetResize(std::function<void(int width, int height)> resize) {
        resize_ = std::move(resize);
    }
    // Told of every command that ran, after it ran (a recorder copies some down).
    void SetEcho(std::function<void(const ScriptCommand&)> echo) { echo_ = std::move(echo); }

  private:
    bool Execute(const ScriptCommand& c, const SnapshotFields& gameFields, std::string& error);

    std::optional<float> frameTime_;
    std::function<void(int, int)> resize_;
    std::function<void(const ScriptCommand&)> echo_;
    std::string path_;
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
};

}  // namespace sv
