#pragma once
// CoroutinesManager: runs timed sequences on its own object under a name (the ad units' retry
// sequences, "<adkey>_Wait"). It does not survive scene loads: a load ends it with every
// sequence it runs, and the next Instance() makes a new one with an empty table.

#include <map>
#include <string>
#include <vector>

#include "ads/singleton_mono.h"
#include "platform/core/task.h"

namespace sv {

class CoroutinesManager final : public SingletonMono<CoroutinesManager> {
  public:
    // Handles of the sequences started under each name; finished ones stay listed.
    std::map<std::string, std::vector<TaskHandle>> dictIenumerator;

    // Starts `funk` under `name`. With `isForce`, the sequences already under that name are
    // stopped first (logged as "Count" + how many); without, they go on beside it.
    TaskHandle Open(const std::string& name, Task funk, bool isForce);
    // Stops `funk` if it was started under `name`; anything else changes nothing.
    void Close(const std::string& name, TaskHandle funk);
    // nullptr when `name` is not in the table.
    const std::vector<TaskHandle>* GetListByName(const std::string& name) const;
};

}  // namespace sv
