/*
 * Turns lines such as "12 move 100 200" into checked commands and carries them out at their
 * frames. ParseScript splits the text and CheckArgs validates the values, leaving parsed numbers
 * in the command so that running needs no second parse. ScriptPlayer::Load sorts the commands by
 * frame; RunDue, called with a growing frame number, walks them through next_, passing each to
 * Execute and then to the echo. Execute does some commands itself and looks the others up in the
 * handler table that RegisterScriptCommand also writes to. Escape and ScriptKeyName work the other
 * way, producing text that Unquote and the parser read back.
 */
#include "platform/app/script.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/ads_sdk/simulation.h"
#include "platform/app/options.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/io/read_file.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace sv {

// --- parsing ---

namespace {

// Both bounds are inclusive and count the words between the command's name and a `#` comment.
struct CommandShape {
    size_t minArgs, maxArgs;
};

// Key names may hold spaces ("Left Shift", "Keypad Enter", "AC Back"): up to four words.
const std::map<std::string, CommandShape>& Shapes() {
    // Every name a script may use has to be here: ParseScript refuses the others before looking at
    // their arguments. The counts apply to commands split into plain words; `send` and a quoted
    // key name are counted by ParseScript itself.
    static const std::map<std::string, CommandShape> shapes = {
        {"down", {2, 2}},   {"move", {2, 2}},       {"up", {0, 0}},     {"click", {1, 1}},
        {"toggle", {2, 2}}, {"slider", {2, 2}},     {"send", {2, 3}},   {"ads", {1, 2}},
        {"state", {1, 1}},  {"screenshot", {1, 1}}, {"quit", {0, 0}},   {"key", {1, 4}},
        {"pad", {1, 3}},    {"focus", {1, 1}},      {"resize", {2, 2}}, {"dt", {1, 1}},
    };
    // Built at the first call and never changed afterwards.
    return shapes;
}

// Checks the arguments and parses the numbers among them into `c.numbers`.
std::optional<std::string> CheckArgs(ScriptCommand& c) {
    // An alias of the command's own list, not a copy: where a branch below rewrites `c.args`, `a`
    // changes with it.
    const auto& a = c.args;
    // Appends on success only, so `numbers` holds the numeric arguments in order, not at their
    // positions in `args`: "slider Volume 0.5" has its value at args[1] but at numbers[0].
    auto number = [&c](const std::string& text) {
        float f = 0;
        if (!ParseNumber(text, f)) return false;
        c.numbers.push_back(f);
        return true;
    };
    if (c.name == "down" || c.name == "move") {
        if (!number(a[0]) || !number(a[1])) return "needs two numbers X Y";
    } else if (c.name == "toggle") {
        if (a[1] != "on" && a[1] != "off") return "needs on or off";
    } else if (c.name == "slider") {
        if (!number(a[1])) return "needs a number";
    } else if (c.name == "key") {
        // key NAME down|up: NAME is every word before the last, as SDL names the key.
        const std::string state = a.back();
        if (state != "down" && state != "up") return "needs down or up after the key's name";
        // For "key Left Shift down" the loop stops before the last word and joins the first two
        // into "Left Shift". A quoted name arrives as one argument, so the loop adds nothing.
        std::string name = a[0];
        for (size_t i = 1; i + 1 < a.size(); ++i)
            name += " " + a[i];
        const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
        if (key == SDLK_UNKNOWN)
            return "unknown key '" + name + "' (SDL key names: Left, A, Escape, …)";
        // Whatever number of words came in, the command leaves with exactly two arguments, the
        // name as SDL spells it and the state; Execute relies on finding them at 0 and 1.
        c.args = {SDL_GetKeyName(key), state};
    } else if (c.name == "pad") {
        if (a[0] == "axis") {
            if (a.size() != 3 || !number(a[1]) || !number(a[2]))
                return "axis needs two numbers X Y";
            // The word "axis" is args[0], so X and Y are args[1] and args[2] but numbers[0] and
            // numbers[1].
            if (std::fabs(c.numbers[0]) > 1 || std::fabs(c.numbers[1]) > 1)
                return "axis needs X and Y between -1 and 1";
        } else {
            if (a.size() != 2 || (a[1] != "down" && a[1] != "up"))
                return "needs BUTTON down|up or axis X Y";
            const auto button = SDL_GameControllerGetButtonFromString(a[0].c_str());
            if (button == SDL_CONTROLLER_BUTTON_INVALID)
                return "unknown button '" + a[0] + "' (SDL names: a, b, back, dpleft, …)";
            // Stored in SDL's own spelling, so that Input gets one name for a button however the
            // script wrote it.
            c.args[0] = SDL_GameControllerGetStringForButton(button);
        }
    } else if (c.name == "focus") {
        if (a[0] != "lost" && a[0] != "gained") return "needs lost or gained";
    } else if (c.name == "resize") {
        // `number` has to come first in the condition: the tests after it read the value it has
        // just appended, and there is none when the text was not a number.
        for (const std::string& side : a)
            if (!number(side) || c.numbers.back() < 1 || c.numbers.back() > Screen::kMaxSide ||
                std::floor(c.numbers.back()) != c.numbers.back())
                return "needs whole pixels W H from 1 to " + std::to_string(Screen::kMaxSide);
    } else if (c.name == "dt") {
        // 0 is a frame as a window may measure it; more than 1 is beyond what a frame counts.
        if (!number(a[0]) || c.numbers[0] < 0 || c.numbers[0] > 1)
            return "needs seconds from 0 to 1";
    } else if (c.name == "ads") {
        // Maps each subcommand to the kind of value it takes; an empty kind takes none.
        static const std::map<std::string, std::string> sub = {
            {"network", "onoff"},   {"fill", "onoff"},    {"showfail", "onoff"},
            {"latency", "seconds"}, {"viewer", "viewer"}, {"close", ""}};
        auto it = sub.find(a[0]);
        if (it == sub.end()) return "unknown ads command '" + a[0] + "'";
        const std::string& kind = it->second;
        // True when exactly one side holds: "ads close now" gives a value to a kind without one,
        // "ads fill" leaves out a needed one. Past this line a[1] exists for every kind that is
        // not empty.
        if (kind.empty() != (a.size() == 1)) return "wrong number of arguments for ads " + a[0];
        if (kind == "onoff" && a[1] != "on" && a[1] != "off") return "needs on or off";
        if (kind == "seconds" && (!number(a[1]) || c.numbers.back() < 0))
            return "needs seconds >= 0";
        if (kind == "viewer" && a[1] != "earn" && a[1] != "skip") return "needs earn or skip";
    }
    return std::nullopt;
}

// Text with backslashes and control characters escaped (and double quotes, for a quoted name).
std::string Escape(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, because a plain char may be negative: a byte of 0x80 or more would then pass
        // for a control character and UTF-8 text would come out as escapes.
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\':
                // `continue` goes on with the next character of the loop; only characters that
                // leave the switch by `break` reach the test for control bytes below.
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\v':
                out += "\\v";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '"':
                out += quotes ? "\\\"" : "\"";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            // Room for the four characters of an escape such as \x1b and the terminating zero.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// The value of a hex digit in either case, or -1 for any other character.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Reads the quoted name at the start of `text` into `out`; `end` is where the text after the
// closing quote starts.
std::optional<std::string> Unquote(const std::string& text, std::string& out, size_t& end) {
    // Starts at 1 because the caller has checked that text[0] is the opening quote. Characters are
    // appended to `out`, which should therefore come in empty; after an error it holds the part
    // read so far.
    for (size_t i = 1; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"') {
            end = i + 1;
            return std::nullopt;
        }
        if (ch != '\\') {
            out += ch;
            continue;
        }
        // A backslash as the very last character leaves the loop, and the name is reported as
        // unclosed.
        if (++i == text.size()) break;
        switch (text[i]) {
            case '\\':
            case '"':
                out += text[i];
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'v':
                out += '\v';
                break;
            case 'f':
                out += '\f';
                break;
            case 'x': {
                // Both digits must lie within the text. `lo` is read only when `hi` is a digit, so
                // testing `lo` alone covers a short text and a bad digit in either place.
                const int hi = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
                if (lo < 0) return "\\x needs two hex digits";
                // A zero byte would end the name early where it is passed on as a C string, and
                // SDL would look up only the part before it.
                if (hi == 0 && lo == 0) return "a name holds no \\x00";
                // "\x1b" gives 1 * 16 + 11 = 27. The step of 2 leaves `i` on the second digit, and
                // the loop's own increment moves past it.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return std::string("unknown escape \\") + text[i];
        }
    }
    return "the quoted name has no closing quote";
}

// A name that the plain form carries: words of visible characters, one space apart, no `#`
// (a comment) and no opening quote.
bool PlainName(const std::string& name) {
    // Refusing a space at the end also keeps the look at name[i + 1] below inside the name.
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '"')
        return false;
    int words = 1;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == ' ') {
            // The parser splits on runs of spaces and joins the words with one, so a double space
            // would be lost in the plain form.
            if (name[i + 1] == ' ') return false;
            ++words;
        } else if (byte < 0x20 || byte == 0x7f || byte == '#') {
            return false;
        }
    }
    return words <= 4;
}

}  // namespace

