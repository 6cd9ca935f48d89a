#pragma once
// Background work (scene preparation, file reads) through one small executor with two backends:
//
// - worker threads: each job runs on a thread of its own, truly in the background;
// - the main loop: no threads at all (the web build, where threads need a cross-origin
//   isolation that blocks advertising frames). Jobs run on the main thread at the start of each
//   frame, step after step, until the frame's slice of time is spent, so that no frame stalls
//   on a long job and a job's progress rises over frames.
//
// A job is a list of steps run in order, each short (one sprite, one sound): the main loop
// never splits a step. A deterministic (headless) run settles every outstanding job at the
// start of the next frame on either backend, so that a run gives the same result frame for
// frame whatever the machine's speed and whichever backend runs it.
//
// A build without threads (SKYVOLLEY_THREADS=OFF, which the web build sets) has only the main
// loop. A native build uses threads unless its environment says SKYVOLLEY_THREADS=0 (the tests
// run their scenarios both ways).

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

namespace sv {

// The steps of a job: one function or a list. Empty functions are left out.
struct JobSteps {
    JobSteps() = default;
    JobSteps(std::nullptr_t) {}
    JobSteps(std::function<void()> step);
    JobSteps(std::vector<std::function<void()>> list);
    template <class F>
    requires std::invocable<F&> &&
        (!std::same_as<std::decay_t<F>, std::function<void()>>)JobSteps(F step)
        : JobSteps(std::function<void()>(std::move(step))) {}

    std::vector<std::function<void()>> steps;
};

class AsyncJob {
  public:
    // Starts `work` on the current backend. Steps must not touch scene objects (a worker
    // thread may run them). A step that throws is logged and ends its job.
    static std::shared_ptr<AsyncJob> Run(JobSteps work);

    // Whether a step that the main loop runs (a web build's, or SKYVOLLEY_THREADS=0) is running
    // on this thread: long work there may go a piece at a time.
    static bool onMainLoop();
    // Called in such a step: it runs again in place of the next one (in this slice if it has
    // time left, else in the next). Elsewhere it does nothing.
    static void RunAgain();

    bool isDone() const;
    // The share of its steps done, 0–1 (1 for a job without steps).
    float progress() const;
    // Returns once the work has finished: blocks on a worker thread, or runs what remains now.
    void Wait();

    ~AsyncJob();
    struct Impl;
    explicit AsyncJob(std::unique_ptr<Impl> impl);

  private:
    friend class AsyncWork;
    std::unique_ptr<Impl> impl_;
};

enum class AsyncBackend { Threads, MainLoop };

class AsyncWork {
  public:
    static void SetDeterministic(bool on);
    static bool deterministic();

    // Jobs started from now on use `backend`; a build without threads logs once and keeps the
    // main loop.
    static void SetBackend(AsyncBackend backend);
    static AsyncBackend backend();
    // What the main loop spends on jobs at the start of a frame (a step begun within it ends),
    // unless the frame loop gives them less: SetSlice (main thread) keeps it between a
    // millisecond and this.
    static constexpr double kSliceSeconds = 0.008;
    static void SetSlice(double seconds);
    static double slice();

    // Called by the frame loop before anything else in a frame: in deterministic mode, finishes
    // every job started before this frame; otherwise the main loop runs its slice.
    static void SettleForFrame();

  private:
    static void RunQueued(bool all);
};

}  // namespace sv
