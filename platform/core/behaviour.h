#pragma once
// Behaviour: a component with game logic. Beyond the Component hooks it gets Start (before its
// first Update), Update (every frame, also at time scale 0) and OnTriggerEnter2D, runs timed
// sequences, and can receive named messages (how a native SDK calls into the game).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/task.h"

namespace sv {

class Collider2D;

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    TaskHandle StartTask(Task task) { return Tasks::Start(*this, std::move(task)); }
    void StopTask(TaskHandle handle) { Tasks::Stop(handle); }
    void StopAllTasks() { Tasks::StopAllOf(*this); }

    // Tags whose trigger contacts this behaviour reacts to. A contact between two objects is
    // made only where one side reacts to the other's tag. A behaviour reacts to none until it
    // names its tags with ReactTo, so one without contact rules costs no contacts.
    uint64_t reactMask() const { return reactMask_; }
    bool hittableUntilRemoved() const { return hittableUntilRemoved_; }

    // Calls the message handler registered under `method`; false if there is none.
    bool ReceiveMessage(std::string_view method, const std::string& text);

  protected:
    Behaviour();
    void ReactTo(std::initializer_list<std::string_view> tags);
    // Contacts reach this object (and whatever touches it) also after it has been destroyed in
    // the frame, until it is removed at the frame's end. By default they stop: what an earlier
    // contact destroyed is gone.
    void StayHittableUntilRemoved() { hittableUntilRemoved_ = true; }
    void AddMessage(std::string method, std::function<void(const std::string&)> handler);

  private:
    virtual void Start() {}
    // The base Update only notes that the class has none, and the runtime stops calling it.
    // (It is private, so an override cannot call it.)
    virtual void Update() { hasUpdate_ = false; }
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}

    friend class Runtime;
    using Messages = std::vector<std::pair<std::string, std::function<void(const std::string&)>>>;
    // Packed to 56 bytes: with a field or two of its own a behaviour is one cache line, which
    // the update loop reads whole. The few that take messages hold them apart.
    bool started_ = false;
    bool startQueued_ = false;
    bool hasUpdate_ = true;
    bool hittableUntilRemoved_ = false;
    uint32_t updateIndex_ = UINT32_MAX;
    uint64_t reactMask_ = 0;
    std::unique_ptr<Messages> messages_;
};

}  // namespace sv
