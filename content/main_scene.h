#pragma once
// The "Main" scene: camera, scrolling background, catch zone, game controller with its
// templates, the HUD and the in-game panels.

#include "platform/core/async.h"

namespace sv {
class Scene;
}

namespace sv::content {

// Thread-safe preparation of the scene's art and sounds, a sprite or a sound a step (the
// loader's background work).
JobSteps MainScenePreparation();
void BuildMainScene(Scene& scene);

}  // namespace sv::content
