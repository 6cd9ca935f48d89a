#pragma once
// UIManage: the Start scene's panel switch. The main menu stays shown beneath the four
// overlays (exit confirmation, ship selection, settings, loading bar), shown one at a time.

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
    Ref<AudioSource> dissAudio;
    Ref<AudioSource> bgMisic;

    void ShowStartmanager();
    void ShowChangeManager();
    void ShowOutManager();
    void ShowSettingManager();
    void ShowProgressBar();
    void PlayerMusic();
    void StopMusic();
    void MinMaxMusic(float num);

  private:
    void Awake() override;
    void Start() override;
};

}  // namespace sv
