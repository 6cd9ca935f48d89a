/*
 * Builds the tree of game objects, brings it to life, and keeps the searches by tag in step with
 * it. AddChild and Attach assemble the tree; GoLive and RefreshActive then carry the active state
 * from parent to child and deliver the component hooks. Both update the tag index before the hooks
 * run, so a hook can already find its own object. Two counters record changes to watched trees and
 * to contact rules. Destroyed objects hand their emptied lists to shared pools, from which new
 * objects draw.
 */
#include "platform/core/game_object.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/task.h"

namespace sv {

// --- Tags ---

namespace {
struct TagTable {
    std::mutex mutex;
    std::array<std::string, Tags::kMaxTags> names{"Untagged"};
    int count = 1;
};
TagTable& TagState() {
    static TagTable t;
    return t;
}
}  // namespace

// Ids are given out in order of first use, starting at 1 after Untagged. Looking up an unknown tag
// registers it, so even a search for a tag that no object carries takes up a slot.
int Tags::Id(std::string_view tag) {
    TagTable& t = TagState();
    std::lock_guard lock(t.mutex);
    for (int i = 0; i < t.count; ++i)
        if (t.names[i] == tag) return i;
    if (t.count == kMaxTags) {
        Log::Error("tags: too many distinct tags; '" + std::string(tag) + "' reads as Untagged");
        return kUntagged;
    }
    t.names[t.count] = std::string(tag);
    return t.count++;
}

// The names sit in a fixed array and are not rewritten once their id is given out, so the
// reference stays valid. The id is not range-checked.
const std::string& Tags::Name(int id) {
    return TagState().names[id];
}

// --- the tag index ---

namespace {

// Room for a crowd of one tag (shots, enemies) from the first, so the lists do not grow in play.
constexpr size_t kTagRoom = 512;

// The live, active objects of each tag, in hierarchy order: the active scene's roots before
// the kept scene's, each root before what lies under it, siblings in their order.
struct TagIndex {
    std::array<std::vector<GameObject*>, Tags::kMaxTags> byTag;
    uint64_t stamps = 0;
    std::vector<const GameObject*> chainA, chainB;  // reused by the order test
};
TagIndex& Index() {
    static TagIndex t;
    return t;
}

// `g` and its ancestors, root last.
void Chain(const GameObject& g, std::vector<const GameObject*>& out) {
    out.clear();
    for (const Transform* t = &g.transform(); t; t = t->parent())
        out.push_back(&t->gameObject());
}

}  // namespace

// Stamps grow with each call, so an object stamped later sorts after its earlier siblings.
void GameObject::StampOrder() {
    orderStamp_ = ++Index().stamps;
}

void GameObject::SyncTagIndex() {
    // Untagged objects (most of a scene: the UI, the effects) are not indexed; a search for
    // "Untagged" walks the scenes.
    const bool want = live_ && activeInHierarchy_ && tagId_ != Tags::kUntagged;
    // The flag tells whether the object is in a list now, which makes repeated calls harmless. The
    // list is chosen by the current tag, so the tag must not change while the object is indexed.
    if (want == tagIndexed_) return;
    TagIndex& index = Index();
    std::vector<GameObject*>& list = index.byTag[tagId_];
    tagIndexed_ = want;
    if (!want) {
        list.erase(std::find(list.begin(), list.end(), this));
        return;
    }
    if (list.capacity() == 0) list.reserve(kTagRoom);
    // Before(a, b): a comes first in a walk of the scenes.
    auto before = [&index](const GameObject* a, const GameObject* b) {
        Chain(*a, index.chainA);
        Chain(*b, index.chainB);
        const Scene* kept = &Runtime::Get().persistentScene();
        auto rank = [kept](const GameObject* root) { return root->scene_ == kept ? 1 : 0; };
        // The chains end with the root, so reading them backwards goes from the root down. The
        // first pair that differs are siblings, or two roots, and their stamps decide: under one
        // root, anything below a child stamped 5 comes before anything below a child stamped 7.
        auto ia = index.chainA.rbegin(), ib = index.chainB.rbegin();
        if (rank(*ia) != rank(*ib)) return rank(*ia) < rank(*ib);
        for (; ia != index.chainA.rend() && ib != index.chainB.rend(); ++ia, ++ib)
            if (*ia != *ib) return (*ia)->orderStamp_ < (*ib)->orderStamp_;
        // Equal chains give false, as the binary search needs from a strict ordering.
        return ia == index.chainA.rend() && ib != index.chainB.rend();  // an ancestor first
    };
    list.insert(std::upper_bound(list.begin(), list.end(), this, before), this);
}

// Takes the whole tree out of the index, then puts it back at its present place. All removals come
// first: an entry left at its old position would break the sorting that the binary search for the
// next insertion relies on.
void GameObject::ReindexTree() {
    NoteChange();
    auto visit = [](auto& self, GameObject& g, bool in) -> void {
        const bool active = g.activeInHierarchy_;
        // A passing pretence that makes SyncTagIndex remove the object; the real state returns two
        // lines down, and no hook runs.
        if (!in) g.activeInHierarchy_ = false;
        g.SyncTagIndex();
        g.activeInHierarchy_ = active;
        for (auto& child : g.children_)
            self(self, *child, in);
    };
    visit(visit, *this, false);
    visit(visit, *this, true);
}

// --- watched trees ---

namespace {
uint64_t g_watchedChanges = 0;
}  // namespace

uint64_t GameObject::watchedChanges() {
    return g_watchedChanges;
}

namespace {
// Raised when a live object changes its tag, gains a component or has its react mask recomputed.
uint64_t g_contactRulesChanges = 0;
}  // namespace

uint64_t GameObject::contactRulesChanges() {
    return g_contactRulesChanges;
}

// Stops at the nearest watched ancestor, the object itself included, so one change counts once
// even where watched trees are nested.
void GameObject::NoteChange() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (t->gameObject().watched_) {
            ++g_watchedChanges;
            return;
        }
}

