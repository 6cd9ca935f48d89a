#pragma once
// Where a step of the keyboard's or a pad's focus lands among a panel's widgets, from their
// rects alone (any one space, y up): the nearest widget in the step's direction, as a player
// reading the screen expects, and Tab's cycle through them in layout order.

#include <span>

#include "platform/ui/rect_transform.h"

namespace sv::ui_nav {

enum class Direction { Up, Down, Left, Right };

// The index in `rects` of the widget a step from rects[from] in `dir` reaches: among those
// whose centre lies beyond rects[from]'s centre that way (and, unless their extents across the
// step overlap, no further aside than ahead), the one with the least of: the gap
// from edge to edge along the step, twice the gap across it (none where their extents
// overlap), and half the offset of their centres across it; ties go to the earlier one. -1
// when none lies that way (a step off the edge stays put).
int Neighbour(std::span<const UIRect> rects, int from, Direction dir);

// Tab's step through `count` widgets in layout order, wrapping: forward (+1) or back (-1). From
// -1 (nothing focused) forward is the first, back the last.
int Cycle(int count, int from, int step);

}  // namespace sv::ui_nav
