#pragma once
// Scenes, templates, spawning and destruction.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"

namespace sv {

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }

    // A new root object. Inside a scene builder it goes live (Awake, OnEnable) once the whole
    // scene is built; otherwise at once.
    GameObject& Create(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    size_t ObjectCount() const;

  private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;
    friend void DontDestroyOnLoad(GameObject&);
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool building_ = false;
};

struct Pose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

// A factory for an object tree: a name, a default pose and a function that adds the components
// and children and wires their references. Copies share the one definition.
class Template {
  public:
    using Build = std::function<void(GameObject&)>;
    Template() = default;
    Template(std::string name, Pose pose, Build build);
    // The same template whose own pose is the current world pose of `anchor` (an object placed
    // in the scene, such as a muzzle point), read at spawn time.
    Template AnchoredAt(Ref<Transform> anchor) const;

    explicit operator bool() const { return static_cast<bool>(def_); }
    const std::string& name() const;
    // The pose a copy takes when spawned with no position given.
    Pose pose() const;

    // Builds a copy that is not yet in any scene, posed by the template (runtime only).
    std::unique_ptr<GameObject> Instantiate() const;

  private:
    struct Def {
        std::string name;
        Pose pose;
        Build build;
    };
    std::shared_ptr<const Def> def_;
    Ref<Transform> anchor_;
};

// Spawns a copy with the template's own pose.
GameObject& Spawn(const Template& t);
// Spawns a copy at a world position and rotation (scale: the template's).
GameObject& Spawn(const Template& t, Vec3 position, Quat rotation);
// Spawns a copy as a child of `parent`, placed relative to it by the template's own pose.
GameObject& Spawn(const Template& t, Transform& parent);

// Destroys an object (with its children) or a single component at the end of the current
// frame, or once `delay` seconds of scaled time have passed. Until then it stays readable.
void Destroy(Object& target, float delay = 0);
inline void Destroy(const Ref<GameObject>& target, float delay = 0) {
    if (GameObject* g = target.get()) Destroy(*g, delay);
}
// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject& object);

// The first component of type T on an active object of the loaded scenes.
template <class T>
T* FindObjectOfType();

// Calls `method` with `text` on the behaviours of the active object named `objectName`, as a
// native SDK does. A call that finds no such object or method is dropped with one warning and
// the caller goes on (a native SDK cannot be told); false then.
bool SendMessage(std::string_view objectName, std::string_view method, const std::string& text);

namespace detail {
void ForEachLoadedRoot(const std::function<bool(GameObject&)>& visit);
}

template <class T>
T* FindObjectOfType() {
    T* found = nullptr;
    detail::ForEachLoadedRoot([&](GameObject& root) {
        found = root.GetComponentInChildren<T>();
        return found == nullptr;
    });
    return found;
}

}  // namespace sv