// A line break becomes the two characters \n, so the text stays on the line it is written to.
// Double quotes are left as they are, since this text is not read back by Unquote.
std::string EscapeScriptText(std::string_view text) {
    return Escape(text, false);
}

// The key's name in a form ParseScript reads back: as it stands where that works, else quoted and
// escaped, such as "#" with its quotes, which would otherwise start a comment. Nothing is returned
// for a name SDL does not know. The zero byte is tested first because SDL would see only the text
// before it.
std::optional<std::string> ScriptKeyName(const std::string& name) {
    if (name.find('\0') != std::string::npos || SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN)
        return std::nullopt;
    if (PlainName(name)) return name;
    return '"' + Escape(name, true) + '"';
}

// Appends to `out` in the order of the lines and stops at the first error, whose text starts with
// the file and line; the commands before that line are then already in `out`.
std::optional<std::string> ParseScript(const std::string& text, const std::string& fileName,
                                       std::vector<ScriptCommand>& out) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Matters for `send`, whose text runs to the end of the line and would otherwise keep the
        // carriage return of a Windows line break.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        std::istringstream words(line);
        std::string frameText;
        if (!(words >> frameText) || frameText[0] == '#') continue;
        ScriptCommand c;
        // Blank and comment lines are counted too, so this is the line an editor shows; RunDue
        // names it when the command fails.
        c.line = lineNo;
        if (!ParseNumber(frameText, c.frame) || c.frame < 0)
            return where + "expected a frame number, got '" + frameText + "'";
        if (!(words >> c.name) || c.name[0] == '#') return where + "missing command";
        auto shape = Shapes().find(c.name);
        if (shape == Shapes().end()) return where + "unknown command '" + c.name + "'";
        if (c.name == "send") {
            // send OBJECT METHOD [TEXT]: the text is the rest of the line, spaces included.
            std::string object, method;
            words >> object >> method;
            if (object.empty() || method.empty()) return where + "send needs OBJECT METHOD [TEXT]";
            // A `#` here is text, not a comment: "send Hud Show  a # b" passes "a # b". Blanks
            // before the text are dropped, those after it are kept. Without text the command has
            // two arguments and Execute sends an empty string.
            std::string rest;
            std::getline(words, rest);
            size_t start = rest.find_first_not_of(" \t");
            c.args = {object, method};
            if (start != std::string::npos) c.args.push_back(rest.substr(start));
        } else if (c.name == "key" && (words >> std::ws).peek() == '"') {
            // key "NAME" down|up: the name as quoted, then the state and perhaps a comment.
            std::string rest, name, state, more;
            std::getline(words, rest);
            size_t end = 0;
            if (auto e = Unquote(rest, name, end)) return where + "key: " + *e;
            std::istringstream tail(rest.substr(end));
            // A comment right after the name counts as a missing state, while one after the state
            // is allowed.
            if (tail >> state && state[0] == '#') state.clear();
            if (!state.empty() && tail >> more && more[0] != '#')
                return where + "wrong number of arguments for key";
            if (state.empty()) return where + "key: needs down or up after the key's name";
            // The unquoted name takes the same check as a plain one, so an unknown key or a state
            // other than down or up is refused here too.
            c.args = {name, state};
            if (auto e = CheckArgs(c)) return where + c.name + ": " + *e;
        } else {
            std::string w;
            while (words >> w) {
                if (w[0] == '#') break;
                c.args.push_back(w);
            }
            if (c.args.size() < shape->second.minArgs || c.args.size() > shape->second.maxArgs)
                return where + "wrong number of arguments for " + c.name;
            if (auto e = CheckArgs(c)) return where + c.name + ": " + *e;
        }
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