void GameObject::setTag(std::string_view tag) {
    const int id = Tags::Id(tag);
    if (id == tagId_) return;
    if (live_) ++g_contactRulesChanges;
    // The object must leave its old tag's list before the id changes, or the removal would look in
    // the wrong list. An indexed object is active by definition, so putting back true restores the
    // state it had.
    const bool indexed = tagIndexed_;
    if (indexed) {
        activeInHierarchy_ = false;
        SyncTagIndex();
        activeInHierarchy_ = true;
    }
    tagId_ = id;
    SyncTagIndex();
}

// --- Component ---

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
const std::string& Component::tag() const {
    return owner_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return owner_->CompareTag(t);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) owner_->NoteChange();
    // Here just the flag changes; ActivateComponents delivers OnEnable later if the component is
    // still enabled then.
    if (!owner_ || !owner_->isLive() || !owner_->activeInHierarchy() || !awoken_) return;
    if (on && !enableDelivered_) {
        // Set before the hook runs, so an OnEnable that disables its own component gets the
        // matching OnDisable.
        enableDelivered_ = true;
        Runtime::Guard("OnEnable", this, [this] { OnEnable(); });
    } else if (!on && enableDelivered_) {
        enableDelivered_ = false;
        Runtime::Guard("OnDisable", this, [this] { OnDisable(); });
    }
}

// --- GameObject ---

// --- storage of components and children ---

namespace {

// The lists of a destroyed object, emptied but keeping their capacity, for the next object:
// an object's component and child lists reach the heap only while the spares first fill.
// A fresh component list has room for as many components as any spawned object has.
constexpr size_t kComponentRoom = 8;
constexpr size_t kMaxSpares = 4096;

template <class T>
struct Spares {
    std::mutex mutex;
    std::vector<std::vector<T>> lists;

