/*
 * Turns the calls this unit does not support into exceptions whose text names the operation.
 */
#include "ads/google_app_open.h"

#include <string>

#include "ads/ad_not_implemented_error.h"

namespace sv {

namespace {
// The noreturn mark lets IsPlaying, which must return a bool, end with this call.
[[noreturn]] void NotImplemented(const char* operation) {
    throw AdNotImplementedError(std::string("GoogleAppOpen.") + operation + " is not implemented");
}
}  // namespace

void GoogleAppOpen::Show(AdStateCallback) {
    NotImplemented("Show");
}

bool GoogleAppOpen::IsPlaying() {
    NotImplemented("IsPlaying");
}

void GoogleAppOpen::SetAdPosition(BannerPosition) {
    NotImplemented("SetAdPosition");
}

}  // namespace sv
