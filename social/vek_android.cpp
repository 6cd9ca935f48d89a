/*
 * Stands in for a social service by throwing from its operations. Each one passes its own name to
 * NotImplemented before doing anything else, so arguments are ignored and callbacks are dropped
 * without being called.
 */
#include "social/vek_android.h"

#include <string>

#include "social/not_implemented_error.h"

namespace sv {
namespace {
// ShowRank, for example, yields "VekAndroid.ShowRank is not implemented". Since this never
// returns, code placed after a call to it would not run.
[[noreturn]] void NotImplemented(const char* operation) {
    throw NotImplementedError(std::string("VekAndroid.") + operation + " is not implemented");
}
}  // namespace

void VekAndroid::ShowRank(const std::string&, onSaveRank) {
    NotImplemented("ShowRank");
}
// Both SaveRank overloads report the same name, so the message does not tell which score type was
// passed.
void VekAndroid::SaveRank(const std::string&, int32_t, onSaveRank) {
    NotImplemented("SaveRank");
}
void VekAndroid::SaveRank(const std::string&, float, onSaveRankFloat) {
    NotImplemented("SaveRank");
}
void VekAndroid::Share(const std::string&, const std::string&) {
    NotImplemented("Share");
}
void VekAndroid::Challenge(const std::string&, onChallge, const std::string&, int32_t) {
    NotImplemented("Challenge");
}
void VekAndroid::VekInit(onStartGame) {
    NotImplemented("VekInit");
}
void VekAndroid::VekLogin(onLogin) {
    NotImplemented("VekLogin");
}
void VekAndroid::VekStartGame() {
    NotImplemented("VekStartGame");
}
void VekAndroid::VekEquip() {
    NotImplemented("VekEquip");
}
void VekAndroid::VekProp() {
    NotImplemented("VekProp");
}
void VekAndroid::VekCombat() {
    NotImplemented("VekCombat");
}
void VekAndroid::VekBag() {
    NotImplemented("VekBag");
}
void VekAndroid::VekSetting() {
    NotImplemented("VekSetting");
}
void VekAndroid::VekInfo() {
    NotImplemented("VekInfo");
}
void VekAndroid::VekRocker(float, float, float) {
    NotImplemented("VekRocker");
}
void VekAndroid::VekSkill(int32_t) {
    NotImplemented("VekSkill");
}
// The one operation that returns normally, so a caller may make it without catching
// NotImplementedError.
void VekAndroid::VekBeforeLogin() {}
void VekAndroid::VekPrivacy() {
    NotImplemented("VekPrivacy");
}

}  // namespace sv
