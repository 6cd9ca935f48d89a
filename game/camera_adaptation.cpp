/*
 * Picks which side of the reference resolution the canvas follows, once at scene start and again
 * after each change of screen size. Awake stores the reference size that CameraCast divides by, so
 * it has to run first.
 */
#include "game/camera_adaptation.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace sv {

void CameraAdaptation::Awake() {
    CanvasScaler* scaler = FindObjectOfType<CanvasScaler>();
    Camera* camera = Camera::main();
    if (!scaler || !camera) {
        Log::Error("CameraAdaptation: the scene has no canvas scaler or no main camera");
        return;
    }
    cs = scaler;
    cameras = camera;
    width = cs->referenceResolution.x;
    height = cs->referenceResolution.y;
    scaleSize = cameras->orthographicSize / (height / 100 * 0.5f);
    CameraCast();
}

void CameraAdaptation::Update() {
    // An empty cs means Awake gave up, so the fit is skipped.
    if (cs && Screen::sizeChanges() != fittedTo_) CameraCast();
}

void CameraAdaptation::CameraCast() {
    fittedTo_ = Screen::sizeChanges();
    float screen = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    float reference = width / height;
    // With a 1080x1920 reference (0.56), a 1920x1080 screen (1.78) gives 1, matching height.
    cs->matchWidthOrHeight = screen > reference ? 1.0f : 0.0f;
}

}  // namespace sv
