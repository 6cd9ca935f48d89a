/*
 * Runs the settings button's handler when focus is lost during play.
 */
#include "screens/pause_on_focus_loss.h"

#include "game/main_ui_controller.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "screens/main_back.h"
#include "screens/mainmanager.h"

namespace sv {

void PauseOnFocusLoss::Update() {
    if (!Input::GetFocusLost() || !MainUIController::_instance) return;
    // Current dereferences the controller, so the null test above has to stay ahead of this call.
    if (MainBack::Current() != MainBack::Screen::Playing) return;
    if (auto* bar = MainUIController::_instance->mianManager->GetComponent<Mainmanager>())
        bar->OnSettingButtonClick();
}

}  // namespace sv