// Parses a single command given outside a file, with or without a frame number in front; the frame
// is dropped either way. `out` is written only on success.
std::optional<std::string> ParseCommand(const std::string& line, ScriptCommand& out) {
    // ParseScript would take a line break as the start of another command.
    if (line.find_first_of("\r\n") != std::string::npos) return "one command, on one line";
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') return "missing command";
    long frame = 0;
    // ParseScript wants a frame on every line: "click Play" becomes "0 click Play", while "5 click
    // Play" goes in unchanged.
    const std::string text = ParseNumber(first, frame) ? line : "0 " + line;
    std::vector<ScriptCommand> commands;
    if (auto e = ParseScript(text, "command", commands)) {
        // "command:1: reason" names a file line; the caller names the command itself.
        const std::string prefix = "command:1: ";
        return e->rfind(prefix, 0) == 0 ? e->substr(prefix.size()) : *e;
    }
    if (commands.size() != 1) return "missing command";
    out = std::move(commands.front());
    out.frame = 0;
    return std::nullopt;
}

// --- running ---

namespace {

// Drives the simulated ads SDK (its arguments were checked when the script was parsed).
bool AdsCommand(const ScriptCommand& c, std::string& /*error*/) {
    const std::string& what = c.args[0];
    // `close` comes without a second argument, hence the test of the size before reading it.
    const bool on = c.args.size() > 1 && c.args[1] == "on";
    if (what == "network") {
        adsdk::Simulation::SetNetwork(on);
    } else if (what == "fill") {
        adsdk::Simulation::SetFill(on);
    } else if (what == "showfail") {
        adsdk::Simulation::SetShowFails(on);
    } else if (what == "latency") {
        adsdk::Simulation::SetLatency(c.numbers[0]);
    } else if (what == "viewer") {
        adsdk::Simulation::SetViewer(c.args[1] == "earn" ? adsdk::Viewer::Earn
                                                         : adsdk::Viewer::Skip);
    } else if (what == "close" && !adsdk::Simulation::CloseFullscreen()) {
        // Having nothing to close is only a warning: the command still succeeds and the run goes
        // on.
        Log::Warning("ads: no full-screen advert to close");
    }
    return true;
}

// The commands whose work lives in the UI toolkit, the renderer and the ads SDK.
std::map<std::string, ScriptHandler>& Handlers() {
    // Created at the first use, so a command may be registered at any time before or after the
    // first script runs.
    static std::map<std::string, ScriptHandler> h = {
        {"click",
         [](const ScriptCommand& c, std::string& e) { return UI::ClickByName(c.args[0], e); }},
        {"toggle",
         [](const ScriptCommand& c, std::string& e) {
             return UI::SetToggleByName(c.args[0], c.args[1] == "on", e);
         }},
        {"slider", [](const ScriptCommand& c,
                      std::string& e) { return UI::SetSliderByName(c.args[0], c.numbers[0], e); }},
        {"ads", AdsCommand},
        {"screenshot",
         [](const ScriptCommand& c, std::string& e) {
             // An empty error means that the file was written, so the text alone decides the
             // result.
             e = QuietWrite([&] { return Renderer::Screenshot(c.args[0]); });
             return e.empty();
         }},
    };
    return h;
}

}  // namespace

