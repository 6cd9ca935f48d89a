#pragma once
// UIManage: the Start scene's panel switch. The main menu stays shown beneath the five
// overlays (exit confirmation, ship selection, settings, rank board, loading bar), shown one at
// a time.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"

namespace sv {

class UIManage final : public Behaviour {
  public:
    static inline Ref<UIManage> _instance;

    Ref<GameObject> startManager;
    Ref<GameObject> outManager;
    Ref<GameObject> changeManager;
    Ref<GameObject> settingManager;
    Ref<GameObject> ProgressBar;
    Ref<GameObject> rankManager;  // none where the social service shows its own board
    Ref<AudioSource> dissAudio;
    Ref<AudioSource> bgMisic;

    void ShowStartmanager();
    void ShowChangeManager();
    void ShowOutManager();
    void ShowSettingManager();
    void ShowProgressBar();
    void ShowRankManager();
    void PlayerMusic();
    void StopMusic();
    void MinMaxMusic(float num);

  private:
    void HideRankManager();
    void Awake() override;
    void Start() override;
};

}  // namespace sv
