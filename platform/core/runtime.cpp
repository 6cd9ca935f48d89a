/*
 * Drives the life of objects and behaviours: registration, first Start, per-frame Update, trigger
 * delivery, destruction and scene switches. A new behaviour enters both the update list and the
 * start queue, and Update passes it over until the start phase has marked it started. Destroy
 * requests only queue handles; ApplyPendingDestroys later runs the hooks and frees the objects, so
 * a script can request its own destruction from its Update. Script callbacks such as Update and
 * OnDestroy go through Guard, so one that throws does not stop the others.
 */
#include "platform/core/runtime.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/task.h"
#include "platform/core/time.h"

namespace sv {

namespace {
// A function-local static, so a hook can be added from another file's static initialiser, before
// this file's own globals exist.
std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// The class name of a component without its namespaces ("PlayerMove" for sv::PlayerMove).
std::string TypeName(const Component* c) {
    if (!c) return "?";
    const char* mangled = typeid(*c).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Searching back from the first '<' ignores scopes inside template arguments: sv::Box<sv::Foo>
    // becomes Box<sv::Foo>. With no '<', find gives npos and rfind covers the whole name.
    const size_t scopeEnd = name.rfind("::", name.find('<'));
    return scopeEnd == std::string::npos ? name : name.substr(scopeEnd + 2);
}
}  // namespace

namespace {
// Room for a busy scene up front, so the lists do not grow in play.
constexpr size_t kBehaviourRoom = 2048, kQueueRoom = 512;
// How many behaviours ahead the update loop asks the memory for.
constexpr size_t kFetchAhead = 8;
}  // namespace

Runtime::Runtime()
    : active_(std::make_unique<Scene>("")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    behaviours_.reserve(kBehaviourRoom);
    // Each queue trades buffers with its partner when it is drained, so both of a pair get the
    // room.
    for (auto* list : {&startQueue_, &starting_})
        list->reserve(kQueueRoom);
    for (auto* list : {&dueNow_, &applying_})
        list->reserve(kQueueRoom);
    delayed_.reserve(kQueueRoom);
}

Runtime& Runtime::Get() {
    static Runtime* rt = new Runtime();  // lives for the process; Reset empties it
    return *rt;
}

void Runtime::AddResetHook(std::function<void()> hook) {
    ResetHooks().push_back(std::move(hook));
}

// Each scene is emptied from the back until nothing is left, so a root that an OnDestroy adds to
// it meanwhile goes too. The queues are cleared only afterwards, because those same hooks can add
// to them.
void Runtime::Reset() {
    Runtime& rt = Get();
    for (Scene* s : {rt.active_.get(), rt.persistent_.get()}) {
        while (!s->roots_.empty())
            rt.DestroyNow(*s->roots_.back());
    }
    rt.active_ = std::make_unique<Scene>("");
    rt.delayed_.clear();
    rt.dueNow_.clear();
    rt.startQueue_.clear();
    rt.CompactBehaviours();
    Tasks::Reset();
    for (auto& hook : ResetHooks())
        hook();
    SceneManager::ResetPending();
    Time::Reset();
    Application::ResetQuit();
}

void Runtime::LogEscaped(const char* what, const Component* c, const char* message) {
    if (message)
        Log::Error(std::string("exception in ") + TypeName(c) + "." + what + ": " + message);
    else
        Log::Error(std::string("exception in ") + TypeName(c) + "." + what);
}

// --- behaviour lists ---

void Runtime::RegisterBehaviour(Behaviour& b) {
    b.updateIndex_ = static_cast<uint32_t>(behaviours_.size());
    behaviours_.push_back(&b);
    QueueStart(b);
}

// Leaves a nullptr instead of erasing, so a running update loop keeps its place and the other
// indices stay right. UINT32_MAX then fails the range check, so a second call changes nothing and
// the hole is counted once.
void Runtime::DropFromUpdates(Behaviour& b) {
    if (b.updateIndex_ < behaviours_.size() && behaviours_[b.updateIndex_] == &b) {
        behaviours_[b.updateIndex_] = nullptr;
        b.updateIndex_ = UINT32_MAX;
        ++holes_;
    }
}

// startQueued_ stays set while a disabled behaviour waits, so queueing it again adds no second
// entry.
void Runtime::QueueStart(Behaviour& b) {
    if (b.startQueued_ || b.started_) return;
    b.startQueued_ = true;
    startQueue_.push_back(Ref<Behaviour>(b));
}

// Slides entries down in order and rewrites their indices: [A, null, C] becomes [A, C] with C at
// 1. Doing this in the middle of UpdateBehaviours would make that loop skip entries.
void Runtime::CompactBehaviours() {
    if (holes_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < behaviours_.size(); ++r) {
        if (Behaviour* b = behaviours_[r]) {
            b->updateIndex_ = static_cast<uint32_t>(w);
            behaviours_[w++] = b;
        }
    }
    behaviours_.resize(w);
    holes_ = 0;
}

// Repeats until a pass starts nothing. With A enabled and C disabled, pass one starts A and
// requeues C; if A's Start spawned B, pass two starts B and requeues C; pass three finds only C,
// makes no progress and ends, leaving C queued for the next frame.
void Runtime::StartNewBehaviours() {
    // A Start may spawn objects whose own Start then runs in this same phase.
    while (!startQueue_.empty()) {
        starting_.swap(startQueue_);
        startQueue_.clear();
        bool progressed = false;
        for (Ref<Behaviour>& ref : starting_) {
            Behaviour* b = ref.get();
            if (!b || b->started_) continue;
            if (!b->isActiveAndEnabled()) {
                startQueue_.push_back(ref);  // starts once it is active and enabled
                continue;
            }
            // Set before the call, so a Start that throws is not run again.
            b->started_ = true;
            b->startQueued_ = false;
            progressed = true;
            Guard("Start", b, [b] { b->Start(); });
        }
        starting_.clear();
        if (!progressed) break;
    }
}

void Runtime::UpdateBehaviours() {
    // Behaviours added during this phase have not started, so they are skipped this frame.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        // A scene of thousands does not fit in the cache: fetch the behaviours a few turns ahead.
        if (i + kFetchAhead < behaviours_.size()) __builtin_prefetch(behaviours_[i + kFetchAhead]);
        // Read from the vector each turn, since an Update can add behaviours and move its storage.
        Behaviour* b = behaviours_[i];
        // Enabled on an active object, read from the behaviour alone: OnEnable has been
        // delivered and OnDisable has not followed.
        if (!b || !b->started_ || !b->enableDelivered_) continue;
        Guard("Update", b, [b] { b->Update(); });
        // A behaviour without an Update costs no more visits (its object stays untouched).
        // (An Update may have reset the runtime, which empties the list.)
        if (i < behaviours_.size() && behaviours_[i] == b && !b->hasUpdate_) DropFromUpdates(*b);
    }
}

