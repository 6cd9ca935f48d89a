#pragma once
// LoadJsonFile: fetches and parses the ad-unit file once, then answers queries on it by member
// name. Its object survives scene loads, so the document lives for the rest of the process.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/singleton_mono.h"
#include "platform/core/task.h"
#include "platform/io/json.h"

namespace sv {

// Unit key -> unit id of one list of the ad-unit file.
using UnitIdTable = std::map<std::string, std::string>;

class LoadJsonFile final : public SingletonMono<LoadJsonFile> {
  public:
    using FailedAction = std::function<void(const std::string& problem)>;

    JsonValue jsonData;  // null until a fetch has succeeded

    // Assets folder + "/AdIDText/" + fileName + ".json".
    static std::string PathOf(const std::string& fileName);

    // Fetches the file as a timed sequence on this object and returns at once. `action` runs
    // once the document is parsed; `onfailed`, if given, gets the fetch's or parser's error
    // text instead (after it has been logged).
    void InitJson(const std::string& fileName, std::function<void()> action,
                  FailedAction onfailed = {});

    // The queries throw JsonError naming the member when it is missing or of another shape.
    std::string GetStrByKey(const std::string& key) const;
    template <class T>
    T GetObjectByKey(const std::string& key) const {
        return jsonData[key].get<T>();
    }
    template <class T>
    std::vector<T> GetObjectsByKey(const std::string& key) const {
        return jsonData[key].get<std::vector<T>>();
    }
    template <class T>
    std::vector<std::vector<T>> GetObjectsByKeys(const std::string& key) const {
        return jsonData[key].get<std::vector<std::vector<T>>>();
    }

    // The key-to-id table of list `key` (its rows in order, the first row of a key wins, empty
    // rows skipped), made once per fetched document and shared by every unit of that list:
    // a table of its own in each unit would cost the square of the number of rows. Throws as
    // GetObjectsByKeys does, and std::out_of_range for a row with a key but no id.
    std::shared_ptr<const UnitIdTable> UnitIds(const std::string& key);

  private:
    void Awake() override;
    Task Fetch(std::string path, std::function<void()> action, FailedAction onfailed);

    std::map<std::string, std::shared_ptr<const UnitIdTable>> unitIds_;  // of jsonData
};

}  // namespace sv
