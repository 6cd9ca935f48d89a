#pragma once
// CameraAdaptation: once, when the scene starts, lets the canvas scale by height on screens
// wider than the reference resolution and by width otherwise.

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
};

}  // namespace sv