void Runtime::DispatchTriggerEnter(GameObject& self, Collider2D& other) {
    if (!self.activeInHierarchy()) return;
    auto& comps = self.components_;
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* b = comps[i]->asBehaviour();
        if (!b || !b->enabled_) continue;
        Guard("OnTriggerEnter2D", b, [b, &other] { b->OnTriggerEnter2D(other); });
    }
}

// --- destruction ---

void Runtime::RequestDestroy(Object& target, float delay) {
    // Only an immediate request sets the flag, so it can still overtake a timed one, whose handle
    // then reads empty. Components have no flag here; one queued twice is destroyed once, as its
    // second handle is empty by then.
    if (auto* go = dynamic_cast<GameObject*>(&target)) {
        if (go->destroyRequested_ && delay <= 0) return;
        if (delay <= 0) go->destroyRequested_ = true;
    }
    if (delay <= 0)
        dueNow_.push_back(Ref<Object>(target));
    else
        delayed_.push_back({Ref<Object>(target), delay, Time::frameCount()});
}

// A delay of 0.5 requested in frame 10 is untouched in that frame; with steps of 0.25 it falls to
// 0.25 in frame 11 and to 0 in frame 12, when the target is destroyed.
void Runtime::ApplyPendingDestroys() {
    if (!delayed_.empty()) {
        float dt = Time::deltaTime();
        long frame = Time::frameCount();
        std::erase_if(delayed_, [&](PendingDestroy& p) {
            if (!p.target) return true;
            if (p.requestedFrame >= frame) return false;  // counts from the next frame on
            p.remaining -= dt;
            if (p.remaining > 0) return false;
            dueNow_.push_back(p.target);
            return true;
        });
    }
    // Hooks run here may request more destroys; those land in dueNow_ and are handled by the next
    // turn, still in this frame.
    while (!dueNow_.empty()) {
        applying_.swap(dueNow_);
        dueNow_.clear();
        for (Ref<Object>& ref : applying_) {
            Object* o = ref.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
        applying_.clear();
    }
    // Compacting waits until it pays: 100 holes among 300 entries trigger it (400 > 300), 100
    // among 500 do not.
    if (holes_ > 64 && holes_ * 4 > behaviours_.size()) CompactBehaviours();
}

// Works from parent to children, and marks each object inactive before its components are
// deactivated.
void Runtime::RunDisable(GameObject& go) {
    if (go.activeInHierarchy_) {
        go.activeInHierarchy_ = false;
        go.SyncTagIndex();
        go.NoteChange();
        go.DeactivateComponents();
    }
    for (size_t i = 0; i < go.children_.size(); ++i)
        RunDisable(*go.children_[i]);
}

// Children come before their parent, so a parent's OnDestroy runs after those of its whole
// subtree. Components that never awoke get no call.
void Runtime::RunDestroyHooks(GameObject& go) {
    for (size_t i = 0; i < go.children_.size(); ++i)
        RunDestroyHooks(*go.children_[i]);
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (c->awoken_) Guard("OnDestroy", c, [c] { c->OnDestroy(); });
    }
    if (go.runningTasks > 0) Tasks::StopAllOnObject(&go);
}

