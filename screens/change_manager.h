#pragma once
// ChangeManager: ship selection. Ship button N stores the selected ship index N − 1 (also in
// SelectedShip, which outlives this scene for the game controller to read) and loads "Main"
// through the Start scene's loading bar. While shown it asks for banner "b1" at the bottom.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"
#include "screens/progress_bar.h"

namespace sv {

class ChangeManager final : public Behaviour {
  public:
    // Published at construction: the latest ship-selection screen, even while its panel has
    // not been shown yet.
    ChangeManager();
    static inline Ref<ChangeManager> _instance;

    Ref<Button> player1Btn;
    Ref<Button> player2Btn;
    Ref<Button> player3Btn;
    Ref<Button> player4Btn;
    Ref<Button> player5Btn;
    int playerIndex = 0;
    Ref<Button> ReturnBtn;
    Ref<ProgressBar> pb;
    Ref<AudioSource> dissAudio;

    void OnPlayer1ButtonClick() { ChooseShip(1); }
    void OnPlayer2ButtonClick() { ChooseShip(2); }
    void OnPlayer3ButtonClick() { ChooseShip(3); }
    void OnPlayer4ButtonClick() { ChooseShip(4); }
    void OnPlayer5ButtonClick() { ChooseShip(5); }
    void OnReturnButtonClick();

  private:
    void OnEnable() override;
    void Start() override;
    void ChooseShip(int n);
};

}  // namespace sv
