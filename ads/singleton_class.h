#pragma once
// SingletonClass<T>: one lazily created, process-wide instance of a plain class.
// No lock: every caller is on the main thread.

namespace sv {

template <class T>
class SingletonClass {
  public:
    static T& Instance() {
        if (_instance == nullptr) _instance = new T();
        return *_instance;
    }

  protected:
    SingletonClass() = default;

    // Never deleted: the instance lives for the rest of the process, and leaving it out of
    // static destruction keeps it usable from anything torn down at exit.
    static inline T* _instance = nullptr;
};

}  // namespace sv
