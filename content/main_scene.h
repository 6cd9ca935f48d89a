#pragma once
// The "Main" scene: camera, scrolling background, catch zone, game controller with its
// templates, the HUD and the in-game panels.

namespace sv {
class Scene;
}

namespace sv::content {

// Thread-safe preparation of the scene's art and sounds (runs on the loader's worker thread).
void PrepareMainScene();
void BuildMainScene(Scene& scene);

}  // namespace sv::content
