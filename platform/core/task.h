#pragma once
// Timed sequences: C++20 coroutines started on a behaviour and resumed by the runtime once a
// frame, after the behaviours' Update.
//
//     Task Spawner::Loop() {
//         while (true) {
//             co_await WaitForSeconds{StartTime};
//             Spawn(enemy);
//         }
//     }
//     handle = StartTask(Loop());
//
// Starting a sequence runs it at once up to its first wait. WaitForSeconds counts scaled
// time (it stands still at time scale 0); a wait of 0 or fewer seconds ends at the next frame.
// A sequence dies with its behaviour's object and is stopped when that object becomes
// inactive.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/compat/coroutine.h"
#include "platform/core/object.h"

namespace sv {

class Behaviour;

namespace detail {
struct TaskRecord;
}

struct WaitForSeconds {
    float seconds;
};
struct NextFrame {};
// Waits until `condition()` is true, checked once a frame from the next frame on.
//
// The condition is kept inline and must be trivially copyable: capture references, pointers and
// plain values (keep owning state, a shared_ptr or a string, in a local of the sequence and
// capture that by reference). GCC 12 destroys the operand of a co_await twice when a suspended
// sequence is stopped, so an operand that owns memory would be freed twice; a trivially
// destructible one makes that harmless.
class WaitUntil {
  public:
    template <class F>
    WaitUntil(F condition) {  // NOLINT: implicit, so that WaitUntil{[&] { … }} reads naturally
        static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                      "WaitUntil: capture only references, pointers and plain values");
        static_assert(sizeof(F) <= kCapacity && alignof(F) <= alignof(std::max_align_t),
                      "WaitUntil: the condition captures too much");
        std::memcpy(storage_, &condition, sizeof(F));
        call_ = [](const void* p) { return static_cast<bool>((*static_cast<const F*>(p))()); };
    }
    bool operator()() const { return call_(storage_); }

  private:
    static constexpr size_t kCapacity = 64;
    alignas(std::max_align_t) unsigned char storage_[kCapacity];
    bool (*call_)(const void*);
};

// A sequence that has not been started yet. Move-only; starting it hands it to the scheduler.
class Task {
  public:
    struct promise_type {
        detail::TaskRecord* record = nullptr;
        std::exception_ptr error;

        // Frames come from the runtime's pools: starting a sequence in play allocates nothing.
        static void* operator new(std::size_t size) { return detail::PoolTake(size); }
        static void operator delete(void* p, std::size_t size) noexcept {
            detail::PoolGive(p, size);
        }

        Task get_return_object() {
            return Task(coroutine_handle<promise_type>::from_promise(*this));
        }
        suspend_always initial_suspend() noexcept { return {}; }
        suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Awaiter {
            int kind;
            float seconds;
            const WaitUntil* condition;
            bool await_ready() const noexcept { return false; }
            void await_suspend(coroutine_handle<promise_type> h);
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w) { return {0, w.seconds, nullptr}; }
        Awaiter await_transform(NextFrame) { return {1, 0, nullptr}; }
        // The operand lives until the sequence resumes; the record copies it at suspension.
        Awaiter await_transform(const WaitUntil& w) { return {2, 0, &w}; }
    };

    Task() = default;
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }
    explicit operator bool() const { return static_cast<bool>(handle_); }

  private:
    friend class Tasks;
    explicit Task(coroutine_handle<promise_type> h) : handle_(h) {}
    coroutine_handle<promise_type> handle_;
};

// Identifies one started sequence; empty when default-constructed or when the start failed.
class TaskHandle {
  public:
    TaskHandle() = default;
    bool empty() const { return id_ == 0; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const TaskHandle&) const = default;
    uint64_t id() const { return id_; }

  private:
    friend class Tasks;
    explicit TaskHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

class Tasks {
  public:
    // Starts `task` on `owner`: runs it at once up to its first wait. On an inactive object it
    // logs an error and returns an empty handle.
    static TaskHandle Start(Behaviour& owner, Task task);
    static void Stop(TaskHandle handle);
    static bool IsRunning(TaskHandle handle);
    // Runtime only.
    static void StopAllOf(const Behaviour& owner);
    static void StopAllOnObject(const void* gameObject);
    static void ResumeDue();
    static size_t Count();
    static void Reset();
};

}  // namespace sv
