#include "platform/app/sdl_log.h"

#include <SDL.h>

#include <string>

namespace sv {

void SdlLogConsole(LogLevel level, std::string_view text) {
    const SDL_LogPriority priority = level == LogLevel::Error     ? SDL_LOG_PRIORITY_ERROR
                                     : level == LogLevel::Warning ? SDL_LOG_PRIORITY_WARN
                                                                  : SDL_LOG_PRIORITY_INFO;
    // "%s": the text is the game's own and may hold a '%'.
    SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, priority, "%s", std::string(text).c_str());
}

}  // namespace sv
