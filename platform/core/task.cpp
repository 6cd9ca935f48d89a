/*
 * Runs coroutines as timed sequences. Each started one has a record that owns its coroutine frame
 * and holds its owner and current wait. Start and ResumeDue both go through Resume, which runs the
 * sequence until its next co_await, where await_suspend writes the new wait into the record. Ended
 * records are only marked; ResumeDue removes them after its loop, so indices and references stay
 * valid while sequences start and stop one another.
 */
#include "platform/core/task.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace sv {
namespace detail {

enum class WaitKind { None, Seconds, NextFrame, Until };

struct TaskRecord {
    uint64_t id = 0;
    coroutine_handle<Task::promise_type> handle;
    Ref<Behaviour> owner;
    GameObject* object = nullptr;  // compared only, never dereferenced once the owner is gone
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    double elapsed = 0;
    long waitFrame = 0;
    std::optional<WaitUntil> condition;
    bool finished = false;
    bool running = false;

    static void* operator new(std::size_t size) { return PoolTake(size); }
    static void operator delete(void* p, std::size_t size) noexcept { PoolGive(p, size); }
};

}  // namespace detail

namespace {

using detail::TaskRecord;
using detail::WaitKind;

struct Scheduler {
    std::vector<std::unique_ptr<TaskRecord>> records;
    uint64_t nextId = 1;
    bool sweepNeeded = false;
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

// Ends a record: its coroutine frame is freed unless it is running right now, in which case
// Resume frees it once it has suspended.
void Finish(TaskRecord& r) {
    // Makes a second call harmless: runningTasks must drop just once for the one increment in
    // Start.
    if (r.finished) return;
    r.finished = true;
    S().sweepNeeded = true;
    if (Behaviour* b = r.owner.get())
        --b->gameObject().runningTasks;
    else if (r.object) {
        // The owner is being destroyed: its object's counter no longer matters.
    }
    if (!r.running && r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
}

// Runs a sequence to its next wait, its end or an exception. The wait is cleared beforehand
// because await_suspend sets the next one from inside resume().
void Resume(TaskRecord& r) {
    r.running = true;
    r.wait = WaitKind::None;
    r.handle.resume();
    r.running = false;
    // final_suspend always suspends, so frame and promise outlive the sequence's body and can
    // still be read here.
    auto& promise = r.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error(std::string("exception in timed sequence: ") + e.what());
        } catch (...) {
            Log::Error("exception in timed sequence");
        }
        promise.error = nullptr;
        Finish(r);
    } else if (r.handle.done()) {
        Finish(r);
    }
    // Covers a sequence that was stopped from its own body: Finish left the frame alone then,
    // because it was running.
    if (r.finished && r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
}

// Skips finished records still waiting for the sweep, so a handle goes dead as soon as its
// sequence ends.
TaskRecord* FindRecord(uint64_t id) {
    for (auto& r : S().records)
        if (r->id == id && !r->finished) return r.get();
    return nullptr;
}

}  // namespace

void Task::promise_type::Awaiter::await_suspend(coroutine_handle<promise_type> h) {
    TaskRecord* r = h.promise().record;
    // ResumeDue skips a record stamped with the current frame: a wait begun in frame 10 first
    // counts the delta time of frame 11.
    r->waitFrame = Time::frameCount();
    r->elapsed = 0;
    if (kind == 0 && seconds > 0) {
        r->wait = WaitKind::Seconds;
        r->seconds = seconds;
    } else if (kind == 2) {
        r->wait = WaitKind::Until;
        r->condition = *condition;
    } else {
        r->wait = WaitKind::NextFrame;  // also a wait of 0 or fewer seconds
    }
}

TaskHandle Tasks::Start(Behaviour& owner, Task task) {
    if (!task.handle_) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Error("timed sequence not started: object " + owner.gameObject().name() +
                   " is inactive");
        return {};
    }
    Scheduler& s = S();
    auto rec = std::make_unique<TaskRecord>();
    rec->id = s.nextId++;
    // Takes the frame out of the Task, whose destructor would otherwise free it. On the early
    // returns above the Task still owns it and does free it.
    rec->handle = std::exchange(task.handle_, {});
    rec->handle.promise().record = rec.get();
    rec->owner = Ref<Behaviour>(owner);
    rec->object = &owner.gameObject();
    ++owner.gameObject().runningTasks;
    // Stays valid if nested starts make the vector grow, since the vector holds pointers to the
    // records.
    TaskRecord& r = *rec;
    s.records.push_back(std::move(rec));
    // The sequence may already have ended when Start returns; the handle is then not empty, but
    // IsRunning is false.
    uint64_t id = r.id;
    Resume(r);  // runs at once up to its first wait
    return TaskHandle(id);
}

