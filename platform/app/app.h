#pragma once
// The application: command line, main loop (headless fixed step or a window), scenario
// scripts and the state snapshot.
//
//   skyvolley [--headless] [--scene NAME] [--seed N] [--dt SECONDS] [--frames N]
//             [--script FILE] [--log FILE] [--state FILE] [--prefs FILE] [--assets DIR]
//             [--ship N] [--offline] [--autoplay]
//
// Exit status 0 on a normal end; a bad option, script line or missing file gives a one-line
// error naming it and status 2.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sv {

struct AppOptions {
    bool headless = false;
    std::string scene;  // empty: the first scene
    std::optional<uint64_t> seed;
    float dt = 1.0f / 60.0f;
    long frames = -1;  // -1: until quit
    std::string script, log, state, prefs, assets;
    int ship = 1;  // 1–5
    bool shipGiven = false;
    bool offline = false;
    bool autoplay = false;
};

// Parses the command line. Returns an error text (one line) or nothing.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, AppOptions& out);

// A parsed script line: `FRAME COMMAND ARGS…`.
struct ScriptCommand {
    long frame = 0;
    int line = 0;
    std::string name;               // "down", "click", "ads", …
    std::vector<std::string> args;  // for "send": object, method, and the rest of the line
};

// Parses a whole script. Returns an error naming the line, or nothing.
std::optional<std::string> ParseScript(const std::string& text, const std::string& fileName,
                                       std::vector<ScriptCommand>& out);

// A JSON object being filled, with dotted paths for nesting ("panels.startManager").
class StateWriter {
  public:
    StateWriter();
    ~StateWriter();
    void Set(const std::string& path, double value);
    void Set(const std::string& path, long value);
    void Set(const std::string& path, int value) { Set(path, static_cast<long>(value)); }
    void Set(const std::string& path, bool value);
    void Set(const std::string& path, const std::string& value);
    void Set(const std::string& path, const char* value) { Set(path, std::string(value)); }
    std::string Dump() const;

  private:
    struct Impl;
    Impl* impl_;
};

// Extensions that the runtime's other parts and the game install before the run.
struct AppHooks {
    // The scene a run starts in when --scene is not given.
    std::string firstScene;
    // Applies the parsed options to the game (e.g. the selected ship).
    std::function<void(const AppOptions&)> configure;
    // Adds the game's fields to the snapshot.
    std::function<void(StateWriter&)> snapshot;
    // Called at the start of every frame of an --autoplay run, before input is read.
    std::function<void()> autoplay;
};

// Script commands whose work lives in other parts (UI, renderer, ads SDK) register here. A
// handler returns false with an error text when the command cannot be carried out.
using ScriptHandler = std::function<bool(const ScriptCommand&, std::string& error)>;
void RegisterScriptCommand(const std::string& name, ScriptHandler handler);

// Writes the snapshot to `path`; false with a logged error when it cannot be written.
bool WriteState(const std::string& path, const AppHooks& hooks);

int RunApp(int argc, char** argv, const AppHooks& hooks);

}  // namespace sv
