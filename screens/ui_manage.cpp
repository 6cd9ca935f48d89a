/*
 * Switches the scene's panels by writing the active flags of all overlays on each switch, so the
 * result does not depend on which one was up before. The start panel is only ever activated here,
 * never hidden. Each switch ends with dissAudio, and the last three methods control bgMisic
 * separately from the panels.
 */
#include "screens/ui_manage.h"

#include "platform/core/game_object.h"

namespace sv {

void UIManage::Awake() {
    _instance = this;
}

// Sets the same panels as ShowStartmanager but leaves out dissAudio, so entering the scene does
// not sound like a button press.
void UIManage::Start() {
    startManager->SetActive(true);
    outManager->SetActive(false);
    changeManager->SetActive(false);
    settingManager->SetActive(false);
    ProgressBar->SetActive(false);
    HideRankManager();
}

void UIManage::ShowStartmanager() {
    startManager->SetActive(true);
    outManager->SetActive(false);
    changeManager->SetActive(false);
    settingManager->SetActive(false);
    ProgressBar->SetActive(false);
    HideRankManager();
    dissAudio->Play();
}

void UIManage::ShowChangeManager() {
    outManager->SetActive(false);
    changeManager->SetActive(true);
    settingManager->SetActive(false);
    ProgressBar->SetActive(false);
    HideRankManager();
    dissAudio->Play();
}

void UIManage::ShowOutManager() {
    outManager->SetActive(true);
    changeManager->SetActive(false);
    settingManager->SetActive(false);
    ProgressBar->SetActive(false);
    HideRankManager();
    dissAudio->Play();
}

void UIManage::ShowSettingManager() {
    outManager->SetActive(false);
    changeManager->SetActive(false);
    settingManager->SetActive(true);
    ProgressBar->SetActive(false);
    HideRankManager();
    dissAudio->Play();
}

void UIManage::ShowProgressBar() {
    outManager->SetActive(false);
    changeManager->SetActive(false);
    settingManager->SetActive(false);
    ProgressBar->SetActive(true);
    HideRankManager();
    dissAudio->Play();
}

// Without a rank panel it returns before touching anything: the overlay that is up stays up and
// dissAudio is not played.
void UIManage::ShowRankManager() {
    if (!rankManager) return;
    outManager->SetActive(false);
    changeManager->SetActive(false);
    settingManager->SetActive(false);
    ProgressBar->SetActive(false);
    rankManager->SetActive(true);
    dissAudio->Play();
}

// Only rankManager may be empty; the other panels are used untested and must be assigned before
// Start runs.
void UIManage::HideRankManager() {
    if (rankManager) rankManager->SetActive(false);
}

void UIManage::PlayerMusic() {
    // Play restarts a source; the menu music only starts over when it had been stopped.
    if (!bgMisic->isPlaying()) bgMisic->Play();
}

void UIManage::StopMusic() {
    bgMisic->Stop();
}

void UIManage::MinMaxMusic(float num) {
    bgMisic->setVolume(num);
}

}  // namespace sv
