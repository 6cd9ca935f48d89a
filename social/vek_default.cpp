/*
 * Refuses social operations by exception: the methods hand their names to one local helper, which
 * throws. Callers get the failure at the call itself and no callback is run, so a handler passed
 * in cannot be used to detect it.
 */
#include "social/vek_default.h"

#include <string>

#include "social/not_implemented_error.h"

namespace sv {
namespace {
// The prefix tells which implementation threw, as in "VekDefault.Share is not implemented". The
// unnamed namespace keeps this helper apart from others of the same name.
[[noreturn]] void NotImplemented(const char* operation) {
    throw NotImplementedError(std::string("VekDefault.") + operation + " is not implemented");
}
}  // namespace

void VekDefault::ShowRank(const std::string&, onSaveRank) {
    NotImplemented("ShowRank");
}
void VekDefault::SaveRank(const std::string&, int32_t, onSaveRank) {
    NotImplemented("SaveRank");
}
void VekDefault::SaveRank(const std::string&, float, onSaveRankFloat) {
    NotImplemented("SaveRank");
}
void VekDefault::Share(const std::string&, const std::string&) {
    NotImplemented("Share");
}
void VekDefault::Challenge(const std::string&, onChallge, const std::string&, int32_t) {
    NotImplemented("Challenge");
}
// The callback is left unnamed and destroyed uncalled; onStartGame gets no language from here.
void VekDefault::VekInit(onStartGame) {
    NotImplemented("VekInit");
}
void VekDefault::VekLogin(onLogin) {
    NotImplemented("VekLogin");
}
void VekDefault::VekStartGame() {
    NotImplemented("VekStartGame");
}
void VekDefault::VekEquip() {
    NotImplemented("VekEquip");
}
void VekDefault::VekProp() {
    NotImplemented("VekProp");
}
void VekDefault::VekCombat() {
    NotImplemented("VekCombat");
}
void VekDefault::VekBag() {
    NotImplemented("VekBag");
}
void VekDefault::VekSetting() {
    NotImplemented("VekSetting");
}
void VekDefault::VekInfo() {
    NotImplemented("VekInfo");
}
void VekDefault::VekRocker(float, float, float) {
    NotImplemented("VekRocker");
}
void VekDefault::VekSkill(int32_t) {
    NotImplemented("VekSkill");
}
// Does nothing and does not throw, unlike its neighbours.
void VekDefault::VekBeforeLogin() {}
void VekDefault::VekPrivacy() {
    NotImplemented("VekPrivacy");
}

}  // namespace sv
