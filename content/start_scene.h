#pragma once
// The "Start" scene: the main menu with ship selection, settings, exit confirmation and the
// loading bar that leads to "Main", over a star field, with the menu music.

#include "platform/core/async.h"

namespace sv {
class Scene;
}

namespace sv::content {

// Thread-safe preparation of the menu's art and sounds, a sprite or a sound a step (the
// loader's background work).
JobSteps StartScenePreparation();
// The art alone, a sprite a step: what the menu's first frame draws, which a window reads while
// it opens.
JobSteps StartSceneArt();
void BuildStartScene(Scene& scene);

}  // namespace sv::content
