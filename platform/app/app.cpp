/*
 * Runs the game from a command line. RunApp checks the options, scene name and script before it
 * opens a window or loads a scene, then loops over frames, carrying out the script commands due
 * before each one, and ends by writing the requested snapshot and resetting the runtime. The
 * parsers return an error text, or nothing on success; script handlers return false and fill in a
 * reason, and both end as one line on stderr with status 2. Script arguments are checked while
 * parsing, which is why Execute and the built-in handlers convert them without checking again.
 */
#include "platform/app/app.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/app/frame.h"
#include "platform/app/window_loop.h"
#include "platform/core/application.h"
#include "platform/core/async.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/io/assets.h"
#include "platform/io/prefs.h"
#include "platform/io/reachability.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace sv {

// --- command line ---

namespace {

// Accepts a number only if it takes up the whole string, so "12x" and "" fail. The integer branch
// also refuses a leading plus sign, leading spaces, values out of range and, for unsigned types, a
// minus sign. It may already have written `out` when it returns false for trailing text, so
// callers must not use the value after a failure.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

}  // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves the loop index past it. Whatever follows
        // is taken, even another option: "--log --headless" names a log file "--headless" and
        // leaves headless off.
        auto value = [&](std::string& out) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return "option " + a + " needs a value";
            out = args[++i];
            return std::nullopt;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--scene") {
            if (auto e = value(o.scene)) return e;
        } else if (a == "--script") {
            if (auto e = value(o.script)) return e;
        } else if (a == "--log") {
            if (auto e = value(o.log)) return e;
        } else if (a == "--state") {
            if (auto e = value(o.state)) return e;
        } else if (a == "--prefs") {
            if (auto e = value(o.prefs)) return e;
        } else if (a == "--assets") {
            if (auto e = value(o.assets)) return e;
        } else if (a == "--seed") {
            if (auto e = value(v)) return e;
            uint64_t seed = 0;
            if (!ParseNumber(v, seed))
                return "--seed needs a non-negative integer, got '" + v + "'";
            o.seed = seed;
        } else if (a == "--dt") {
            if (auto e = value(v)) return e;
            // Zero is refused and exactly 1 is accepted.
            if (!ParseNumber(v, o.dt) || o.dt <= 0 || o.dt > 1)
                return "--dt needs seconds between 0 and 1, got '" + v + "'";
        } else if (a == "--frames") {
            if (auto e = value(v)) return e;
            // Negative counts are refused because RunApp reads a negative `frames` as no limit.
            // Zero is valid and runs no frame, though the scene is still loaded and a requested
            // state file written.
            if (!ParseNumber(v, o.frames) || o.frames < 0)
                return "--frames needs a non-negative integer, got '" + v + "'";
        } else if (a == "--ship") {
            if (auto e = value(v)) return e;
            if (!ParseNumber(v, o.ship) || o.ship < 1 || o.ship > 5)
                return "--ship needs a ship number from 1 to 5, got '" + v + "'";
            o.shipGiven = true;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return std::nullopt;
}

// --- scripts ---

