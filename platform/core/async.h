#pragma once
// Background work (scene preparation, file reads). A windowed run keeps it truly in the
// background; a deterministic (headless) run settles every outstanding job at the start of the
// next frame, so that a run gives the same result frame for frame whatever the machine's speed.

#include <functional>
#include <memory>

namespace sv {

class AsyncJob {
  public:
    // Runs `work` on a worker thread. `work` must not touch scene objects.
    static std::shared_ptr<AsyncJob> Run(std::function<void()> work);

    bool isDone() const;
    // Blocks until the work has finished.
    void Wait();

    ~AsyncJob();
    struct Impl;
    explicit AsyncJob(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

class AsyncWork {
  public:
    static void SetDeterministic(bool on);
    static bool deterministic();
    // Called by the frame loop before anything else in a frame: in deterministic mode, waits for
    // every job started before this frame.
    static void SettleForFrame();
};

}  // namespace sv