// Runs one command; false (with a reason) when it fails and the run must stop.
bool ScriptPlayer::Execute(const ScriptCommand& c, const SnapshotFields& gameFields,
                           std::string& error) {
    // Arguments and numbers are indexed below without checks: the parser has settled how many
    // there are for each command.
    const auto& a = c.args;
    if (c.name == "down") {
        Input::PointerDown(c.numbers[0], c.numbers[1]);
    } else if (c.name == "move") {
        Input::PointerMove(c.numbers[0], c.numbers[1]);
    } else if (c.name == "up") {
        Input::PointerUp();
    } else if (c.name == "key") {
        a[1] == "down" ? Input::KeyDown(a[0]) : Input::KeyUp(a[0]);
    } else if (c.name == "pad") {
        if (a[0] == "axis")
            Input::PadStick(c.numbers[0], c.numbers[1]);
        else
            a[1] == "down" ? Input::PadButtonDown(a[0]) : Input::PadButtonUp(a[0]);
    } else if (c.name == "focus") {
        a[0] == "lost" ? Input::FocusLost() : Input::FocusGained();
    } else if (c.name == "resize") {
        // The casts lose nothing, as the parser accepts whole numbers within the screen's limit
        // only. With a window, `resize_` is set and resizes that; without one the screen's size is
        // set directly.
        const int w = static_cast<int>(c.numbers[0]), h = static_cast<int>(c.numbers[1]);
        resize_ ? resize_(w, h) : Screen::SetSize(w, h);
    } else if (c.name == "dt") {
        // Holds for the frames that follow as well, until another `dt` replaces it.
        frameTime_ = c.numbers[0];
    } else if (c.name == "send") {
        // As from a native SDK: a call nobody takes is dropped (logged) and the run goes on.
        SendMessage(a[0], a[1], a.size() > 2 ? a[2] : std::string());
    } else if (c.name == "state") {
        error = QuietWrite([&] { return WriteState(a[0], gameFields); });
        if (!error.empty()) return false;
    } else if (c.name == "quit") {
        // Only asks for the end: commands due at the same frame after this one still run.
        // AppRun::Step sees the request before it runs the frame, so "5 quit" leaves frame 4 as
        // the last one.
        Application::Quit();
    } else {
        auto it = Handlers().find(c.name);
        if (it == Handlers().end()) {
            error = c.name + ": not available in this build";
            return false;
        }
        // The handler's own result decides whether the run goes on, and its text becomes the
        // reason.
        return it->second(c, error);
    }
    return true;
}

