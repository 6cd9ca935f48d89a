#pragma once
// Toast: a short message over everything a scene shows (an advert that cannot be had, a text
// put on the clipboard), gone after a few seconds of real time, so it also fades over a frozen
// game. One per scene; a new message replaces the one shown.

#include <string>

#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class Toast final : public Behaviour {
  public:
    static inline Ref<Toast> _instance;

    Ref<GameObject> box;  // the plate and its label, shown while a message is up
    Ref<Text> label;
    float showFor = 2.5f;  // seconds of unscaled time

    // Shows `text` on the scene's toast; a scene without one logs it instead.
    static void Show(const std::string& text);
    bool shown() const;

  private:
    void Awake() override;
    void Update() override;
    float left_ = 0;
};

}  // namespace sv
