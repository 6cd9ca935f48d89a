#pragma once
// ProgressBar: the Start scene's loading bar; it loads "Main" once a ship has been chosen.

#include "screens/scene_load_bar.h"

namespace sv {

class ProgressBar final : public SceneLoadBar {
  public:
    ProgressBar();
};

}  // namespace sv
