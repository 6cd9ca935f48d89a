#include "content/boot_scene.h"

#include "content/art/art.h"
#include "content/tuning.h"
#include "content/ui_kit.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "screens/enter.h"

namespace sv::content {
namespace {

using namespace ui;

const Color32 kTitleTop{255, 250, 215, 255};
const Color32 kTitleBottom{80, 200, 255, 255};

}  // namespace

JobSteps BootScenePreparation() {
    // Only what the title screen shows; "Start" prepares the rest when it opens.
    return std::vector<std::function<void()>>{[] { art::Background(0); }, [] { art::Logo(); }};
}

void BuildBootScene(Scene& scene) {
    GameObject& cam = scene.Create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.AddComponent<Camera>().orthographicSize = tuning::kViewHalfHeight;
    // At the height "Main" stretches it to, as the menu shows it: the three scenes share one copy.
    GameObject& stars = scene.Create("StarField");
    stars.transform().setLocalScale({1, tuning::kBgSpriteStretch, 1});
    stars.AddComponent<SpriteRenderer>(art::Background(0)).sortingOrder = -100;

    GameObject& canvas = MakeCanvas(scene, "Canvas");
    GradientLabel(canvas, "Title", "SKY VOLLEY", 92, Anchor::Center, {0, 330}, {700, 120},
                  kTitleTop, kTitleBottom);
    Node(canvas, "Logo", Anchor::Center, {0, 60}, {300, 300})
        .AddComponent<Image>(art::Logo())
        .raycastTarget = false;
    Label(canvas, "Starting", "Starting…", 34, Anchor::Center, {0, -200}, {500, 60}, kAccent);

    scene.Create("Enter").AddComponent<Enter>();
}

}  // namespace sv::content
