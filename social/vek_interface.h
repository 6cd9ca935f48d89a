/*
 * Lets callers use one set of operations whichever implementation VekFacade hands out. Results
 * come back through callbacks, not return values, and an implementation may ignore them.
 */
#pragma once
// VekInterface: the game's view of the publisher's social SDK (rank board, score submission,
// share, challenge and further platform operations).

#include <cstdint>
#include <string>

#include "social/vek_callbacks.h"

namespace sv {

class VekInterface {
  public:
    virtual ~VekInterface() = default;
    virtual void ShowRank(const std::string& name, onSaveRank callback) = 0;
    // onSaveRank and onSaveRankFloat are the same std::function type, so the score's type alone
    // picks the overload. A double is ambiguous and does not compile: write 5.0f, not 5.0.
    virtual void SaveRank(const std::string& name, int32_t score, onSaveRank callback) = 0;
    virtual void SaveRank(const std::string& name, float score, onSaveRankFloat callback) = 0;
    virtual void Share(const std::string& str, const std::string& filePath) = 0;
    virtual void Challenge(const std::string& message, onChallge callback,
                           const std::string& rankName, int32_t Score) = 0;
    virtual void VekInit(onStartGame callback) = 0;
    virtual void VekLogin(onLogin callback) = 0;
    virtual void VekStartGame() = 0;
    virtual void VekEquip() = 0;
    virtual void VekProp() = 0;
    virtual void VekCombat() = 0;
    virtual void VekBag() = 0;
    virtual void VekSetting() = 0;
    virtual void VekInfo() = 0;
    virtual void VekRocker(float x, float y, float z) = 0;
    virtual void VekSkill(int32_t id) = 0;
    virtual void VekBeforeLogin() = 0;
    virtual void VekPrivacy() = 0;
};

}  // namespace sv
