/*
 * Turns a click on a ship button into a stored ship index and the start of the game's scene load.
 * The five ship handlers all end in ChooseShip, which writes the index here and in SelectedShip
 * before it starts the loading bar. The return button goes back to the menu and leaves the index
 * as it was.
 */
#include "screens/change_manager.h"

#include "ads/ad_manager.h"
#include "game/selected_ship.h"
#include "screens/ui_manage.h"
#include "screens/wiring.h"

namespace sv {

ChangeManager::ChangeManager() {
    _instance = this;
    // A new screen starts from the first ship; the shared index follows it.
    SelectedShip::playerIndex = playerIndex;
}

void ChangeManager::OnEnable() {
    // The empty callback means that the banner's outcome is not followed here.
    AdManager::Instance().ShowAdBanner("b1", BannerPosition::Bottom, AdStateCallback{});
}

void ChangeManager::Start() {
    using screens::Handler;
    player1Btn->onClick.AddListener(Handler(*this, &ChangeManager::OnPlayer1ButtonClick));
    player2Btn->onClick.AddListener(Handler(*this, &ChangeManager::OnPlayer2ButtonClick));
    player3Btn->onClick.AddListener(Handler(*this, &ChangeManager::OnPlayer3ButtonClick));
    player4Btn->onClick.AddListener(Handler(*this, &ChangeManager::OnPlayer4ButtonClick));
    player5Btn->onClick.AddListener(Handler(*this, &ChangeManager::OnPlayer5ButtonClick));
    ReturnBtn->onClick.AddListener(Handler(*this, &ChangeManager::OnReturnButtonClick));
}

void ChangeManager::ChooseShip(int n) {
    playerIndex = n - 1;
    SelectedShip::playerIndex = playerIndex;
    // The panel comes first because the bar can start its load only while its object is active.
    // The 5 selects nothing.
    UIManage::_instance->ShowProgressBar();
    pb->ShowProgressBar(5);
    dissAudio->Play();
    AdManager::Instance().HideAdBanner();
}

void ChangeManager::OnReturnButtonClick() {
    UIManage::_instance->ShowStartmanager();
    dissAudio->Play();
}

}  // namespace sv
