#pragma once
// SingletonMono<T>: a behaviour of which one instance is reached through T::Instance().
//
// Instance() finds or creates it under a lock: the instance already known (one whose object
// has been destroyed counts as empty), else the T of an active object named like the class
// ("LoadJsonFile"), else a new object of that name with a new T. Every T that comes into
// being stores itself as the instance (the newest wins), also one placed in a scene by hand.

#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"

namespace sv {

namespace detail {
// The class name without its namespaces: "LoadJsonFile" for sv::LoadJsonFile.
std::string ClassNameOf(const std::type_info& type);
}  // namespace detail

template <class T>
class SingletonMono : public Behaviour {
  public:
    // Throws NullRefError when an object of the class's name exists but holds no T.
    static T& Instance() {
        Ref<T> found;
        {
            std::lock_guard lock(m_Lock);
            if (!_instance) {
                const std::string name = detail::ClassNameOf(typeid(T));
                if (GameObject* named = GameObject::Find(name))
                    _instance = Ref<T>(named->GetComponent<T>());
                else
                    _instance = Ref<T>(&GameObject::Create(name).AddComponent<T>());
            }
            found = _instance;
        }
        return *found;
    }

  protected:
    SingletonMono() = default;
    // The creation hook. It runs inside Instance() when that creates the T, so it must not
    // take m_Lock.
    void Awake() override { _instance = Ref<T>(static_cast<T*>(this)); }

    static inline Ref<T> _instance;
    static inline std::mutex m_Lock;
};

}  // namespace sv