void Tasks::Stop(TaskHandle handle) {
    if (handle.empty()) return;
    if (TaskRecord* r = FindRecord(handle.id())) Finish(*r);
}

bool Tasks::IsRunning(TaskHandle handle) {
    return !handle.empty() && FindRecord(handle.id());
}

void Tasks::StopAllOf(const Behaviour& owner) {
    // Finish destroys the sequence's locals, whose destructors may run other code; an index
    // survives growth of the vector, an iterator would not.
    for (size_t i = 0; i < S().records.size(); ++i) {
        TaskRecord& r = *S().records[i];
        if (!r.finished && r.owner.get() == &owner) Finish(r);
    }
}

void Tasks::StopAllOnObject(const void* gameObject) {
    for (size_t i = 0; i < S().records.size(); ++i) {
        TaskRecord& r = *S().records[i];
        // Compares the stored address, so it also finds records whose owner reference is already
        // empty.
        if (!r.finished && r.object == gameObject) Finish(r);
    }
}

void Tasks::ResumeDue() {
    Scheduler& s = S();
    long frame = Time::frameCount();
    double dt = Time::deltaTime();
    // Index loop: a resumed sequence may start others, which run at once and wait for the
    // next frame.
    for (size_t i = 0; i < s.records.size(); ++i) {
        TaskRecord& r = *s.records[i];
        if (r.finished || r.running || r.waitFrame >= frame) continue;
        if (!r.owner) {
            Finish(r);
            continue;
        }
        bool due = false;
        switch (r.wait) {
            case WaitKind::NextFrame:
                due = true;
                break;
            case WaitKind::Seconds:
                // With frames of 0.1, a wait of 0.25 ends on the third, at 0.3. The surplus 0.05
                // is dropped, as the next wait starts from 0.
                r.elapsed += dt;
                // A tiny tolerance keeps sums of frame times that equal the wait on paper
                // (6 × 1/60 against 0.1) from slipping a frame.
                due = r.elapsed + 1e-6 >= r.seconds;
                break;
            case WaitKind::Until: {
                try {
                    due = (*r.condition)();
                } catch (const std::exception& e) {
                    Log::Error(std::string("exception in timed sequence condition: ") + e.what());
                    // A condition that throws ends its sequence, as an exception in the body does.
                    Finish(r);
                }
                break;
            }
            case WaitKind::None:
                break;
        }
        // The condition may have stopped its own sequence, whose frame is then gone and must not
        // be resumed.
        if (due && !r.finished) Resume(r);
    }
    if (s.sweepNeeded) {
        std::erase_if(s.records, [](const std::unique_ptr<TaskRecord>& r) { return r->finished; });
        s.sweepNeeded = false;
    }
}

size_t Tasks::Count() {
    size_t n = 0;
    for (auto& r : S().records)
        if (!r->finished) ++n;
    return n;
}

void Tasks::Reset() {
    Scheduler& s = S();
    for (auto& r : s.records) {
        // Bypasses Finish, so the objects' runningTasks counters are left as they are. nextId is
        // not reset either: a handle from before cannot match a later sequence.
        r->finished = true;
        if (r->handle && !r->running) r->handle.destroy();
        r->handle = {};
    }
    s.records.clear();
    s.sweepNeeded = false;
}

}  // namespace sv
