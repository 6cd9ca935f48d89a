/*
 * Implements the social service as silent no-ops: every call returns at once, throws nothing and
 * drops its callback without running it.
 */
#include "social/vek_editor.h"

namespace sv {

void VekEditor::ShowRank(const std::string&, onSaveRank) {}
void VekEditor::SaveRank(const std::string&, int32_t, onSaveRank) {}
void VekEditor::SaveRank(const std::string&, float, onSaveRankFloat) {}
void VekEditor::Share(const std::string&, const std::string&) {}
void VekEditor::Challenge(const std::string&, onChallge, const std::string&, int32_t) {}
// Neither this nor VekLogin answers, so a caller that waits for either callback before going on
// would wait forever.
void VekEditor::VekInit(onStartGame) {}
void VekEditor::VekLogin(onLogin) {}
void VekEditor::VekStartGame() {}
void VekEditor::VekEquip() {}
void VekEditor::VekProp() {}
void VekEditor::VekCombat() {}
void VekEditor::VekBag() {}
void VekEditor::VekSetting() {}
void VekEditor::VekInfo() {}
void VekEditor::VekRocker(float, float, float) {}
void VekEditor::VekSkill(int32_t) {}
void VekEditor::VekBeforeLogin() {}
void VekEditor::VekPrivacy() {}

}  // namespace sv
