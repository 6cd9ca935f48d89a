#pragma once
// SceneLoadBar: the one mechanism behind both loading bars. It loads a fixed scene with its
// activation gate closed while the readout counts up one percent a frame, and opens the gate
// only on the frame the readout shows 100%.

#include <memory>
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/ui.h"

namespace sv {

class SceneLoadBar : public Behaviour {
  public:
    Ref<Slider> progressSlider;
    Ref<Text> ProgressSliderText;
    int nowProcess = 0;
    std::shared_ptr<AsyncOperation> async;

    // Starts LoadScene; `id` has no effect, the scene is fixed by the class. The bar's object
    // must be active.
    void ShowProgressBar(int id);
    Task LoadScene(int sceneId);

    const std::string& sceneToLoad() const { return sceneToLoad_; }

  protected:
    SceneLoadBar(std::string sceneToLoad, bool resetTimeScaleEveryFrame);

  private:
    void Update() override;
    std::string sceneToLoad_;
    bool resetTimeScaleEveryFrame_;
};

}  // namespace sv
