#pragma once
// DamageFeedback: every loss of the ship's hit points is seen and heard: the bar's frame
// flashes red, a short warning sounds and, unless the player has turned it off in the settings,
// the screen's edge glows red for a moment. It only watches the game controller's hit points,
// so no rule, timing or value of the game changes. The flash fades in real time, so the last
// loss still shows over the frozen game-over screen.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class DamageFeedback final : public Behaviour {
  public:
    Ref<Image> barFrame;  // the hit-point bar's frame, tinted while it flashes
    Ref<Image> edgeGlow;  // a red vignette over the whole view, shown while it flashes
    Ref<AudioSource> warning;
    float flashTime = 0.45f;  // seconds of unscaled time

    // The player's setting for the screen's glow (the bar and the sound always tell), kept
    // in the preferences under "damageFlash".
    static bool screenFlash();
    static void SetScreenFlash(bool on);

  private:
    void Start() override;
    void Update() override;
    void Show(float strength);

    float lastHP_ = 0;
    float left_ = 0;
    bool glow_ = false;  // this flash glows the screen's edge
};

}  // namespace sv
