#pragma once
// The runtime: the loaded scenes, the behaviour lists and the lifecycle phases of a frame.
// The frame itself (platform/app/frame.h) calls these phases in order.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/scene.h"

namespace sv {

class Collider2D;

class Runtime {
  public:
    static Runtime& Get();
    // Destroys every object of every scene and empties all lists: a fresh engine, for tests
    // and for the end of a run. Time, timed sequences and the services' reset hooks are reset
    // too; the registered scenes stay.
    static void Reset();

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }

    // --- frame phases, in the order the frame runs them ---
    void StartNewBehaviours();
    void UpdateBehaviours();
    void ApplyPendingDestroys();

    // Delivers a trigger contact to every enabled behaviour of `self`'s active object.
    void DispatchTriggerEnter(GameObject& self, Collider2D& other);
    // Runs `call` and logs whatever escapes it; `what` names the call in the log line. A
    // template, so the every-frame calls (Update of every behaviour) pay no std::function.
    template <class Call>
    static void Guard(const char* what, const Component* c, Call&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            LogEscaped(what, c, e.what());
        } catch (...) {
            LogEscaped(what, c, nullptr);
        }
    }
    // The log line of an exception that escaped `what` of `c` (message null: not a
    // std::exception).
    static void LogEscaped(const char* what, const Component* c, const char* message);

    size_t LiveObjectCount() const;

    // Replaces the active scene by a new one built by `build`: everything not kept across
    // loads is destroyed first. Used by the scene manager at the end of a frame.
    void SwitchScene(const std::string& name, const std::function<void(Scene&)>& build);
    // Puts a built copy into the active scene (as a root) or under `parent`, then makes it live.
    GameObject& Place(std::unique_ptr<GameObject> go, Transform* parent);
    // Functions run by Reset (physics worlds, tweens and other services keep state here).
    static void AddResetHook(std::function<void()> hook);

  private:
    friend class GameObject;
    friend class Behaviour;
    friend void Destroy(Object&, float);
    friend void DontDestroyOnLoad(GameObject&);
    Runtime();
    void RegisterBehaviour(Behaviour& b);
    void QueueStart(Behaviour& b);
    void RequestDestroy(Object& target, float delay);
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void RunDisable(GameObject& go);
    void RunDestroyHooks(GameObject& go);
    void CompactBehaviours();
    void DropFromUpdates(Behaviour& b);

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    // The behaviours whose Update runs, in creation order; nullptr where one was destroyed or
    // turned out to have no Update of its own.
    std::vector<Behaviour*> behaviours_;
    size_t holes_ = 0;
    std::vector<Ref<Behaviour>> startQueue_;
    std::vector<Ref<Behaviour>> starting_;  // reused buffer
    struct PendingDestroy {
        Ref<Object> target;
        float remaining;
        long requestedFrame;
    };
    std::vector<PendingDestroy> delayed_;
    std::vector<Ref<Object>> dueNow_;
    std::vector<Ref<Object>> applying_;  // reused buffer
};

}  // namespace sv
