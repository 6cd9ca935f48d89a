#pragma once
// The social service's callback types: parameters of VekInterface and the handler slots of the
// callback receiver. Each may be empty (no handler).

#include <functional>
#include <string>

namespace sv {

struct LoginVo;  // the login message record, defined with the receiver's records

using onChallge = std::function<void()>;
using onShare = std::function<void()>;
using onLogin = std::function<void(const LoginVo& vo)>;
using onShowRank = std::function<void(const std::string& rankName)>;
using onSaveRank = std::function<void(const std::string& rangkName, const std::string& score)>;
using onSaveRankFloat = std::function<void(const std::string& rankName, const std::string& score)>;
using onStartGame = std::function<void(const std::string& language)>;
using onBeforeLogin = std::function<void()>;
using OnSetRolename = std::function<void(const std::string& name)>;
using OnAutoStartGame = std::function<void()>;

}  // namespace sv
