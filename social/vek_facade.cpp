#include "social/vek_facade.h"

#include "social/vek_android.h"

namespace sv {

VekInterface& VekFacade::Instance() {
    std::lock_guard<std::mutex> hold(_lock);
    if (_instance == nullptr) _instance = new VekAndroid();
    return *_instance;
}

}  // namespace sv
