#include "content/game_setup.h"

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace sv::content {

AppHooks Setup() {
    // Scene contents arrive with the game and the screens; until then both are empty.
    SceneManager::Register("Start", {nullptr, [](Scene&) {}});
    SceneManager::Register("Main", {nullptr, [](Scene&) {}});
    AppHooks hooks;
    hooks.firstScene = "Start";
    return hooks;
}

}  // namespace sv::content
