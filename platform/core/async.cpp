#include "platform/core/async.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace sv {

struct AsyncJob::Impl {
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex joinMutex;
};

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<AsyncJob>> outstanding;
    bool deterministic = true;
};

Registry& Jobs() {
    static Registry r;
    return r;
}

}  // namespace

AsyncJob::AsyncJob(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AsyncJob::~AsyncJob() {
    if (impl_ && impl_->thread.joinable()) impl_->thread.join();
}

std::shared_ptr<AsyncJob> AsyncJob::Run(std::function<void()> work) {
    auto job = std::make_shared<AsyncJob>(std::make_unique<Impl>());
    Impl* impl = job->impl_.get();
    impl->thread = std::thread([impl, work = std::move(work)] {
        work();
        impl->done.store(true, std::memory_order_release);
    });
    Registry& r = Jobs();
    std::lock_guard lock(r.mutex);
    r.outstanding.push_back(job);
    return job;
}

bool AsyncJob::isDone() const {
    return impl_->done.load(std::memory_order_acquire);
}

void AsyncJob::Wait() {
    std::lock_guard lock(impl_->joinMutex);
    if (impl_->thread.joinable()) impl_->thread.join();
}

void AsyncWork::SetDeterministic(bool on) {
    std::lock_guard lock(Jobs().mutex);
    Jobs().deterministic = on;
}

bool AsyncWork::deterministic() {
    std::lock_guard lock(Jobs().mutex);
    return Jobs().deterministic;
}

void AsyncWork::SettleForFrame() {
    std::vector<std::shared_ptr<AsyncJob>> pending;
    {
        Registry& r = Jobs();
        std::lock_guard lock(r.mutex);
        if (r.deterministic) {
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
