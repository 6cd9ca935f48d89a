/*
 * Keeps a table of scene recipes and decides when one of them replaces the open scenes. LoadScene
 * and LoadSceneAsync only record a request; ApplyPendingSwitch carries out at most one per call
 * and hands the recipe's build function to the runtime. The shared state has no lock, so these
 * calls must not overlap between threads.
 */
#include "platform/core/scene_manager.h"

#include <map>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace sv {
namespace {

struct State {
    std::map<std::string, SceneRecipe> recipes;
    std::string pendingSync;
    std::shared_ptr<AsyncOperation> pendingAsync;
    std::string activeName;
    uint64_t switches = 0;
};

State& S() {
    static State s;
    return s;
}

// Needs a registered name, since at() throws otherwise; callers check Exists first and no recipe
// is ever removed. Name and count change before the runtime is called, so code it runs from there
// sees the new values.
void Switch(const std::string& name) {
    const SceneRecipe& recipe = S().recipes.at(name);
    S().activeName = name;
    ++S().switches;
    Runtime::Get().SwitchScene(name, recipe.build);
}

}  // namespace

bool AsyncOperation::prepared() const {
    if (!job_ || !job_->isDone()) return false;
    // A deterministic load started in frame 10 counts as prepared from frame 11 at the earliest,
    // even if its job ended in frame 10.
    return !AsyncWork::deterministic() || Time::frameCount() > startFrame_;
}

float AsyncOperation::progress() const {
    if (done_) return 1.0f;
    if (prepared()) return 0.9f;
    // How far a worker has got at this moment is not a deterministic run's to see.
    if (!job_ || AsyncWork::deterministic()) return 0.0f;
    return 0.9f * job_->progress();  // below 0.9 until every step is done
}

void SceneManager::Register(const std::string& name, SceneRecipe recipe) {
    S().recipes[name] = std::move(recipe);
}

bool SceneManager::Exists(const std::string& name) {
    return S().recipes.count(name) > 0;
}

std::vector<std::string> SceneManager::Names() {
    std::vector<std::string> names;
    for (auto& [n, r] : S().recipes)
        names.push_back(n);
    return names;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("scene: no scene named " + name);
        return;
    }
    // A second request before the switch overwrites the first, so the last one wins.
    S().pendingSync = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("scene: no scene named " + name);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    op->startFrame_ = Time::frameCount();
    op->job_ = AsyncJob::Run(S().recipes.at(name).prepare);
    // One slot: a later load takes it over, and the earlier operation then never activates.
    S().pendingAsync = op;
    return op;
}

void SceneManager::LoadSceneNow(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("scene: no scene named " + name);
        return;
    }
    for (const auto& step : S().recipes.at(name).prepare.steps)
        step();
    Switch(name);
}

const std::string& SceneManager::activeSceneName() {
    return S().activeName;
}

uint64_t SceneManager::switches() {
    return S().switches;
}

bool SceneManager::ApplyPendingSwitch() {
    State& s = S();
    if (!s.pendingSync.empty()) {
        // Emptied before the switch, so a LoadScene made during it stays as a new request instead
        // of being wiped.
        std::string name = std::exchange(s.pendingSync, {});
        Switch(name);
        return true;
    }
    // The local copy keeps the operation alive past the reset below, even if the caller has
    // dropped its own pointer.
    if (auto op = s.pendingAsync) {
        if (op->allowSceneActivation && op->prepared()) {
            s.pendingAsync.reset();
            Switch(op->scene_);
            op->done_ = true;
            return true;
        }
    }
    return false;
}

void SceneManager::ResetPending() {
    S().pendingSync.clear();
    // Waits so that no preparation step is still running once the operation is dropped. Recipes
    // and the switch count survive a reset.
    if (S().pendingAsync && S().pendingAsync->job_) S().pendingAsync->job_->Wait();
    S().pendingAsync.reset();
    S().activeName.clear();
}

}  // namespace sv
