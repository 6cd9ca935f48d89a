#pragma once
// The "Start" scene: the main menu with ship selection, settings, exit confirmation and the
// loading bar that leads to "Main", over a star field, with the menu music.

namespace sv {
class Scene;
}

namespace sv::content {

// Thread-safe preparation of the game's art and sounds (runs on the loader's worker thread).
void PrepareStartScene();
void BuildStartScene(Scene& scene);

}  // namespace sv::content
