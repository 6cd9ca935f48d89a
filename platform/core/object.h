#pragma once
// Object: the base of everything that lives in a scene (game objects and their components).
// Ref<T>: a non-owning handle to an Object that reads empty once its target is destroyed.
//
// Every Object holds a slot in one process-wide table; a Ref keeps the slot index and the
// slot's generation. Destroying the object bumps the generation, so every Ref to it reads empty
// from then on, whoever still holds it (a scene singleton, a waiting timed sequence, a tween).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace sv {

class Object;

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
uint32_t AcquireSlot(Object* object);
void ReleaseSlot(uint32_t index);
Slot& SlotAt(uint32_t index);
// The pools behind Object's operator new, for the runtime's other short-lived blocks (timed
// sequences' frames and records): memory of `size` bytes, given back with the same size.
void* PoolTake(std::size_t size);
void PoolGive(void* p, std::size_t size) noexcept;
}  // namespace detail

// Raised when an empty Ref is dereferenced; the runtime logs it and ends only the call it
// escaped from.
class NullRefError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return detail::SlotAt(slot_).generation; }

    // Game objects and components live in size-classed pools: a destroy returns the memory to
    // its pool and the next spawn of that size takes it back, so play that spawns and destroys
    // all the time reaches the heap only while the pools first fill. (A Ref to the old object
    // still reads empty: its slot's generation has moved on.)
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

  private:
    uint32_t slot_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    // The target, or nullptr once it has been destroyed (or was never set).
    T* get() const {
        if (index_ == 0) return nullptr;
        const detail::Slot& s = detail::SlotAt(index_);
        if (s.generation != generation_ || s.object == nullptr) return nullptr;
        return static_cast<T*>(s.object);
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void Reset(T* target = nullptr) {
        if (target) {
            // Upcast first: the slot stores Object*, so T* must be reachable from it.
            const Object* base = target;
            index_ = base->slot();
            generation_ = base->generation();
        } else {
            index_ = 0;
            generation_ = 0;
        }
    }

  private:
    T& Deref() const {
        T* t = get();
        if (!t) throw NullRefError("null reference: the object is empty or has been destroyed");
        return *t;
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace sv
