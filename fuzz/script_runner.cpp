// Scenario scripts, read from a file and run in the game's real scenes for up to two seconds of
// frames: any text is a script or one error line naming its line, and a script runs to its end,
// to a quit or to one failed command's error line, never to a crash; a snapshot it writes reads
// back. The files that `state` and `screenshot` write are moved into the scratch folder first.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "content/game_setup.h"
#include "fuzz_support.h"
#include "platform/app/app.h"
#include "platform/app/frame.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "platform/io/json.h"
#include "platform/io/prefs.h"

namespace {

using namespace sv;

constexpr long kMaxFrames = 120;

// The script with every line that writes a file pointed at the scratch folder instead.
std::string Sandboxed(const std::string& text, const std::vector<ScriptCommand>& commands) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const ScriptCommand& c : commands) {
        if (c.name != "state" && c.name != "screenshot") continue;
        lines[c.line - 1] =
            std::to_string(c.frame) + " " + c.name + " " + fuzz::ScratchFolder() + "/out." + c.name;
    }
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const AppHooks hooks = [] {
        fuzz::QuietHeadlessEngine();
        return content::Setup();
    }();
    const std::string text(fuzz::Text(data, size));
    const std::string path = fuzz::ScratchFolder() + "/script.txt";

    std::vector<ScriptCommand> commands;
    if (auto error = ParseScript(text, path, commands)) {
        fuzz::Check(error->rfind(path + ":", 0) == 0, "a refused script names its line");
        fuzz::Check(error->find('\n') == std::string::npos, "a refused script is one line");
        return 0;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Sandboxed(text, commands);
    ScriptPlayer player;
    if (auto error = player.Load(path)) fuzz::Broken("a parsed script loads: " + *error);

    Runtime::Reset();
    Input::Reset();
    Application::ResetQuit();
    Log::Clear();
    Prefs::SetPath(fuzz::ScratchFolder() + "/prefs.json");
    std::error_code ec;
    std::filesystem::remove(fuzz::ScratchFolder() + "/prefs.json", ec);
    // Odd-sized inputs play in the menu, even-sized ones in a game: both scenes' widgets are
    // in reach.
    SceneManager::LoadSceneNow(size % 2 ? "Start" : "Main");
    for (long frame = 1; frame <= kMaxFrames && !Application::quitRequested(); ++frame) {
        if (auto error = player.RunDue(frame, hooks.snapshot)) {
            fuzz::Check(error->rfind(path + ":", 0) == 0, "a failed command names its line");
            break;
        }
        RunFrame(1.0f / 60);
    }
    // A snapshot that was written reads back as one JSON object.
    const std::string state = fuzz::ScratchFolder() + "/out.state";
    if (std::ifstream in{state, std::ios::binary}) {
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        try {
            fuzz::Check(JsonValue::Parse(written).isObject(), "a snapshot is an object");
        } catch (const JsonError& e) {
            fuzz::Broken(std::string("a snapshot reads back: ") + e.what());
        }
        std::filesystem::remove(state, ec);
    }
    Runtime::Reset();
    Prefs::Unload();
    return 0;
}
