#pragma once
// The ship the player chose, as an index into GameManager::arrPlayer (0–4). The start menu's
// ship selection writes it (and --ship N sets N − 1); it outlives the scene that wrote it.

namespace sv {

struct SelectedShip {
    static inline int playerIndex = 0;
};

}  // namespace sv
