#include "screens/mainmanager.h"

#include "ads/ad_manager.h"
#include "game/game_count.h"
#include "game/game_manager.h"
#include "game/main_ui_controller.h"
#include "game/player_move.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "screens/toast.h"
#include "screens/wiring.h"

namespace sv {
namespace {

// The outcome that ends the wait: time runs again and the cover goes.
void Unfreeze() {
    Time::setTimeScale(1);
    MainUIController::_instance->HidePanelLoading();
}

// A tap that brings no advert says why, or the button would seem dead.
void SayNoAdvert(AdState state) {
    if (state == AdState::NoNetwork)
        Toast::Show("NO CONNECTION: TRY AGAIN ONLINE");
    else
        Toast::Show("NO ADVERT RIGHT NOW: TRY LATER");
}

}  // namespace

void Mainmanager::Start() {
    settingBtn->onClick.AddListener(screens::Handler(*this, &Mainmanager::OnSettingButtonClick));
}

void Mainmanager::OnSettingButtonClick() {
    MainUIController::_instance->ShowMainSettingManager(true);
    GameManager::_instance->isInItEnemy = false;
    Time::setTimeScale(0);
}

void Mainmanager::OnScoreButtonAdClick() {
    // An outcome that arrives after the game has been left finds its bar gone and does nothing.
    AdManager::Instance().ShowAdReward("r1", [self = Ref<Mainmanager>(this)](AdState state) {
        if (Mainmanager* bar = self.get()) bar->DoubleScoreAdState(state);
    });
}

void Mainmanager::OnDunButtonClick() {
    AdManager::Instance().ShowAdReward("r2", &Mainmanager::ShieldAdState);
}

// NoNetwork arrives right after AdEnter when the device is offline, and nothing follows it:
// it ends the wait like a failed advert, or the game would stay frozen under the cover.
void Mainmanager::DoubleScoreAdState(AdState state) {
    switch (state) {
        case AdState::AdEnter:
            Log::Info("刚进入");
            Time::setTimeScale(0);
            MainUIController::_instance->ShowPanelLoading();
            break;
        case AdState::AdSucceed:
            doublePre->SetActive(true);
            MainUIController::_instance->isDoubleScore = true;
            MainUIController::_instance->HidePanelLoading();
            Log::Info("激励succeed");
            [[fallthrough]];
        case AdState::AdExit:
            Time::setTimeScale(1);
            Log::Info("激励关闭，成功或失败都会执行");
            MainUIController::_instance->HidePanelLoading();
            break;
        case AdState::AdDefeated:
            Log::Info("激励失败");
            Unfreeze();
            SayNoAdvert(state);
            break;
        case AdState::NoNetwork:
            Unfreeze();
            SayNoAdvert(state);
            break;
        default:
            break;
    }
}

void Mainmanager::ShieldAdState(AdState state) {
    if (!MainUIController::_instance) return;  // the game has been left
    switch (state) {
        case AdState::AdEnter:
            Time::setTimeScale(0);
            MainUIController::_instance->ShowPanelLoading();
            break;
        case AdState::AdSucceed: {
            // The reward is the ship's; a ship already gone gets none, but the game still
            // leaves the wait.
            GameObject* ship = GameObject::FindWithTag(GameCount::player);
            if (PlayerMove* move = ship ? ship->GetComponent<PlayerMove>() : nullptr)
                move->IsOpenPre(true);
            else
                Log::Warning("screens: shield reward with no ship to shield");
            Unfreeze();
            break;
        }
        case AdState::AdExit:
            Unfreeze();
            break;
        case AdState::AdDefeated:
        case AdState::NoNetwork:
            Unfreeze();
            SayNoAdvert(state);
            break;
        default:
            break;
    }
}

}  // namespace sv
