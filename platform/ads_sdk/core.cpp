/*
 * Two queues under one mutex carry work to the SDK's thread and the main thread: timers ordered by
 * time, and actions for the main thread. HandOver sets the clock, has the due timers run, then
 * takes the whole action queue and runs it unlocked. An action that a timer posts therefore runs
 * in the same hand-over, while one posted by an action waits for the next.
 */
#include "platform/ads_sdk/core.h"

#include <exception>
#include <string>

#include "platform/core/async.h"
#include "platform/core/log.h"

namespace sv::adsdk::detail {

Core& Core::Get() {
    static Core core;
    return core;
}

Core::~Core() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
#if SV_THREADS
    if (thread_.joinable()) thread_.join();
#endif
}

bool Core::Due() const {
    return !timers_.empty() && timers_.top().at <= now_;
}

void Core::At(double at, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    timers_.push({at, nextSeq_++, std::move(work)});
#if SV_THREADS
    if (!thread_.joinable() && AsyncWork::backend() == AsyncBackend::Threads)
        thread_ = std::thread([this] { Run(); });
#endif
}

void Core::Post(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    mainQueue_.push_back(std::move(action));
}

void Core::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (handingOver_ && Due()); });
        if (stop_) return;
        // Copied, as top() gives const access, and popped before the lock is released, since the
        // work may push timers and reorder the heap.
        Timer t = timers_.top();
        timers_.pop();
        busy_ = true;
        lock.unlock();
        t.work();  // may set timers and post actions, which lock
        lock.lock();
        busy_ = false;
        // The work may have set another timer that is already due, so the main thread is woken
        // only when none is left.
        if (!Due()) idle_.notify_all();
    }
}

// The SDK thread's part of a hand-over, run by the main thread itself.
void Core::RunDueTimers(std::unique_lock<std::mutex>& lock) {
    while (Due()) {
        Timer t = timers_.top();
        timers_.pop();
        lock.unlock();
        t.work();
        lock.lock();
    }
}

void Core::HandOver(double now) {
    std::vector<std::function<void()>> actions;
    {
        std::unique_lock lock(mutex_);
        now_ = now;
#if SV_THREADS
        if (thread_.joinable() && Due()) {
            handingOver_ = true;
            wake_.notify_all();
            idle_.wait(lock, [this] { return !busy_ && !Due(); });
            handingOver_ = false;
        }
#endif
        RunDueTimers(lock);  // without a thread (or timers set before a backend switch)
        actions.swap(mainQueue_);
    }
    for (auto& action : actions) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("ads: exception in an advert event handler: ") + e.what());
        } catch (...) {
            Log::Error("ads: exception in an advert event handler");
        }
    }
}

// The thread, if started, stays waiting for the next hand-over, and nextSeq_ runs on.
void Core::Reset() {
    std::lock_guard lock(mutex_);
    timers_ = {};
    mainQueue_.clear();
    now_ = 0;
}

}  // namespace sv::adsdk::detail
