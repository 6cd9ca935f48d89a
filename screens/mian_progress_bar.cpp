/*
 * Fixes the bar's scene as "Start" and turns the per-frame time scale reset on.
 */
#include "screens/mian_progress_bar.h"

namespace sv {

MianProgressBar::MianProgressBar() : SceneLoadBar("Start", true) {}

}  // namespace sv
