/*
 * Start launches a coroutine that waits out the delay, then runs the action unless it is empty.
 */
#include "content/helpers/call_after.h"

namespace sv::content {

CallAfter::CallAfter(float seconds, std::function<void()> action)
    : seconds_(seconds), action_(std::move(action)) {}

void CallAfter::Start() {
    StartTask(Run());
}

Task CallAfter::Run() {
    co_await WaitForSeconds{seconds_};
    if (action_) action_();
}

}  // namespace sv::content
