#include "platform/app/frame.h"

#include "platform/core/async.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/tasks/task.h"

namespace sv {

void RunFrame(float unscaledDt) {
    Runtime& rt = Runtime::Get();
    AsyncWork::SettleForFrame();  // deterministic runs: background work finishes by now
    Time::BeginFrame(unscaledDt);
    if (FramePhases::readInput) FramePhases::readInput();
    if (FramePhases::stepPhysics) FramePhases::stepPhysics(Time::deltaTime());
    rt.StartNewBehaviours();
    rt.UpdateBehaviours();
    Tasks::ResumeDue();
    if (FramePhases::advanceTweens) FramePhases::advanceTweens(Time::deltaTime());
    rt.ApplyPendingDestroys();
    SceneManager::ApplyPendingSwitch();
    if (FramePhases::render) FramePhases::render();
}

}  // namespace sv
