/*
 * Fixes the bar's scene as "Main" and leaves the time scale alone.
 */
#include "screens/progress_bar.h"

namespace sv {

ProgressBar::ProgressBar() : SceneLoadBar("Main", false) {}

}  // namespace sv