namespace {

struct CommandShape {
    size_t minArgs, maxArgs;
};

// The names a script may use, with the inclusive range of argument counts. ParseScript rejects a
// name that is not here even if a handler was registered for it, so a new command needs a row as
// well as a handler. For "send" the row serves just to make the name known, as its arguments are
// split and checked separately.
const std::map<std::string, CommandShape>& Shapes() {
    static const std::map<std::string, CommandShape> shapes = {
        {"down", {2, 2}},   {"move", {2, 2}},       {"up", {0, 0}},   {"click", {1, 1}},
        {"toggle", {2, 2}}, {"slider", {2, 2}},     {"send", {2, 3}}, {"ads", {1, 2}},
        {"state", {1, 1}},  {"screenshot", {1, 1}}, {"quit", {0, 0}},
    };
    return shapes;
}

// Expects the argument count to have been checked against Shapes, since it indexes `a` directly.
// Parsed numbers are thrown away; the point is to report a bad one with its script line before the
// run starts.
std::optional<std::string> CheckArgs(const ScriptCommand& c) {
    const auto& a = c.args;
    float f = 0;
    if (c.name == "down" || c.name == "move") {
        if (!ParseNumber(a[0], f) || !ParseNumber(a[1], f)) return "needs two numbers X Y";
    } else if (c.name == "toggle") {
        if (a[1] != "on" && a[1] != "off") return "needs on or off";
    } else if (c.name == "slider") {
        if (!ParseNumber(a[1], f)) return "needs a number";
    } else if (c.name == "ads") {
        static const std::map<std::string, std::string> sub = {
            {"network", "onoff"},   {"fill", "onoff"},    {"showfail", "onoff"},
            {"latency", "seconds"}, {"viewer", "viewer"}, {"close", ""}};
        auto it = sub.find(a[0]);
        if (it == sub.end()) return "unknown ads command '" + a[0] + "'";
        const std::string& kind = it->second;
        // An empty kind means the subcommand takes no value. "ads close" has one argument and
        // passes, while "ads fill" and "ads close now" are both refused here, which also makes
        // a[1] present for the checks below.
        if (kind.empty() != (a.size() == 1)) return "wrong number of arguments for ads " + a[0];
        if (kind == "onoff" && a[1] != "on" && a[1] != "off") return "needs on or off";
        if (kind == "seconds" && (!ParseNumber(a[1], f) || f < 0)) return "needs seconds >= 0";
        if (kind == "viewer" && a[1] != "earn" && a[1] != "skip") return "needs earn or skip";
    }
    return std::nullopt;
}

}  // namespace

