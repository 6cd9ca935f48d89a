/*
 * Show fills the label, activates the box and loads a countdown that Update runs down each frame
 * until it hides the box.
 */
#include "screens/toast.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sv {

void Toast::Awake() {
    _instance = this;
    if (box) box->SetActive(false);
}

void Toast::Show(const std::string& text) {
    Toast* toast = _instance.get();
    if (!toast || !toast->box || !toast->label) {
        Log::Info("screens: " + text);
        return;
    }
    toast->label->setText(text);
    toast->box->SetActive(true);
    // Reloaded in full for each message, so one arriving with 0.5 s left gets all of showFor.
    toast->left_ = toast->showFor;
}

bool Toast::shown() const {
    return box && box->activeSelf();
}

void Toast::Update() {
    if (!shown()) return;
    left_ -= Time::unscaledDeltaTime();
    if (left_ <= 0) box->SetActive(false);
}

}  // namespace sv
