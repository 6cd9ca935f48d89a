#include "social/vek_facade.h"

#include "social/vek_android.h"
#include "social/vek_local.h"

namespace sv {

VekInterface& VekFacade::Instance() {
    std::lock_guard<std::mutex> hold(_lock);
    // The phone platform's build talks to the publisher's SDK; elsewhere there is none, and the
    // device keeps its own rank board.
#if defined(__ANDROID__)
    if (_instance == nullptr) _instance = new VekAndroid();
#else
    if (_instance == nullptr) _instance = new VekLocal();
#endif
    return *_instance;
}

VekInterface* VekFacade::SwapForTests(VekInterface* service) {
    std::lock_guard<std::mutex> hold(_lock);
    VekInterface* before = _instance;
    _instance = service;
    return before;
}

void VekFacade::RecordGame(int score, int ship) {
    if (auto* local = dynamic_cast<VekLocal*>(&Instance())) local->RecordGame(score, ship);
}

}  // namespace sv
