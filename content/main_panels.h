#pragma once
// The in-game panels of "Main" under the HUD's canvas: the button bar, the settings panel, the
// game-over panel, the exit confirmation, the loading bar and the loading cover. Wires them into
// the HUD controller's fields.

namespace sv {
class GameObject;
class MainUIController;
}  // namespace sv

namespace sv::content {

void BuildMainPanels(GameObject& canvas, MainUIController& hud);

}  // namespace sv::content
