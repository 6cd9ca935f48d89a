#pragma once
// VekCallBack: the receiver of the social SDK's answers, on the scene object "UtilCallback".
// The SDK calls its methods by name (the engine's SendMessage), most with one JSON text, which
// is read into its message record; the record's values go to the handler slot of that answer.
// The slots are public and may be empty: whoever wants an answer fills its slot before calling
// the social service. A text that cannot be read is logged once and reaches no slot.

#include <mutex>
#include <string>

#include "platform/core/behaviour.h"
#include "social/vek_callbacks.h"

namespace sv {

class VekCallBack final : public Behaviour {
  public:
    // The name of the receiver's object, as the SDK addresses it.
    static inline const std::string _callback = "UtilCallback";

    // The receiver, made on first request (see Handle).
    static VekCallBack& Instance();
    // Finds or makes the receiver under _lock: the known one, else the one on an active object
    // named "UtilCallback" (added there if that object has none), else a new object of that
    // name, kept across scene loads.
    static VekCallBack& Handle();

    onLogin login;
    onShowRank showRank;
    onSaveRank saveRank;
    onSaveRankFloat saveRankFloat;
    onChallge challge;
    onShare share;  // no answer calls it
    onStartGame startGame;
    onBeforeLogin beforeLogin;
    OnSetRolename setRolename;
    sv::OnAutoStartGame autoStartGame;  // qualified: the answer of that name is a method here

    VekCallBack();

    // The SDK's answers (their names are the SDK's).
    void OnLogin(const std::string& json);
    void OnStartGame(const std::string& json);
    void OnRankShow(const std::string& json);
    void OnSave(const std::string& json);
    void OnSaveFloat(const std::string& json);
    void SetRoleName(const std::string& json);
    void OnChanllengeShow();
    void OnBeforeLogin();
    void OnAutoStartGame();

  private:
    // Counts as empty once the receiver's object has been destroyed.
    static inline Ref<VekCallBack> _instance;
    static inline std::mutex _lock;
};

}  // namespace sv
