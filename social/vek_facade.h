#pragma once
// VekFacade: hands out the one social service implementation, created on first use under a
// lock (it may be asked for from any thread).

#include <mutex>

#include "social/vek_interface.h"

namespace sv {

class VekFacade {
  public:
    VekFacade() = delete;
    static VekInterface& Instance();

  private:
    // Never deleted: the implementation lives for the rest of the process.
    static inline VekInterface* _instance = nullptr;
    static inline std::mutex _lock;
};

}  // namespace sv
