/*
 * Builds object trees and hands them to the scenes that own them. A spawn makes a detached copy
 * from a template, poses it, runs its build function and passes ownership to Runtime::Place, which
 * attaches it and decides whether it goes live now. A scene owns its roots through unique_ptr, so
 * keeping an object across loads means moving that pointer into the persistent scene.
 */
#include "platform/core/scene.h"

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace sv {

Scene::~Scene() = default;

GameObject& Scene::Create(std::string name) {
    auto go = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *go;
    go->scene_ = this;
    go->StampOrder();
    roots_.push_back(std::move(go));
    if (!building_) ref.GoLive(this, true);
    return ref;
}

// Walks every tree from its root, so inactive objects count too.
size_t Scene::ObjectCount() const {
    size_t n = 0;
    std::function<void(const GameObject&)> count = [&](const GameObject& g) {
        ++n;
        const Transform& t = g.transform();
        for (size_t i = 0; i < t.childCount(); ++i)
            count(t.GetChild(i).gameObject());
    };
    for (const auto& r : roots_)
        count(*r);
    return n;
}

// --- templates ---

Template::Template(std::string name, Pose pose, Build build)
    : def_(std::make_shared<const Def>(Def{std::move(name), pose, std::move(build)})) {}

Template Template::AnchoredAt(Ref<Transform> anchor) const {
    Template t = *this;
    t.anchor_ = anchor;
    return t;
}

const std::string& Template::name() const {
    // Gives an empty template a string that outlives the call, since a reference is returned.
    static const std::string empty;
    return def_ ? def_->name : empty;
}

Pose Template::pose() const {
    if (!def_) return {};
    Pose p = def_->pose;
    // A living anchor replaces position and rotation but not scale; once it is destroyed, the
    // definition's pose applies again.
    if (Transform* a = anchor_.get()) {
        p.position = a->position();
        p.rotation = a->rotation();
    }
    return p;
}

std::unique_ptr<GameObject> Template::Instantiate() const {
    if (!def_) throw NullRefError("spawn of an empty template");
    auto go = std::make_unique<GameObject>(def_->name);
    Pose p = pose();
    // Posed before build runs, so build can read or change the pose.
    go->transform().setLocalPosition(p.position);
    go->transform().setLocalRotation(p.rotation);
    go->transform().setLocalScale(p.scale);
    if (def_->build) def_->build(*go);
    return go;
}

GameObject& Spawn(const Template& t) {
    return Runtime::Get().Place(t.Instantiate(), nullptr);
}

GameObject& Spawn(const Template& t, Vec3 position, Quat rotation) {
    auto go = t.Instantiate();
    // Set after build, so these values win over its own, and before Place, so Awake already sees
    // them. The copy becomes a root, so local and world pose agree.
    go->transform().setLocalPosition(position);
    go->transform().setLocalRotation(rotation);
    return Runtime::Get().Place(std::move(go), nullptr);
}

GameObject& Spawn(const Template& t, Transform& parent) {
    return Runtime::Get().Place(t.Instantiate(), &parent);
}

void DontDestroyOnLoad(GameObject& object) {
    Runtime& rt = Runtime::Get();
    Transform& t = object.transform();
    if (t.parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + object.name());
        return;
    }
    Scene* from = object.scene();
    Scene& to = rt.persistentScene();
    // An object in no scene, or already kept, is left as it is.
    if (!from || from == &to) return;
    auto& roots = from->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() == &object) {
            object.StampOrder();
            to.roots_.push_back(std::move(*it));
            // The loop must end after this, because erase invalidates its iterator.
            roots.erase(it);
            object.SetSceneRecursive(&to);
            object.ReindexTree();
            return;
        }
    }
}

void Destroy(Object& target, float delay) {
    Runtime::Get().RequestDestroy(target, delay);
}

bool SendMessage(std::string_view objectName, std::string_view method, const std::string& text) {
    GameObject* go = GameObject::Find(objectName);
    if (!go) {
        Log::Warning("SendMessage: no active object named " + std::string(objectName) + "; " +
                     std::string(method) + " dropped");
        return false;
    }
    bool handled = false;
    for (size_t i = 0; i < go->components().size(); ++i) {
        if (auto* b = go->components()[i]->asBehaviour()) {
            // Disabled behaviours receive the call too. One that throws leaves handled unchanged,
            // and the rest are still called.
            Runtime::Guard("SendMessage", b, [&] { handled |= b->ReceiveMessage(method, text); });
        }
    }
    if (!handled)
        Log::Warning("SendMessage: " + std::string(objectName) + " has no receiver for " +
                     std::string(method) + "; dropped");
    return handled;
}

namespace detail {

// Visits the active scene first and stops when visit returns false, so FindObjectOfType prefers a
// match there over a persistent one.
void ForEachLoadedRoot(const std::function<bool(GameObject&)>& visit) {
    Runtime& rt = Runtime::Get();
    for (Scene* s : {&rt.activeScene(), &rt.persistentScene()}) {
        for (size_t i = 0; i < s->roots().size(); ++i)
            if (!visit(*s->roots()[i])) return;
    }
}

}  // namespace detail

}  // namespace sv
