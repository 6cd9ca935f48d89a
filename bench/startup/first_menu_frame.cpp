// The game, stopping as soon as it has shown a given frame: the first frame of the run
// (`--until first`) or the first frame of the "Start" menu (`--until menu`, the default), so
// that bench_startup can time a whole process from its start to that frame on screen. Every
// other argument goes to the game as its command line.
//
//   sv_first_menu_frame [--until first|menu] [skyvolley options…]
//
// The moment that frame was presented is reported as shown_stamp.h says.

#include <cstring>
#include <string>
#include <vector>

#include "content/game_setup.h"
#include "platform/app/app.h"
#include "platform/core/application.h"
#include "platform/core/scene_manager.h"
#include "shown_stamp.h"

namespace {
bool g_untilMenu = true;
bool g_frameInMenu = false;
}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
            g_untilMenu = std::strcmp(argv[++i], "first") != 0;
            continue;
        }
        args.push_back(argv[i]);
    }
    // A frame of the menu is one that starts with "Start" active (the one that switches to it
    // still belongs to the scene before); the run ends once the first of them is on screen.
    static char autoplay[] = "--autoplay";
    args.push_back(autoplay);
    sv::AppHooks hooks = sv::content::Setup();
    hooks.autoplay = [] { g_frameInMenu = sv::SceneManager::activeSceneName() == "Start"; };
    hooks.shown = [] {
        if (g_untilMenu && !g_frameInMenu) return;
        StampShown();
        sv::Application::Quit();
    };
    return sv::RunApp(static_cast<int>(args.size()), args.data(), hooks);
}