namespace {

// A script is a regular file of at most 16 MiB (an hour of a player's dragging is about 5 MiB;
// a recorder stops before it writes more): a FIFO or a device is refused rather than waited on
// or read for ever.
std::optional<std::string> ReadFile(const std::string& path, std::string& out) {
    // On failure the reader's reason is returned and `out` is left as it was.
    FileText file = ReadRegularFile(path, kMaxScriptBytes);
    if (file.status != FileText::Status::Ok) return file.problem;
    out = std::move(file.text);
    return std::nullopt;
}

}  // namespace

// Runs `write` while the log is held and returns what was logged meanwhile, joined by "; ", as the
// error of a failed write. An empty result means success, which is why a failure that logged
// nothing still gets a text.
std::string QuietWrite(const std::function<bool()>& write) {
    Log::BeginHold();
    const bool ok = write();
    const std::vector<std::string> held = Log::EndHold(ok);
    if (ok) return {};
    std::string error;
    for (const std::string& text : held)
        error += (error.empty() ? "" : "; ") + text;
    return error.empty() ? "write failed" : error;
}

// Replaces the handler already under that name, if there is one. Execute tries its own commands
// first, and a script can use the name only if Shapes lists it, so a new command needs an entry
// there as well.
void RegisterScriptCommand(const std::string& name, ScriptHandler handler) {
    Handlers()[name] = std::move(handler);
}

std::optional<std::string> ScriptPlayer::Load(const std::string& path) {
    std::string text;
    if (auto e = ReadFile(path, text)) return "cannot read script " + path + ": " + *e;
    // Only recordings lose an unfinished last line: "12 move 10 25" cut to "12 move 10 2" would
    // still parse and steer the replay elsewhere. A script written by hand may well end without a
    // line break and keeps its last line.
    const bool recording = text.compare(0, kRecordingMark.size(), kRecordingMark) == 0;
    // A kill may cut a recording's last write short of its line break.
    if (recording && !text.empty() && text.back() != '\n') text.erase(text.rfind('\n') + 1);
    std::vector<ScriptCommand> commands;
    if (auto e = ParseScript(text, path, commands)) return e;
    // Stable, so that commands of one frame keep the order of the file: a `down` has to stay
    // before its `up`. RunDue depends on the order by frame, and the quit added below on the last
    // command having the highest one.
    std::stable_sort(
        commands.begin(), commands.end(),
        [](const ScriptCommand& x, const ScriptCommand& y) { return x.frame < y.frame; });
    const auto quits = [](const ScriptCommand& c) { return c.name == "quit"; };
    if (recording && std::none_of(commands.begin(), commands.end(), quits)) {
        // Its run was killed: the replay stops where the recording does.
        ScriptCommand quit;
        // With the last command at frame 120 the quit falls on 121, so frame 120 still runs. A
        // recording without commands quits at frame 1, before any frame has run.
        quit.frame = commands.empty() ? 1 : std::max(commands.back().frame, 1L) + 1;
        quit.name = "quit";
        commands.push_back(std::move(quit));
    }
    // The player changes only from here on: after a failed load it still holds what it had before.
    path_ = path;
    commands_ = std::move(commands);
    next_ = 0;
    return std::nullopt;
}

// Runs a command at once, whatever its frame and without touching the loaded script. The echo is
// called as in RunDue, so a recorder hears of it too, but only after it succeeded.
bool ScriptPlayer::RunNow(const ScriptCommand& command, const SnapshotFields& gameFields,
                          std::string& error) {
    if (!Execute(command, gameFields, error)) return false;
    if (echo_) echo_(command);
    return true;
}

std::optional<std::string> ScriptPlayer::RunDue(long frame, const SnapshotFields& gameFields) {
    // Frame 0 counts as 1, the first frame there is. With commands at frames 0, 1 and 3, a call
    // for frame 1 runs two and leaves next_ at the third. Anything overdue is caught up rather
    // than skipped.
    for (; next_ < commands_.size() && std::max(commands_[next_].frame, 1L) <= frame; ++next_) {
        std::string error;
        if (!Execute(commands_[next_], gameFields, error))
            return path_ + ":" + std::to_string(commands_[next_].line) + ": " + error;
        // Reached only after success: a command that failed is not echoed, and next_ stays on it.
        if (echo_) echo_(commands_[next_]);
    }
    return std::nullopt;
}

}  // namespace sv
