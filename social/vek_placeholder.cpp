/*
 * Turns calls on a service with no bridge into an exception. Each operation but one hands its own
 * name to a single helper, which throws, so control does not return to the caller and a callback
 * passed in is dropped uncalled.
 */
#include "social/vek_placeholder.h"

#include "social/not_implemented_error.h"

namespace sv {

void VekPlaceholder::NotImplemented(const char* operation) const {
    // The left operand becomes a std::string first, since two char pointers cannot be added. The
    // name is kept as a bare pointer, so its text must outlive the object.
    throw NotImplementedError(std::string(implementation_) + "." + operation +
                              " is not implemented");
}

// The arguments are not looked at: there is nothing behind the call to hand them to.
void VekPlaceholder::ShowRank(const std::string&, onSaveRank) {
    NotImplemented("ShowRank");
}
void VekPlaceholder::SaveRank(const std::string&, int32_t, onSaveRank) {
    NotImplemented("SaveRank");
}
void VekPlaceholder::SaveRank(const std::string&, float, onSaveRankFloat) {
    // Both overloads report the same name, so the message does not tell a float score from an
    // integer one.
    NotImplemented("SaveRank");
}
void VekPlaceholder::Share(const std::string&, const std::string&) {
    NotImplemented("Share");
}
void VekPlaceholder::Challenge(const std::string&, onChallge, const std::string&, int32_t) {
    NotImplemented("Challenge");
}
void VekPlaceholder::VekInit(onStartGame) {
    NotImplemented("VekInit");
}
void VekPlaceholder::VekLogin(onLogin) {
    NotImplemented("VekLogin");
}
void VekPlaceholder::VekStartGame() {
    NotImplemented("VekStartGame");
}
void VekPlaceholder::VekEquip() {
    NotImplemented("VekEquip");
}
void VekPlaceholder::VekProp() {
    NotImplemented("VekProp");
}
void VekPlaceholder::VekCombat() {
    NotImplemented("VekCombat");
}
void VekPlaceholder::VekBag() {
    NotImplemented("VekBag");
}
void VekPlaceholder::VekSetting() {
    NotImplemented("VekSetting");
}
void VekPlaceholder::VekInfo() {
    NotImplemented("VekInfo");
}
void VekPlaceholder::VekRocker(float, float, float) {
    NotImplemented("VekRocker");
}
void VekPlaceholder::VekSkill(int32_t) {
    NotImplemented("VekSkill");
}
// Returns normally, so it can be called without handling NotImplementedError.
void VekPlaceholder::VekBeforeLogin() {}
void VekPlaceholder::VekPrivacy() {
    NotImplemented("VekPrivacy");
}

}  // namespace sv