    // The room applies to a fresh list; a recycled one comes with the capacity it already had.
    std::vector<T> Take(size_t room) {
        {
            std::lock_guard lock(mutex);
            if (!lists.empty()) {
                std::vector<T> v = std::move(lists.back());
                lists.pop_back();
                return v;
            }
        }
        std::vector<T> v;
        v.reserve(room);
        return v;
    }
    void Give(std::vector<T>& v) {
        if (v.capacity() == 0) return;
        // Clearing can destroy objects whose destructors give lists back to this same pool, so it
        // comes before the lock, which cannot be taken twice by one thread.
        v.clear();
        std::lock_guard lock(mutex);
        if (lists.size() < kMaxSpares) lists.push_back(std::move(v));
    }
};

// Most objects have no children; those that have (a boss and its muzzles) have a few.
constexpr size_t kChildRoom = 8, kChildListsAhead = 64;

template <class T>
Spares<T>* SparesAhead(size_t count, size_t room) {
    // Not deleted, so objects destroyed late in the program's exit can still give their lists
    // back. Reserving the maximum keeps the pool's own list from growing later.
    auto* spares = new Spares<T>();
    spares->lists.reserve(kMaxSpares);
    spares->lists.resize(count);
    for (auto& list : spares->lists)
        list.reserve(room);
    return spares;
}

// Lists for a busy scene's objects are made up front.
constexpr size_t kComponentListsAhead = 1024;

Spares<std::unique_ptr<Component>>& ComponentLists() {
    static auto* s = SparesAhead<std::unique_ptr<Component>>(kComponentListsAhead, kComponentRoom);
    return *s;
}

Spares<std::unique_ptr<GameObject>>& ChildLists() {
    static auto* s = SparesAhead<std::unique_ptr<GameObject>>(kChildListsAhead, kChildRoom);
    return *s;
}
Spares<Transform*>& TransformChildLists() {
    static auto* s = SparesAhead<Transform*>(kChildListsAhead, kChildRoom);
    return *s;
}

}  // namespace

GameObject::GameObject(std::string name)
    : name_(std::move(name)), components_(ComponentLists().Take(kComponentRoom)) {
    transform_.owner_ = this;
}

GameObject::~GameObject() {
    // Children and components go first (members are destroyed in reverse order anyway, but
    // children may refer to components of ours in their destructors).
    children_.clear();
    components_.clear();
    ComponentLists().Give(components_);
    ChildLists().Give(children_);
    // The pointers in this list refer to children already destroyed; Give clears them without
    // following them.
    TransformChildLists().Give(transform_.children_);
}

void GameObject::ReserveChildren() {
    if (children_.capacity() == 0) children_ = ChildLists().Take(kChildRoom);
    if (transform_.children_.capacity() == 0)
        transform_.children_ = TransformChildLists().Take(kChildRoom);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // Refers to the component itself, not to its place in the list, so it stays good when a hook
    // adds components and the list grows.
    Component& added = *c;
    components_.push_back(std::move(c));
    if (auto* b = added.asBehaviour()) reactMask_ |= b->reactMask();
    if (live_) ++g_contactRulesChanges;
    if (live_) NoteChange();
    if (live_ && activeInHierarchy_) {
        if (!added.awoken_) {
            added.awoken_ = true;
            if (auto* b = added.asBehaviour()) Runtime::Get().RegisterBehaviour(*b);
            Runtime::Guard("Awake", &added, [&added] { added.Awake(); });
        }
        // Awake may have deactivated the object or disabled the component, or OnEnable may have
        // been delivered from within it, so all three are tested afresh.
        if (added.enabled_ && !added.enableDelivered_ && activeInHierarchy_) {
            added.enableDelivered_ = true;
            Runtime::Guard("OnEnable", &added, [&added] { added.OnEnable(); });
        }
    }
}

// A destroy request marks one object; what lies beneath it learns of it by looking up through its
// ancestors.
bool GameObject::destroyPending() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (t->gameObject().destroyRequested_) return true;
    return false;
}

// One behaviour that stays hittable keeps the whole object open to contacts.
bool GameObject::goneForContacts() const {
    if (!destroyPending()) return false;
    for (const auto& c : components_)
        if (auto* b = c->asBehaviour(); b && b->hittableUntilRemoved()) return false;
    return true;
}

void GameObject::RecomputeReactMask() {
    if (live_) ++g_contactRulesChanges;
    // Rebuilt from zero because merging can add bits but not drop them. Behaviours reacting to
    // tags 2 and 5 give 4 | 32 = 36.
    reactMask_ = 0;
    for (const auto& c : components_)
        if (auto* b = c->asBehaviour()) reactMask_ |= b->reactMask();
}

GameObject& GameObject::AddChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    GameObject& ref = *child;
    child->transform_.parent_ = &transform_;
    child->StampOrder();
    ReserveChildren();
    transform_.children_.push_back(&child->transform_);
    children_.push_back(std::move(child));
    // Last, because going live sorts the child by its parent and stamp, and its hooks may look at
    // the tree around it.
    if (live_) ref.GoLive(scene_, activeInHierarchy_);
    return ref;
}

