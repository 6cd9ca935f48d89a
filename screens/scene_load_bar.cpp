#include "screens/scene_load_bar.h"

#include <cstdio>
#include <utility>

#include "platform/core/time.h"

namespace sv {

SceneLoadBar::SceneLoadBar(std::string sceneToLoad, bool resetTimeScaleEveryFrame)
    : sceneToLoad_(std::move(sceneToLoad)), resetTimeScaleEveryFrame_(resetTimeScaleEveryFrame) {}

void SceneLoadBar::ShowProgressBar(int id) {
    // The bar follows one load: a repeated call while that load is pending is ignored, so the
    // readout never restarts and the gate stays with the operation that will switch.
    if (async && !async->isDone()) return;
    StartTask(LoadScene(id));
}

Task SceneLoadBar::LoadScene(int /*sceneId*/) {
    async = SceneManager::LoadSceneAsync(sceneToLoad_);
    if (!async) co_return;
    async->allowSceneActivation = false;
    // The load completes only once the new scene has replaced this one, which destroys the bar
    // and ends this sequence: nothing follows the wait.
    std::shared_ptr<AsyncOperation> op = async;
    co_await WaitUntil{[&op] { return op->isDone(); }};
}

void SceneLoadBar::Update() {
    if (resetTimeScaleEveryFrame_) Time::setTimeScale(1);
    if (!async) return;
    const float progress = async->progress();
    const int target = progress >= 0.9f ? 100 : static_cast<int>(progress * 100.0f);
    if (nowProcess < target) ++nowProcess;
    progressSlider->setValue(static_cast<float>(nowProcess) / 100.0f);
    // General format, seven significant digits: a product such as 15.000001 reads "15".
    char readout[32];
    std::snprintf(readout, sizeof readout, "%.7g%%",
                  static_cast<double>(progressSlider->value() * 100.0f));
    ProgressSliderText->setText(readout);
    if (nowProcess == 100) async->allowSceneActivation = true;
}

}  // namespace sv
