#include "screens/enter.h"

#include "ads/ad_manager.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace sv {
namespace {

constexpr int kPlatformGoogle = 0;
constexpr int kFrameRate = 60;

// The completion action: it refers to no object, so one serves every boot.
void OpenStart() {
    Time::setTargetFrameRate(kFrameRate);
    SceneManager::LoadScene("Start");
}

}  // namespace

void Enter::Awake() {
    AdManager::Instance().Init(kPlatformGoogle, false, OpenStart, OpenStart);
}

}  // namespace sv
