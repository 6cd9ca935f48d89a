#pragma once
// VekPlaceholder: a social service with no native bridge behind it. Every operation raises
// NotImplementedError naming the implementation and the operation ("VekAndroid.SaveRank is not
// implemented"), except VekBeforeLogin, which does nothing. VekAndroid and VekDefault are this.

#include <string>

#include "social/vek_interface.h"

namespace sv {

class VekPlaceholder : public VekInterface {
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

  protected:
    explicit VekPlaceholder(const char* implementation) : implementation_(implementation) {}

  private:
    [[noreturn]] void NotImplemented(const char* operation) const;
    const char* implementation_;
};

}  // namespace sv
