#pragma once
// Scenes registered by name. A synchronous load switches at the end of the frame; an
// asynchronous one prepares the scene's heavy data (procedural textures and sounds) as
// background work (async.h: a worker thread, or slices of the main loop), holds its progress at
// 0.9 while its activation gate is closed, and switches on the main thread at the end of the
// first frame in which it is both prepared and allowed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/async.h"

namespace sv {

class Scene;

struct SceneRecipe {
    // Thread-safe preparation of the scene's data, in short steps; may be empty.
    JobSteps prepare;
    // Builds the scene's objects on the main thread.
    std::function<void(Scene&)> build;
};

class AsyncOperation {
  public:
    // 0–1; holds at 0.9 once prepared while the gate is closed, 1 once the scene is in. It
    // rises with the steps done; a deterministic run sees 0 until the frame it is prepared.
    float progress() const;
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    // Prepared: the job has finished and, in a deterministic run, a frame has begun since the
    // load started, so a run never depends on how fast the worker thread was.
    bool prepared() const;
    std::string scene_;
    std::shared_ptr<AsyncJob> job_;
    long startFrame_ = 0;
    bool done_ = false;
};

class SceneManager {
  public:
    static void Register(const std::string& name, SceneRecipe recipe);
    static bool Exists(const std::string& name);
    static std::vector<std::string> Names();

    // Replaces all open scenes by `name` at the end of this frame. Logs and does nothing for
    // an unknown name.
    static void LoadScene(const std::string& name);
    // Starts preparing `name` in the background; nullptr (and a log line) for an unknown name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Loads `name` at once, outside any frame (the first scene of a run, tests).
    static void LoadSceneNow(const std::string& name);

    static const std::string& activeSceneName();
    // How many times the open scenes have been replaced: tells a new scene from an old one
    // even where the new one took a gone one's address.
    static uint64_t switches();
    // Runtime only: the last phase of a frame. True when it switched scenes.
    static bool ApplyPendingSwitch();
    static void ResetPending();
};

}  // namespace sv
