#include "platform/core/caches.h"

#include <mutex>
#include <utility>
#include <vector>

namespace sv {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::function<size_t()>>> caches;
};

// Never destroyed: caches register from their own statics, whose order of destruction is open.
Registry& TheRegistry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

void Caches::Register(std::string what, std::function<size_t()> release) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.caches.emplace_back(std::move(what), std::move(release));
}

std::string Caches::ReleaseAll() {
    Registry& r = TheRegistry();
    decltype(r.caches) caches;
    {
        // A release may take its own cache's lock; never hold this one meanwhile.
        std::lock_guard lock(r.mutex);
        caches = r.caches;
    }
    std::string summary;
    for (auto& [what, release] : caches)
        summary += (summary.empty() ? "" : ", ") + std::to_string(release()) + " " + what;
    return summary;
}

}  // namespace sv
