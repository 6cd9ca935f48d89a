#include "ads/load_json_file.h"

#include <memory>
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

Task LoadJsonFile::Fetch(std::string path, std::function<void()> action, FailedAction onfailed) {
    const std::shared_ptr<FetchRequest> request = Assets::FetchText(path);
    const FetchRequest* pending = request.get();
    co_await WaitUntil{[pending] { return pending->isDone(); }};

    std::string problem = request->error();
    if (problem.empty()) {
        try {
            jsonData = JsonValue::Parse(request->text());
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

std::string LoadJsonFile::GetStrByKey(const std::string& key) const {
    return jsonData[key].textForm();
}

}  // namespace sv
