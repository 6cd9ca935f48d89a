#pragma once
// A UI event: listeners added in order and called in order.

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace sv {

template <class... Args>
class Event {
  public:
    void AddListener(std::function<void(Args...)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(Args... args) const {
        // Copy: a listener may add listeners or destroy the widget.
        auto copy = listeners_;
        for (auto& l : copy) {
            // A failing listener ends only itself; the ones after it still hear the event.
            try {
                l(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("ui: event listener failed: ") + e.what());
            } catch (...) {
                Log::Error("ui: event listener failed");
            }
        }
    }
    size_t listenerCount() const { return listeners_.size(); }

  private:
    std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace sv
