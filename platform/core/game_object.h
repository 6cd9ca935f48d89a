#pragma once
// GameObject: a named, tagged node of a scene. It owns its components and its children.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sv {

class Scene;
class Behaviour;

// dynamic_cast<T*>(c) for a component, as one type compare when T is a final class (most of
// the engine's are): the UI's walk and GetComponent ask it for every component of every
// object, every frame, and a failed dynamic_cast walks the whole class chain.
template <class T, class C>
T* ComponentAs(C* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_final_v<Plain>) {
        return c && typeid(*c) == typeid(Plain) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

// Tags are interned: an object holds a small id, compared without string work.
class Tags {
  public:
    static constexpr int kMaxTags = 64;
    static int Id(std::string_view tag);
    static const std::string& Name(int id);
    static constexpr int kUntagged = 0;
};

class GameObject final : public Object {
  public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return Tags::Name(tagId_); }
    int tagId() const { return tagId_; }
    void setTag(std::string_view tag);
    bool CompareTag(std::string_view tag) const { return this->tag() == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs OnEnable / OnDisable of the components whose state changes, in this object and its
    // children; making an object inactive also stops its timed sequences.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    // False while a template or scene builder is still putting the object together.
    bool isLive() const { return live_; }
    // A destroy of this object or of one above it is due at the end of this frame (the object
    // stays readable until then). A destroy after a delay counts only once it falls due.
    bool destroyPending() const;
    // Destroyed in this frame and no longer taking contacts (Behaviour::StayHittableUntilRemoved).
    bool goneForContacts() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return const_cast<Transform*>(&transform_);
        } else {
            for (const auto& c : components_)
                if (auto* t = ComponentAs<T>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T>
    T* GetComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Bitmask of the tags that behaviours on this object react to in trigger contacts.
    uint64_t reactMask() const { return reactMask_; }
    void RecomputeReactMask();
    // Counts changes of a live object's tag or react mask: physics keeps a copy of both by each
    // collider (read for every candidate pair) and refreshes it when this moves.
    static uint64_t contactRulesChanges();

    // --- scene queries (active scene, then the objects kept across scene loads) ---
    // The first active object named `name`; nullptr if none.
    static GameObject* Find(std::string_view name);
    // The first active object tagged `tag` in hierarchy order; nullptr if none. The tag
    // queries read an index of the live active objects by tag, kept in hierarchy order, so
    // they cost the matches, not a walk of every scene.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // The same into `out` (cleared first), for callers that look every frame.
    static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);
    // A new empty object of that name in the active scene, live at once.
    static GameObject& Create(std::string name);
    // A new empty child object; it goes live with this object.
    GameObject& AddChild(std::string name);

    int runningTasks = 0;  // timed sequences owned by this object; maintained by the scheduler

    // A watched object (a UI canvas) counts every change of activity, components, their
    // enabling and parents at or under it, so a system that reads the tree can tell that
    // nothing moved since it last looked.
    void setWatched(bool on) { watched_ = on; }
    static uint64_t watchedChanges();

  private:
    friend class Component;
    friend class Transform;
    friend class Runtime;
    friend void DontDestroyOnLoad(GameObject&);
    friend class Scene;
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    // Runs Awake/OnEnable of everything under this object once it has become live.
    void GoLive(Scene* scene, bool parentActive);
    void ActivateComponents();
    void DeactivateComponents();
    void SetSceneRecursive(Scene* scene);
    // Gives the child lists the room of a destroyed object's, before the first child.
    void ReserveChildren();
    // Its place among its siblings (or the scene's roots): a stamp that grows with every
    // append, so siblings' stamps ascend in their order.
    void StampOrder();
    // Keeps this object's entry in the tag index in step with its live, active state.
    void SyncTagIndex();
    // Takes this object and everything under it out of the index, then back in where they
    // now stand (after a move in the hierarchy or to another scene).
    void ReindexTree();
    // Counts a change of this object for the watched tree it lies in, if any.
    void NoteChange() const;

    std::string name_;
    int tagId_ = Tags::kUntagged;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;
    bool destroyRequested_ = false;
    uint64_t reactMask_ = 0;
    uint64_t orderStamp_ = 0;
    bool tagIndexed_ = false;
    bool watched_ = false;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren() const {
    if (activeInHierarchy_)
        if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace sv
