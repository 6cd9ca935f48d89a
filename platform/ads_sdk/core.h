#pragma once
// The SDK's engine room: its thread, its clock, the timers its thread runs and the main-thread
// executor's queue. Internal to platform/ads_sdk.
//
// Synchronisation: the SDK thread runs only inside a hand-over, while the main thread waits
// for it; the mutex and its two condition variables pass the baton both ways. So state that
// only timers and main-thread calls touch needs no lock of its own: the two never run at once,
// and each hand-off orders what came before it. The executor's queue is the one structure any
// thread may reach at any time, and it is locked.
//
// Where background work runs on the main loop (AsyncWork's backend; a build without threads),
// there is no SDK thread: the hand-over runs the due timers itself, in the same order, which
// is all the thread would have done while the main thread waited.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#if SV_THREADS
#include <thread>
#endif
#include <vector>

namespace sv::adsdk::detail {

class Core {
  public:
    static Core& Get();

    // The SDK's clock: the unscaled frame time of the latest hand-over.
    double now() const { return now_; }
    // Runs `work` on the SDK thread at the first hand-over whose clock has reached `at`.
    // Timers due at one time run in the order they were set. Main thread, or the SDK thread.
    void At(double at, std::function<void()> work);
    // Queues `action` for the main thread's next drain. Any thread.
    void Post(std::function<void()> action);

    // Advances the clock to `now`, lets the SDK thread run every timer due, then runs the
    // queued main-thread actions (each on its own: an exception is logged and ends only it).
    void HandOver(double now);
    // Drops every timer and queued action and sets the clock to 0.
    void Reset();

    ~Core();

  private:
    Core() = default;
    void Run();
    bool Due() const;
    void RunDueTimers(std::unique_lock<std::mutex>& lock);

    struct Timer {
        double at;
        uint64_t seq;
        std::function<void()> work;
        bool operator>(const Timer& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
#if SV_THREADS
    std::thread thread_;
#endif
    bool stop_ = false, handingOver_ = false, busy_ = false;
    double now_ = 0;
    uint64_t nextSeq_ = 0;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    std::vector<std::function<void()>> mainQueue_;
};

}  // namespace sv::adsdk::detail