void Runtime::DestroyNow(GameObject& go) {
    // Makes an immediate Destroy of this object from its own hooks a no-op.
    go.destroyRequested_ = true;
    if (go.live_) {
        RunDisable(go);
        RunDestroyHooks(go);
    }
    // Detach from the owner; dropping the owning pointer destroys the tree.
    std::unique_ptr<GameObject> owned;
    // From the back: the newest objects go soonest, and a reset destroys from the back.
    auto takeFrom = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->get() == &go) {
                owned = std::move(*it);
                // The forward iterator to the same element: for the last of three, it.base() is
                // the end and next(it).base() is index 2.
                list.erase(std::next(it).base());
                return;
            }
        }
    };
    if (Transform* p = go.transform_.parent_) {
        takeFrom(p->gameObject().children_);
        std::erase(p->children_, &go.transform_);
    } else if (go.scene_) {
        takeFrom(go.scene_->roots_);
    }
    // The object has left its owner's list before its destructor runs. With neither parent nor
    // scene, owned is empty and nothing is freed.
    owned.reset();
}

void Runtime::DestroyComponentNow(Component& c) {
    GameObject& go = c.gameObject();
    if (c.enableDelivered_) {
        c.enableDelivered_ = false;
        Guard("OnDisable", &c, [&c] { c.OnDisable(); });
    }
    if (c.awoken_) Guard("OnDestroy", &c, [&c] { c.OnDestroy(); });
    go.NoteChange();
    auto& comps = go.components_;
    // Searched only after the hooks, which may add components and move the storage.
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        if (it->get() == &c) {
            std::unique_ptr<Component> owned = std::move(*it);
            comps.erase(it);
            owned.reset();
            break;
        }
    }
    go.RecomputeReactMask();
}

// --- placing and switching ---

GameObject& Runtime::Place(std::unique_ptr<GameObject> go, Transform* parent) {
    GameObject& ref = *go;
    if (parent) {
        GameObject& p = parent->gameObject();
        ref.transform_.parent_ = parent;
        ref.StampOrder();
        p.ReserveChildren();
        parent->children_.push_back(&ref.transform_);
        p.children_.push_back(std::move(go));
        ref.transform_.MarkPoseChanged();
        // Under a parent that is not live, the copy is attached but not made live here.
        if (p.live_) ref.GoLive(p.scene_, p.activeInHierarchy_);
    } else {
        Scene& scene = *active_;
        ref.StampOrder();
        scene.roots_.push_back(std::move(go));
        // During a build only the scene is recorded; SwitchScene makes the root live afterwards.
        if (!scene.building_)
            ref.GoLive(&scene, true);
        else
            ref.scene_ = &scene;
    }
    return ref;
}

void Runtime::SwitchScene(const std::string& name, const std::function<void(Scene&)>& build) {
    Scene& old = *active_;
    while (!old.roots_.empty())
        DestroyNow(*old.roots_.back());
    active_ = std::make_unique<Scene>(name);
    Scene& scene = *active_;
    scene.building_ = true;
    // After a std::exception, whatever was built so far is kept and still goes live below.
    try {
        if (build) build(scene);
    } catch (const std::exception& e) {
        Log::Error("scene " + name + ": build failed: " + e.what());
    }
    scene.building_ = false;
    // Roots created by an Awake in this loop go live at once, since building_ is off; the live_
    // test keeps them from going live twice.
    for (size_t i = 0; i < scene.roots_.size(); ++i)
        if (!scene.roots_[i]->live_) scene.roots_[i]->GoLive(&scene, true);
    CompactBehaviours();
}

size_t Runtime::LiveObjectCount() const {
    return active_->ObjectCount() + persistent_->ObjectCount();
}

}  // namespace sv
