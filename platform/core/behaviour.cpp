/*
 * Keeps a behaviour's tag mask and its named message handlers, and on destruction takes it out of
 * the runtime's updates and stops its timed sequences.
 */
#include "platform/core/behaviour.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"

namespace sv {

Behaviour::Behaviour() {
    behaviour_ = this;
}

Behaviour::~Behaviour() {
    Runtime::Get().DropFromUpdates(*this);
    Tasks::StopAllOf(*this);
}

void Behaviour::ReactTo(std::initializer_list<std::string_view> tags) {
    reactMask_ = 0;
    for (std::string_view t : tags)
        reactMask_ |= 1ull << Tags::Id(t);
    // The owner caches its behaviours' masks combined, so it must recompute them now; before
    // attachment there is nothing to refresh, because Attach merges the mask.
    if (hasOwner()) gameObject().RecomputeReactMask();
}

void Behaviour::AddMessage(std::string method, std::function<void(const std::string&)> handler) {
    if (!messages_) messages_ = std::make_unique<Messages>();
    messages_->emplace_back(std::move(method), std::move(handler));
}

bool Behaviour::ReceiveMessage(std::string_view method, const std::string& text) {
    if (!messages_) return false;
    for (auto& [name, handler] : *messages_) {
        if (name == method) {
            handler(text);
            return true;
        }
    }
    return false;
}

}  // namespace sv
