#pragma once
// A shared library the program loads when it first needs it rather than at its start (dlopen),
// optionally on a thread of its own ahead of that moment. Native builds only: the web build
// links its libraries.

#include <mutex>
#include <string>
#include <thread>

namespace sv {

class SharedLibrary {
  public:
    // `soname`: the library's file name as the loader looks it up.
    explicit SharedLibrary(std::string soname);
    // Waits for a load still running: its library stays loaded (its code may run on other
    // threads to the end).
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Starts loading it on a thread of its own; does nothing once it is loading or loaded.
    void Preload();
    // Loads it now unless it is (waiting for a preload), and returns whether it is loaded;
    // `error` then says why not. Any thread.
    bool Load(std::string& error);
    // The address of `name` in the loaded library, or nullptr.
    void* Symbol(const char* name);

  private:
    void LoadHere();

    const std::string soname_;
    std::mutex lock_;
    std::thread preload_;
    bool tried_ = false;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace sv
