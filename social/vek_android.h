#pragma once
// VekAndroid: the Android placeholder. Until the native bridge exists every operation raises
// NotImplementedError, except VekBeforeLogin, which does nothing.

#include "social/vek_interface.h"

namespace sv {

class VekAndroid final : public VekInterface {
  public:
    void ShowRank(const std::string& name, onSaveRank callback) override;
    void SaveRank(const std::string& name, int32_t score, onSaveRank callback) override;
    void SaveRank(const std::string& name, float score, onSaveRankFloat callback) override;
    void Share(const std::string& str, const std::string& filePath) override;
    void Challenge(const std::string& message, onChallge callback, const std::string& rankName,
                   int32_t Score) override;
    void VekInit(onStartGame callback) override;
    void VekLogin(onLogin callback) override;
    void VekStartGame() override;
    void VekEquip() override;
    void VekProp() override;
    void VekCombat() override;
    void VekBag() override;
    void VekSetting() override;
    void VekInfo() override;
    void VekRocker(float x, float y, float z) override;
    void VekSkill(int32_t id) override;
    void VekBeforeLogin() override;
    void VekPrivacy() override;
};

}  // namespace sv
