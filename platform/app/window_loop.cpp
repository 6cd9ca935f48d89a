#include "platform/app/window_loop.h"

#include <SDL.h>

#include "platform/audio/audio.h"
#include "platform/core/application.h"
#include "platform/render/window.h"

namespace sv {
namespace {

class SdlWindowLoop final : public WindowLoop {
  public:
    explicit SdlWindowLoop(std::unique_ptr<Window> w) : window_(std::move(w)) {
        Audio::Open();
        last_ = SDL_GetPerformanceCounter();
    }
    ~SdlWindowLoop() override {
        Audio::Close();
        window_.reset();
    }

    bool BeginFrame() override {
        window_->PumpEvents();
        if (window_->suspended()) {
            // As a phone suspends an app: no frames, no sound, until the window is back.
            Audio::PauseAll(true);
            window_->WaitUntilResumed();
            Audio::PauseAll(false);
            last_ = SDL_GetPerformanceCounter();  // the time away does not count
        }
        return !Application::quitRequested();
    }

    float FrameTime() override {
        uint64_t now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last_) /
                                      static_cast<double>(SDL_GetPerformanceFrequency()));
        last_ = now;
        return dt;
    }

    void EndFrame() override {
        window_->Present();
        window_->Pace();
    }

  private:
    std::unique_ptr<Window> window_;
    uint64_t last_ = 0;
};

}  // namespace

std::unique_ptr<WindowLoop> WindowLoop::Create() {
    auto window = Window::Open();
    if (!window) return nullptr;
    return std::make_unique<SdlWindowLoop>(std::move(window));
}

}  // namespace sv
