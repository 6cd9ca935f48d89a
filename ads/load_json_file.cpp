/*
 * Fetches a JSON file in a coroutine, keeps the parsed document and builds unit-id tables from it
 * on demand. InitJson must have succeeded, as its action signals, before the queries have a
 * document to read.
 */
#include "ads/load_json_file.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/io/assets.h"

namespace sv {

void LoadJsonFile::Awake() {
    SingletonMono::Awake();
    DontDestroyOnLoad(gameObject());
}

std::string LoadJsonFile::PathOf(const std::string& fileName) {
    return Assets::Path("AdIDText/" + fileName + ".json");
}

void LoadJsonFile::InitJson(const std::string& fileName, std::function<void()> action,
                            FailedAction onfailed) {
    StartTask(Fetch(PathOf(fileName), std::move(action), std::move(onfailed)));
}

// The arguments are taken by value because the coroutine outlives the InitJson call that started
// it.
Task LoadJsonFile::Fetch(std::string path, std::function<void()> action, FailedAction onfailed) {
    const std::shared_ptr<FetchRequest> request = Assets::FetchText(path);
    // The wait condition holds a bare pointer; the shared pointer in the coroutine keeps the
    // request alive meanwhile.
    const FetchRequest* pending = request.get();
    co_await WaitUntil{[pending] { return pending->isDone(); }};

    std::string problem = request->error();
    if (problem.empty()) {
        try {
            // A parse error throws before the assignment, so the former document and its tables
            // both stay. After a success the tables are stale and are cleared.
            jsonData = JsonValue::Parse(request->text());
            unitIds_.clear();
        } catch (const JsonError& e) {
            problem = e.what();
        }
    }
    if (!problem.empty()) {
        Log::Error(problem);
        if (onfailed) onfailed(problem);
        co_return;
    }
    Log::Info("json内容：" + request->text());
    if (action) action();
}

// A table is stored only once complete, so a bad row throws again on the next call. Tables already
// handed out outlive a later fetch.
std::shared_ptr<const UnitIdTable> LoadJsonFile::UnitIds(const std::string& key) {
    if (auto it = unitIds_.find(key); it != unitIds_.end()) return it->second;
    auto table = std::make_shared<UnitIdTable>();
    for (const auto& row : GetObjectsByKeys<std::string>(key)) {
        if (row.empty()) continue;
        // ["b1", "x"] maps b1 to x, [] is skipped, and ["b1"] throws.
        if (row.size() < 2)
            throw std::out_of_range("ad-unit file: a \"" + key + "\" row holds only the key \"" +
                                    row[0] + "\", no unit id");
        table->emplace(row[0], row[1]);  // the first row of a key wins
    }
    unitIds_.emplace(key, table);
    return table;
}

std::string LoadJsonFile::GetStrByKey(const std::string& key) const {
    return jsonData[key].textForm();
}

}  // namespace sv
