#include "social/vek_call_back.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "social/vek_messages.h"

namespace sv {

namespace {

// Reads `json` into `out`; false, with one log line naming the answer, when it cannot.
template <class Vo>
bool Read(const char* method, const std::string& json, Vo& out) {
    try {
        out = FromJson<Vo>(json);
        return true;
    } catch (const JsonError& e) {
        Log::Error(VekCallBack::_callback + "." + method + ": cannot read the answer: " + e.what());
        return false;
    }
}

}  // namespace

// The first test is made without the lock; Handle() makes it again under it. Scene objects are
// made on the main thread only, which is where the SDK's answers arrive.
VekCallBack& VekCallBack::Instance() {
    if (!_instance) return Handle();
    return *_instance;
}

VekCallBack& VekCallBack::Handle() {
    std::lock_guard hold(_lock);
    if (_instance) return *_instance;
    if (GameObject* named = GameObject::Find(_callback)) {
        VekCallBack* found = named->GetComponent<VekCallBack>();
        _instance = found ? found : &named->AddComponent<VekCallBack>();
    } else {
        GameObject& object = GameObject::Create(_callback);
        DontDestroyOnLoad(object);
        _instance = &object.AddComponent<VekCallBack>();
    }
    return *_instance;
}

VekCallBack::VekCallBack() {
    AddMessage("OnLogin", [this](const std::string& t) { OnLogin(t); });
    AddMessage("OnStartGame", [this](const std::string& t) { OnStartGame(t); });
    AddMessage("OnRankShow", [this](const std::string& t) { OnRankShow(t); });
    AddMessage("OnSave", [this](const std::string& t) { OnSave(t); });
    AddMessage("OnSaveFloat", [this](const std::string& t) { OnSaveFloat(t); });
    AddMessage("SetRoleName", [this](const std::string& t) { SetRoleName(t); });
    AddMessage("OnChanllengeShow", [this](const std::string&) { OnChanllengeShow(); });
    AddMessage("OnBeforeLogin", [this](const std::string&) { OnBeforeLogin(); });
    AddMessage("OnAutoStartGame", [this](const std::string&) { OnAutoStartGame(); });
}

// The login answer is read even when nobody waits for it.
void VekCallBack::OnLogin(const std::string& json) {
    LoginVo vo;
    if (!Read("OnLogin", json, vo)) return;
    if (login) login(vo);
}

// These four are not read when their slot is empty.
void VekCallBack::OnStartGame(const std::string& json) {
    if (!startGame) return;
    StartGameVo vo;
    if (Read("OnStartGame", json, vo)) startGame(vo.language);  // num is not passed on
}

void VekCallBack::OnRankShow(const std::string& json) {
    if (!showRank) return;
    RankShowVo vo;
    if (Read("OnRankShow", json, vo)) showRank(vo.name);
}

void VekCallBack::OnSave(const std::string& json) {
    if (!saveRank) return;
    SaveScoreVo vo;
    if (Read("OnSave", json, vo)) saveRank(vo.status, vo.info);
}

void VekCallBack::OnSaveFloat(const std::string& json) {
    if (!saveRankFloat) return;
    SaveScoreFloatVo vo;
    if (Read("OnSaveFloat", json, vo)) saveRankFloat(vo.status, vo.info);
}

// The role name is logged and read whether or not a slot waits for it.
void VekCallBack::SetRoleName(const std::string& json) {
    Log::Info("json：" + json);
    HeroNameVo vo;
    if (!Read("SetRoleName", json, vo)) return;
    if (setRolename) setRolename(vo.name);
}

void VekCallBack::OnChanllengeShow() {
    if (challge) challge();
}

void VekCallBack::OnBeforeLogin() {
    if (beforeLogin) beforeLogin();
}

void VekCallBack::OnAutoStartGame() {
    if (autoStartGame) autoStartGame();
}

}  // namespace sv
