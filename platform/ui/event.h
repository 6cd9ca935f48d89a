#pragma once
// A UI event: listeners added in order and called in order.

#include <functional>
#include <utility>
#include <vector>

namespace sv {

template <class... Args>
class Event {
public:
    void AddListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(Args... args) const {
        // Copy: a listener may add listeners or destroy the widget.
        auto copy = listeners_;
        for (auto& l : copy) l(args...);
    }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace sv
