#include "platform/core/async.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/log.h"

#if SV_THREADS
#include <thread>
#endif

namespace sv {

JobSteps::JobSteps(std::function<void()> step) {
    if (step) steps.push_back(std::move(step));
}

JobSteps::JobSteps(std::vector<std::function<void()>> list) : steps(std::move(list)) {
    std::erase_if(steps, [](const std::function<void()>& s) { return !s; });
}

struct AsyncJob::Impl {
    std::vector<std::function<void()>> steps;
    std::atomic<size_t> done{0};  // steps run, or all of them once a step failed
    AsyncBackend backend = AsyncBackend::MainLoop;
#if SV_THREADS
    std::thread thread;
    std::mutex joinMutex;
#endif

    bool finished() const {
        return done.load(std::memory_order_acquire) == steps.size();
    }

    // Runs the next step (again, when it asked so on the main loop); false once none is left.
    bool RunStep() {
        const size_t next = done.load(std::memory_order_relaxed);
        if (next >= steps.size()) return false;
        // A step may run another job's steps (waiting for it): each keeps its own ask.
        const StepContext outer = context;
        context = {backend == AsyncBackend::MainLoop, false};
        try {
            steps[next]();
            if (!context.again) done.store(next + 1, std::memory_order_release);
        } catch (const std::exception& e) {
            Log::Error(std::string("async: a background job failed: ") + e.what());
            done.store(steps.size(), std::memory_order_release);
        } catch (...) {
            Log::Error("async: a background job failed");
            done.store(steps.size(), std::memory_order_release);
        }
        context = outer;
        return true;
    }

    struct StepContext {
        bool mainLoop = false;  // a step of a main-loop job is running
        bool again = false;     // it asked to run again
    };
    static thread_local StepContext context;
};

thread_local AsyncJob::Impl::StepContext AsyncJob::Impl::context;

bool AsyncJob::onMainLoop() {
    return Impl::context.mainLoop;
}

void AsyncJob::RunAgain() {
    if (Impl::context.mainLoop) Impl::context.again = true;
}

namespace {

AsyncBackend BackendFromEnvironment() {
#if SV_THREADS
    const char* threads = std::getenv("SKYVOLLEY_THREADS");
    if (threads && (std::strcmp(threads, "0") == 0 || std::strcmp(threads, "OFF") == 0))
        return AsyncBackend::MainLoop;
    return AsyncBackend::Threads;
#else
    return AsyncBackend::MainLoop;
#endif
}

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<AsyncJob>> outstanding;  // on worker threads
    bool deterministic = true;
    AsyncBackend backend = BackendFromEnvironment();
    double slice = AsyncWork::kSliceSeconds;  // main thread only
    // The main loop's jobs, oldest first; held here, so a job whose owner dropped it still
    // finishes. Main thread only.
    std::deque<std::shared_ptr<AsyncJob>> queue;
};

Registry& Jobs() {
    static Registry r;
    return r;
}

}  // namespace

// The main loop's share of a frame: every queued job to its end (deterministic), or steps of
// the oldest jobs until the slice is spent.
void AsyncWork::RunQueued(bool all) {
    std::deque<std::shared_ptr<AsyncJob>>& queue = Jobs().queue;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(Jobs().slice));
    while (!queue.empty()) {
        // A step may start a job (queued at the back) or wait for one (run out of turn).
        std::shared_ptr<AsyncJob> job = queue.front();
        if (!job->impl_->RunStep()) {
            queue.pop_front();
            continue;
        }
        if (!all && Clock::now() >= end) break;
    }
    // A job whose last step just ran leaves the queue now, not at the next frame.
    while (!queue.empty() && queue.front()->isDone())
        queue.pop_front();
}

void AsyncWork::SetSlice(double seconds) {
    Jobs().slice = std::clamp(seconds, 0.001, kSliceSeconds);
}

double AsyncWork::slice() {
    return Jobs().slice;
}

AsyncJob::AsyncJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AsyncJob::~AsyncJob() {
#if SV_THREADS
    if (impl_ && impl_->thread.joinable()) impl_->thread.join();
#endif
}

std::shared_ptr<AsyncJob> AsyncJob::Run(JobSteps work) {
    auto job = std::make_shared<AsyncJob>(std::make_unique<Impl>());
    Impl* impl = job->impl_.get();
    impl->steps = std::move(work.steps);
    if (impl->steps.empty()) return job;
    Registry& r = Jobs();
    std::lock_guard lock(r.mutex);
    impl->backend = r.backend;
    if (impl->backend == AsyncBackend::MainLoop) {
        r.queue.push_back(job);
        return job;
    }
#if SV_THREADS
    impl->thread = std::thread([impl] {
        while (impl->RunStep()) {
        }
    });
    r.outstanding.push_back(job);
#endif
    return job;
}

bool AsyncJob::isDone() const {
    return impl_->finished();
}

float AsyncJob::progress() const {
    const size_t total = impl_->steps.size();
    if (total == 0) return 1.0f;
    return static_cast<float>(impl_->done.load(std::memory_order_acquire)) /
           static_cast<float>(total);
}

void AsyncJob::Wait() {
    if (impl_->backend == AsyncBackend::MainLoop) {
        while (impl_->RunStep()) {
        }
        return;
    }
#if SV_THREADS
    std::lock_guard lock(impl_->joinMutex);
    if (impl_->thread.joinable()) impl_->thread.join();
#endif
}

void AsyncWork::SetDeterministic(bool on) {
    std::lock_guard lock(Jobs().mutex);
    Jobs().deterministic = on;
}

bool AsyncWork::deterministic() {
    std::lock_guard lock(Jobs().mutex);
    return Jobs().deterministic;
}

void AsyncWork::SetBackend(AsyncBackend backend) {
#if !SV_THREADS
    if (backend == AsyncBackend::Threads) {
        static bool said = false;
        if (!std::exchange(said, true))
            Log::Warning("async: this build has no threads; background work runs on the main loop");
        return;
    }
#endif
    std::lock_guard lock(Jobs().mutex);
    Jobs().backend = backend;
}

AsyncBackend AsyncWork::backend() {
    std::lock_guard lock(Jobs().mutex);
    return Jobs().backend;
}

void AsyncWork::SettleForFrame() {
    const bool all = deterministic();
    RunQueued(all);
    std::vector<std::shared_ptr<AsyncJob>> pending;
    {
        Registry& r = Jobs();
        std::lock_guard lock(r.mutex);
        if (all) {
            for (auto& weak : r.outstanding)
                if (auto job = weak.lock()) pending.push_back(std::move(job));
        }
        std::erase_if(r.outstanding, [](const std::weak_ptr<AsyncJob>& w) {
            auto job = w.lock();
            return !job || job->isDone();
        });
    }
    for (auto& job : pending)
        job->Wait();
}

}  // namespace sv
