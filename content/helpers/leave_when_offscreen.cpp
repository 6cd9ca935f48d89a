/*
 * Each frame, compares the object's position with the view's half extents plus a margin, measured
 * from the world origin.
 */
#include "content/helpers/leave_when_offscreen.h"

#include <cmath>

#include "content/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace sv::content {

void LeaveWhenOffscreen::Update() {
    Vec3 p = transform().position();
    if (std::fabs(p.x) > tuning::kViewHalfWidth + tuning::kCullMargin ||
        std::fabs(p.y) > tuning::kViewHalfHeight + tuning::kCullMargin)
        Destroy(gameObject());
}

}  // namespace sv::content
