#pragma once
// MianProgressBar: the Main scene's loading bar; it loads "Start" when a game is left. It also
// sets the time scale to 1 on every frame it is shown, so the menu never begins frozen.

#include "screens/scene_load_bar.h"

namespace sv {

class MianProgressBar final : public SceneLoadBar {
  public:
    MianProgressBar();
};

}  // namespace sv
