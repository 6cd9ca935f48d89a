#include "platform/app/window_loop.h"

namespace sv {

std::unique_ptr<WindowLoop> WindowLoop::Create() { return nullptr; }

}  // namespace sv
