/*
 * Keeps a table from name to the task handles started under it: Open starts a task and appends its
 * handle, Close stops and removes a single one, and GetListByName looks without adding the name.
 */
#include "ads/coroutines_manager.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"

namespace sv {

TaskHandle CoroutinesManager::Open(const std::string& name, Task funk, bool isForce) {
    auto it = dictIenumerator.find(name);
    if (it != dictIenumerator.end() && isForce) {
        Log::Info("Count" + std::to_string(it->second.size()));
        for (TaskHandle handle : it->second)
            StopTask(handle);
        // The name itself stays in the table, so `it` is still valid for the push below.
        it->second.clear();
    }
    if (it == dictIenumerator.end())
        it = dictIenumerator.emplace(name, std::vector<TaskHandle>{}).first;
    const TaskHandle handle = StartTask(std::move(funk));
    it->second.push_back(handle);
    return handle;
}

void CoroutinesManager::Close(const std::string& name, TaskHandle funk) {
    if (funk.empty()) return;
    auto it = dictIenumerator.find(name);
    if (it == dictIenumerator.end()) return;
    auto held = std::find(it->second.begin(), it->second.end(), funk);
    if (held == it->second.end()) return;
    StopTask(funk);
    it->second.erase(held);
}

const std::vector<TaskHandle>* CoroutinesManager::GetListByName(const std::string& name) const {
    auto it = dictIenumerator.find(name);
    // Points into the table, so a later Open or Close under this name changes the list the caller
    // sees.
    return it == dictIenumerator.end() ? nullptr : &it->second;
}

}  // namespace sv
