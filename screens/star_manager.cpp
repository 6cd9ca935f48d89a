/*
 * Runs the main menu's buttons. Start, end and settings switch panels through UIManage, while
 * share, challenge and rank go through CallSocial, which turns an exception into a log warning.
 * Start fetches the three buttons before it wires them.
 */
#include "screens/star_manager.h"

#include <exception>
#include <functional>
#include <string>

#include "ads/ad_manager.h"
#include "platform/core/log.h"
#include "screens/ui_manage.h"
#include "screens/wiring.h"
#include "social/vek_facade.h"

namespace sv {
namespace {

// The social service may refuse any call (the placeholders do); the menu stays as it was.
void CallSocial(const char* what, const std::function<void()>& call) {
    // Only exceptions derived from std::exception stop here; others pass on to the caller. The log
    // names the call, as in "social: Share failed: " followed by the reason.
    try {
        call();
    } catch (const std::exception& e) {
        Log::Warning(std::string("social: ") + what + " failed: " + e.what());
    }
}

}  // namespace

void StarManager::OnEnable() {
    AdManager::Instance().ShowAdBanner("b1", BannerPosition::Top, AdStateCallback{});
}

void StarManager::Start() {
    startBtn = screens::ChildButton(gameObject(), "StartBtn");
    endBtn = screens::ChildButton(gameObject(), "EndBtn");
    // Looked up as an active object rather than as a child of this panel, so it must be active
    // when Start runs.
    settingBtn = screens::ActiveButton("SettingBtn");
    startBtn->onClick.AddListener(screens::Handler(*this, &StarManager::OnStartButtonOnClick));
    endBtn->onClick.AddListener(screens::Handler(*this, &StarManager::OnEndButtonOnClick));
    settingBtn->onClick.AddListener(screens::Handler(*this, &StarManager::OnSettingButtonONClick));
}

void StarManager::OnStartButtonOnClick() {
    // Hide first, then switch: ship selection asks for the same banner "b1" at the bottom when it
    // is enabled, and a later hide could take that one down.
    AdManager::Instance().HideAdBanner();
    UIManage::_instance->ShowChangeManager();
}

void StarManager::OnEndButtonOnClick() {
    UIManage::_instance->ShowOutManager();
}

void StarManager::OnSettingButtonONClick() {
    UIManage::_instance->ShowSettingManager();
}

void StarManager::OnShareButtonClick() {
    CallSocial("Share", [] { VekFacade::Instance().Share("快来挑战我们的游戏吧~", ""); });
}

void StarManager::OnChanglleButtonClik() {
    CallSocial("Challenge", [] {
        VekFacade::Instance().Challenge("快来挑战我们的游戏吧", onChallge{}, "rank_qmar", 0);
    });
}

void StarManager::OnRankButtonClick() {
    CallSocial("ShowRank", [] { VekFacade::Instance().ShowRank("rank_qmar", onSaveRank{}); });
}

}  // namespace sv
