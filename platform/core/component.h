#pragma once
// Component: a part of a GameObject with the engine lifecycle.
//
// The runtime alone decides when the hooks run (Awake when the object first becomes active,
// OnEnable each time it becomes active and enabled, OnDisable the other way, OnDestroy when it
// is destroyed). Hooks are private virtuals with empty defaults; components only override them.

#include <string>

#include "platform/core/object.h"

namespace sv {

class Behaviour;
class GameObject;
class Transform;

class Component : public Object {
  public:
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    // Runs OnEnable / OnDisable when the object is active.
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // The component as a Behaviour, or nullptr: what dynamic_cast<Behaviour*> gives, without
    // its cost on the paths that run for every contact and every spawn.
    Behaviour* asBehaviour() { return behaviour_; }
    const Behaviour* asBehaviour() const { return behaviour_; }

  protected:
    Component() = default;
    bool hasOwner() const { return owner_ != nullptr; }

  private:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    friend class GameObject;
    friend class Runtime;
    friend class Behaviour;
    // The flags first, in the room the base leaves after its slot: a component's header is 32
    // bytes, and a small behaviour fits one cache line with the fields the frame reads.
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // OnEnable ran and OnDisable has not yet followed
    GameObject* owner_ = nullptr;
    Behaviour* behaviour_ = nullptr;  // this, when it is one
};

}  // namespace sv