// Stops at the first bad line and returns its error prefixed with file and line; commands from
// earlier lines are already in `out` by then. Commands are appended in file order, and RunApp
// sorts them by frame afterwards.
std::optional<std::string> ParseScript(const std::string& text, const std::string& fileName,
                                       std::vector<ScriptCommand>& out) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Drops the carriage return of a CRLF file, which would otherwise end up in the text of a
        // "send".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        std::istringstream words(line);
        std::string frameText;
        if (!(words >> frameText) || frameText[0] == '#') continue;
        ScriptCommand c;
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
            // The text is taken raw after its leading blanks, so a '#' in it does not start a
            // comment and trailing spaces are kept. If just blanks remain, no third argument is
            // added and Execute sends an empty string.
            std::string rest;
            std::getline(words, rest);
            size_t start = rest.find_first_not_of(" \t");
            c.args = {object, method};
            if (start != std::string::npos) c.args.push_back(rest.substr(start));
        } else {
            std::string w;
            while (words >> w) {
                // A '#' starts a comment only at the beginning of a word; "a#b" is an ordinary
                // argument.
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

// --- state snapshot ---

struct StateWriter::Impl {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    // Walks a dotted path from the root, creating what is missing, and returns the node for the
    // last key. "objects.total" goes through an "objects" object to its "total" entry. A plain
    // value in the middle of a path is replaced by an object, so setting "a" and then "a.b" loses
    // the first value.
    nlohmann::ordered_json& At(const std::string& path) {
        nlohmann::ordered_json* node = &root;
        size_t start = 0;
        while (true) {
            size_t dot = path.find('.', start);
            std::string key = path.substr(start, dot == std::string::npos ? dot : dot - start);
            node = &(*node)[key];
            if (dot == std::string::npos) return *node;
            if (!node->is_object()) *node = nlohmann::ordered_json::object();
            start = dot + 1;
        }
    }
};

StateWriter::StateWriter() : impl_(new Impl) {}
StateWriter::~StateWriter() {
    delete impl_;
}
void StateWriter::Set(const std::string& p, double v) {
    impl_->At(p) = v;
}
void StateWriter::Set(const std::string& p, long v) {
    impl_->At(p) = v;
}
void StateWriter::Set(const std::string& p, bool v) {
    impl_->At(p) = v;
}
void StateWriter::Set(const std::string& p, const std::string& v) {
    impl_->At(p) = v;
}
std::string StateWriter::Dump() const {
    return impl_->root.dump(2);
}

namespace {

// The commands whose work lives in the UI toolkit and the renderer; the ads SDK adds "ads".
std::map<std::string, ScriptHandler>& Handlers() {
    // A function-local static is built on first use, so a command can be registered from another
    // file's static initializer whatever order those run in.
    static std::map<std::string, ScriptHandler> h = {
        {"click",
         [](const ScriptCommand& c, std::string& e) { return UI::ClickByName(c.args[0], e); }},
        {"toggle",
         [](const ScriptCommand& c, std::string& e) {
             return UI::SetToggleByName(c.args[0], c.args[1] == "on", e);
         }},
        {"slider",
         [](const ScriptCommand& c, std::string& e) {
             return UI::SetSliderByName(c.args[0], std::stof(c.args[1]), e);
         }},
        {"screenshot",
         [](const ScriptCommand& c, std::string& e) {
             if (Renderer::Screenshot(c.args[0])) return true;
             e = "screenshot: cannot write " + c.args[0];
             return false;
         }},
    };
    return h;
}

void CountTags(GameObject& g, std::map<std::string, long>& counts) {
    ++counts[g.tag()];
    Transform& t = g.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        CountTags(t.GetChild(i).gameObject(), counts);
}

}  // namespace

// A second registration under the same name replaces the first, including the handlers built in
// above. Names that Execute deals with itself, such as "down" or "quit", never reach this table,
// so registering them has no effect.
void RegisterScriptCommand(const std::string& name, ScriptHandler handler) {
    Handlers()[name] = std::move(handler);
}

bool WriteState(const std::string& path, const AppHooks& hooks) {
    StateWriter w;
    w.Set("frame", Time::frameCount());
    w.Set("scene", SceneManager::activeSceneName());
    w.Set("timeScale", static_cast<double>(Time::timeScale()));
    // The game's fields go in before the object and preference entries, so where both use the same
    // path the later entry wins.
    if (hooks.snapshot) hooks.snapshot(w);
    std::map<std::string, long> counts;
    detail::ForEachLoadedRoot([&](GameObject& root) {
        CountTags(root, counts);
        return true;
    });
    // The total comes from the runtime's own count and not from adding up the tags, which are
    // gathered by walking down from the loaded roots; the two need not agree.
    w.Set("objects.total", static_cast<long>(Runtime::Get().LiveObjectCount()));
    for (auto& [tag, n] : counts)
        w.Set("objects." + tag, n);
    for (auto& [key, value] : Prefs::All())
        w.Set("prefs." + key, static_cast<long>(value));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << w.Dump() << "\n";
    // Buffered output may not fail until it is flushed, so the stream is closed before its state
    // is tested.
    out.close();
    if (!out) {
        Log::Error("state: cannot write " + path);
        return false;
    }
    return true;
}

// --- the run ---

namespace {

void Fail(const std::string& message) {
    std::fprintf(stderr, "skyvolley: %s\n", message.c_str());
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

// Runs one script command; false (with a reason) when it fails and the run must stop.
bool Execute(const ScriptCommand& c, const AppHooks& hooks, std::string& error) {
    // The names handled here come first, and the rest go to the handler table. The std::stof calls
    // rely on CheckArgs having accepted the same strings.
    const auto& a = c.args;
    if (c.name == "down") {
        Input::PointerDown(std::stof(a[0]), std::stof(a[1]));
    } else if (c.name == "move") {
        Input::PointerMove(std::stof(a[0]), std::stof(a[1]));
    } else if (c.name == "up") {
        Input::PointerUp();
    } else if (c.name == "send") {
        if (!SendMessage(a[0], a[1], a.size() > 2 ? a[2] : std::string())) {
            error = "send: " + a[0] + " did not take " + a[1];
            return false;
        }
    } else if (c.name == "state") {
        if (!WriteState(a[0], hooks)) {
            error = "state: cannot write " + a[0];
            return false;
        }
    } else if (c.name == "quit") {
        // This just requests the end. Other commands due on the same frame still run before RunApp
        // looks at the request, and the frame itself is then skipped.
        Application::Quit();
    } else {
        // The lookup happens when the command is due, so a name that parses but has no handler
        // stops the run at that frame, not at startup.
        auto it = Handlers().find(c.name);
        if (it == Handlers().end()) {
            error = c.name + ": not available in this build";
            return false;
        }
        return it->second(c, error);
    }
    return true;
}

}  // namespace

int RunApp(int argc, char** argv, const AppHooks& hooks) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AppOptions o;
    if (auto e = ParseOptions(args, o)) {
        Fail(*e);
        return 2;
    }
    std::string scene = o.scene.empty() ? hooks.firstScene : o.scene;
    if (!SceneManager::Exists(scene)) {
        std::string known;
        for (auto& n : SceneManager::Names())
            known += (known.empty() ? "" : ", ") + n;
        Fail("unknown scene '" + scene + "' (known: " + known + ")");
        return 2;
    }
    std::vector<ScriptCommand> script;
    if (!o.script.empty()) {
        std::string text;
        if (!ReadFile(o.script, text)) {
            Fail("cannot read script " + o.script);
            return 2;
        }
        if (auto e = ParseScript(text, o.script, script)) {
            Fail(*e);
            return 2;
        }
        // The sort must be stable: commands for one frame keep their order in the file, so a
        // "down" written before an "up" is still carried out first.
        std::stable_sort(
            script.begin(), script.end(),
            [](const ScriptCommand& x, const ScriptCommand& y) { return x.frame < y.frame; });
    }
    if (!o.assets.empty()) {
        if (!std::filesystem::is_directory(o.assets)) {
            Fail("assets folder not found: " + o.assets);
            return 2;
        }
        Assets::SetFolder(o.assets);
    }
    if (!o.log.empty() && !Log::SetFile(o.log)) {
        Fail("cannot write log file " + o.log);
        return 2;
    }
    // Preferences, reachability, headless mode and the random seed are set before the configure
    // hook and the first scene, so that code already runs under the chosen settings.
    if (!o.prefs.empty()) Prefs::SetPath(o.prefs);
    if (o.offline) Reachability::SetOverride(NetworkReachability::NotReachable);

    Application::setHeadless(o.headless);
    AsyncWork::SetDeterministic(o.headless);
    // An explicit seed wins, even 0. Without one a headless run uses 0, so its random sequence
    // repeats from run to run, and a windowed run takes its seed from the clock.
    uint64_t seed =
        o.seed ? *o.seed
               : (o.headless ? 0
                             : static_cast<uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    Random::Seed(seed);
    if (hooks.configure) hooks.configure(o);

    std::unique_ptr<WindowLoop> window;
    if (!o.headless) {
        window = WindowLoop::Create();
        if (!window) {
            Fail("cannot open a window (use --headless to run without one)");
            return 2;
        }
    }

    SceneManager::LoadSceneNow(scene);
    size_t next = 0;
    int status = 0;
    for (long frame = 1; o.frames < 0 || frame <= o.frames; ++frame) {
        // `next` carries over between frames, so each command is tried once. Frames count from 1
        // and a command for frame 0 is treated as due on 1: with commands at 0, 1 and 3, the first
        // two run before frame 1 and the last waits for frame 3.
        for (; next < script.size() && std::max(script[next].frame, 1L) <= frame; ++next) {
            std::string error;
            if (!Execute(script[next], hooks, error)) {
                Fail(o.script + ":" + std::to_string(script[next].line) + ": " + error);
                status = 2;
                break;
            }
        }
        // The break above leaves just the command loop, so a failure has to be tested again here
        // to keep the frame from running.
        if (status != 0 || Application::quitRequested()) break;
        if (o.autoplay && hooks.autoplay) hooks.autoplay();
        if (window) {
            if (!window->BeginFrame()) break;  // the window was closed
            RunFrame(window->FrameTime());
            window->EndFrame();
        } else {
            RunFrame(o.dt);
        }
        if (Application::quitRequested()) break;
    }
    // WriteState comes before the status test in the condition, so the snapshot is written even
    // after a failed command. The test merely keeps a second error line from following the first.
    if (!o.state.empty() && !WriteState(o.state, hooks) && status == 0) {
        Fail("cannot write state file " + o.state);
        status = 2;
    }
    // The window is destroyed before the runtime reset, explicitly, because the local pointer
    // would otherwise outlive it until the function returns.
    window.reset();
    Runtime::Reset();
    Log::SetFile("");
    return status;
}

}  // namespace sv
