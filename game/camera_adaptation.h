#pragma once
// CameraAdaptation: when the scene starts, lets the canvas scale by height on screens wider
// than the reference resolution and by width otherwise; and again, by the same rule, whenever
// the screen changes size (a resize, fullscreen, a turned phone).

#include "platform/core/behaviour.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace sv {

class CameraAdaptation final : public Behaviour {
  public:
    float scaleSize = 0;  // camera half-height over half the reference height; no rule reads it
    float width = 0;
    float height = 0;
    Ref<Camera> cameras;
    Ref<CanvasScaler> cs;

    void CameraCast();

  private:
    void Awake() override;
    void Update() override;
    unsigned long fittedTo_ = 0;  // Screen::sizeChanges() when CameraCast last ran
};

}  // namespace sv
