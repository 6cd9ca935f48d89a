#pragma once
// VekFacade: hands out the one social service implementation, created on first use under a
// lock (it may be asked for from any thread): VekAndroid on the phone platform, VekLocal on the
// desktop and in the browser.

#include <mutex>

#include "social/vek_interface.h"

namespace sv {

class VekFacade {
  public:
    VekFacade() = delete;
    static VekInterface& Instance();
    // A finished game, whatever its score, for a service that keeps the device's own rank board
    // (VekLocal); the publisher's SDK takes only a beaten best, through SaveRank.
    static void RecordGame(int score, int ship);

    // Tests only: makes `service` the one handed out (nullptr: the next call creates the
    // platform's again) and returns the one before. The game never replaces it.
    static VekInterface* SwapForTests(VekInterface* service);

  private:
    // Never deleted: the implementation lives for the rest of the process.
    static inline VekInterface* _instance = nullptr;
    static inline std::mutex _lock;
};

}  // namespace sv