void GameObject::ActivateComponents() {
    // Index loop: Awake or OnEnable may add components.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        if (!c->awoken_) {
            // Marked before the call, so a nested activation does not wake the component twice. If
            // a hook deactivates the object the loop ends, and the remaining components get their
            // hooks at the next activation.
            c->awoken_ = true;
            if (auto* b = c->asBehaviour()) Runtime::Get().RegisterBehaviour(*b);
            Runtime::Guard("Awake", c, [c] { c->Awake(); });
        }
        if (c->enabled_ && !c->enableDelivered_ && activeInHierarchy_) {
            c->enableDelivered_ = true;
            Runtime::Guard("OnEnable", c, [c] { c->OnEnable(); });
        }
    }
}

void GameObject::DeactivateComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enableDelivered_) {
            c->enableDelivered_ = false;
            Runtime::Guard("OnDisable", c, [c] { c->OnDisable(); });
        }
    }
    // After the OnDisable hooks, so a sequence started by one of them is stopped too.
    if (runningTasks > 0) Tasks::StopAllOnObject(this);
}

void GameObject::GoLive(Scene* scene, bool parentActive) {
    live_ = true;
    scene_ = scene;
    activeInHierarchy_ = parentActive && activeSelf_;
    SyncTagIndex();
    NoteChange();
    if (activeInHierarchy_) ActivateComponents();
    // The active state is read again for each child, since a hook may have changed it. A child
    // added by a hook above is already live; its flags keep this second pass from repeating hooks.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->GoLive(scene, activeInHierarchy_);
}

// Leaves the tag index alone, though its order depends on the root's scene; ReindexTree does the
// sorting again.
void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_)
        child->SetSceneRecursive(scene);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent_;
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    // Before going live no hooks run and the children are not told; GoLive works out their state
    // from the top.
    if (!live_) {
        activeInHierarchy_ = parentActive && activeSelf_;
        return;
    }
    RefreshActive(parentActive);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged result ends the descent: a child switched off itself stays inactive when its
    // parent wakes, and so does everything below it.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    SyncTagIndex();
    NoteChange();
    if (now)
        ActivateComponents();
    else
        DeactivateComponents();
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->RefreshActive(activeInHierarchy_);
}

// --- scene queries ---

namespace {
template <class Pred>
GameObject* FindActive(GameObject& go, const Pred& pred) {
    // An inactive object hides its whole subtree, so the search need not descend.
    if (!go.activeInHierarchy()) return nullptr;
    if (pred(go)) return &go;
    Transform& t = go.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        if (GameObject* found = FindActive(t.GetChild(i).gameObject(), pred)) return found;
    return nullptr;
}

template <class Pred>
GameObject* FindInLoaded(const Pred& pred) {
    GameObject* found = nullptr;
    detail::ForEachLoadedRoot([&](GameObject& root) {
        found = FindActive(root, pred);
        return found == nullptr;
    });
    return found;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
    // Names have no index, so this walks the active objects until one matches.
    return FindInLoaded([name](const GameObject& g) { return g.name() == name; });
}

namespace {
void CollectUntagged(GameObject& g, std::vector<GameObject*>& out) {
    if (!g.activeInHierarchy()) return;
    if (g.tagId() == Tags::kUntagged) out.push_back(&g);
    Transform& t = g.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        CollectUntagged(t.GetChild(i).gameObject(), out);
}
}  // namespace

GameObject* GameObject::FindWithTag(std::string_view tag) {
    const int id = Tags::Id(tag);
    if (id == Tags::kUntagged)
        return FindInLoaded([](const GameObject& g) { return g.tagId() == Tags::kUntagged; });
    const std::vector<GameObject*>& found = Index().byTag[id];
    // The list is in hierarchy order, so its front is the object a walk of the scenes would meet
    // first.
    return found.empty() ? nullptr : found.front();
}

void GameObject::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) {
    const int id = Tags::Id(tag);
    if (id == Tags::kUntagged) {
        out.clear();
        detail::ForEachLoadedRoot([&out](GameObject& root) {
            CollectUntagged(root, out);
            return true;
        });
        return;
    }
    const std::vector<GameObject*>& found = Index().byTag[id];
    // A copy, so the caller may destroy or retag the objects while going through them; the index
    // can change meanwhile.
    out.assign(found.begin(), found.end());
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    FindGameObjectsWithTag(tag, out);
    return out;
}

GameObject& GameObject::Create(std::string name) {
    return Runtime::Get().activeScene().Create(std::move(name));
}

}  // namespace sv
