#pragma once
// MainUIController: the HUD of "Main" (hit-point bar, score, best score) and the switch of its
// in-game panels, with the background music and the panels' click sound.

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class MainUIController final : public Behaviour {
  public:
    static inline Ref<MainUIController> _instance;

    Ref<Image> playerImageHP;
    Ref<Text> hpText;
    Ref<GameObject> mainGameoverManager;
    Ref<GameObject> mainOutManager;
    Ref<GameObject> mianManager;
    Ref<GameObject> mainSettingManager;
    Ref<GameObject> mainProgressBar;
    Ref<GameObject> panelLoding;
    Ref<Text> myScoreText;
    int myScore = 0;
    Ref<Text> scoreText;
    Ref<Text> MaxScoreText;
    int bestScore = 0;
    Ref<AudioSource> bgMisic;
    Ref<AudioSource> dissAudio;
    bool isDoubleScore = false;

    void lessenPlayerHP(float lessonHPImageIndex);
    void AddMyScore(int index);
    void ShowScore();
    void ShowMaxScore();

    void ShowMainGameOverManager(bool isOn);
    void ShowMainOutManager(bool isOn);
    void ShowMainSettingManager(bool isOn);
    void ShowMainManager(bool isOn);
    void ShowMainProgressBar();
    void ShowPanelLoading();
    void HidePanelLoading();
    void StopMusic();
    void PlayerMusic();
    void MinMaxMusic(float num);

  private:
    void Awake() override;
    void Start() override;
    void Click();
};

}  // namespace sv
