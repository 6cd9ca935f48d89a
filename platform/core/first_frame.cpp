/*
 * Holds actions back while a first frame is awaited and releases them in order once it is shown;
 * otherwise an action runs inside the call to Then.
 */
#include "platform/core/first_frame.h"

#include <utility>
#include <vector>

namespace sv::FirstFrame {
namespace {

struct State {
    bool awaited = false;
    std::vector<std::function<void()>> waiting;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Then(std::function<void()> action) {
    if (!action) return;
    if (S().awaited)
        S().waiting.push_back(std::move(action));
    else
        action();
}

void Awaited() {
    S().awaited = true;
}

void Shown() {
    State& s = S();
    s.awaited = false;
    // An action may ask for more: it runs at once now.
    std::vector<std::function<void()>> due = std::move(s.waiting);
    s.waiting.clear();
    for (auto& action : due)
        action();
}

void Dropped() {
    // Lowering the flag makes later calls to Then run at once instead of queueing.
    S().awaited = false;
    S().waiting.clear();
}

}  // namespace sv::FirstFrame
