#pragma once
// The boot scene, the first scene of every run that names none: the title over the star field
// while `Enter` starts the ad service, which then opens "Start".

#include "platform/core/async.h"

namespace sv {
class Scene;
}

namespace sv::content {

inline constexpr const char* kBootScene = "Boot";

JobSteps BootScenePreparation();
void BuildBootScene(Scene& scene);

}  // namespace sv::content
