#pragma once
// The log's console on SDL's log: logcat on Android (a phone discards stderr), stderr on a
// desktop, each line once with its level. RunApp installs it; tools and tests keep stderr.

#include <string_view>

#include "platform/core/log.h"

namespace sv {

void SdlLogConsole(LogLevel level, std::string_view text);

}  // namespace sv
