#pragma once
// Mainmanager: the in-game button bar. Settings pauses the game; two rewarded adverts trade
// for double score ("r1") and the shield ("r2"). While an advert is fetched and shown the
// game stands still under the loading cover.

#include "ads/ad_types.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace sv {

class Mainmanager final : public Behaviour {
  public:
    Ref<Button> settingBtn;
    Ref<GameObject> doublePre;  // the double-score indicator, shown once the reward is granted

    void OnSettingButtonClick();
    // Bound to their buttons by the scene.
    void OnScoreButtonAdClick();
    void OnDunButtonClick();

    // How the two adverts' outcomes act on the game, one state at a time.
    void DoubleScoreAdState(AdState state);
    static void ShieldAdState(AdState state);

  private:
    void Start() override;
};

}  // namespace sv
