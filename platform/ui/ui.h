#pragma once
// The retained UI toolkit: canvases, rect transforms and widgets. Widgets are components on
// objects under a Canvas; the canvas scaler maps the reference resolution to the screen.
// Pointer events go to the topmost active widget; scripts drive the same events.
// This header gathers the whole toolkit.

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color_utility.h"
#include "platform/ui/event.h"
#include "platform/ui/image.h"
#include "platform/ui/mesh.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"
