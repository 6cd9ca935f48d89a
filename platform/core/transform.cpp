/*
 * Stores each transform's local pose and works out world poses by walking up the parents on every
 * call, with no cache. The local setters flag the whole subtree as changed and put followed
 * transforms on a shared list, which stays until ClearMoved. SetParent also moves ownership of the
 * game object, so the child lists of transforms and of game objects have to change together.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace sv {

std::vector<Transform*>& Transform::Moved() {
    static auto* list = new std::vector<Transform*>();  // lives for the process, like the runtime
    return *list;
}

Transform::~Transform() {
    // The list holds raw pointers, so a destroyed transform has to leave it.
    if (listed_) std::erase(Moved(), this);
}

void Transform::MarkPoseChanged() {
    poseChanged_ = true;
    if (followers_ > 0) List();
    // Goes on below a transform that is already flagged: flags are cleared one by one, so a child
    // can be clean under a flagged parent.
    for (Transform* c : children_)
        c->MarkPoseChanged();
}

void Transform::List() {
    if (listed_) return;
    listed_ = true;
    Moved().push_back(this);
}

void Transform::Follow(const uint32_t* slot) {
    if (followers_++ == 0) follower_ = slot;
    if (poseChanged_) List();
}

void Transform::Unfollow(const uint32_t* slot) {
    if (followers_ == 0) return;
    // Only the first slot is kept. If two follow and the first leaves, soleFollower returns
    // nullptr although one remains; if the second leaves, it returns the first.
    if (follower_ == slot) follower_ = nullptr;
    if (--followers_ == 0 && listed_) {
        std::erase(Moved(), this);
        listed_ = false;
    }
}

void Transform::ClearMoved() {
    for (Transform* t : Moved())
        t->listed_ = false;
    Moved().clear();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkPoseChanged();
}

void Transform::setLocalRotation(Quat q) {
    localRotation_ = q;
    MarkPoseChanged();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    MarkPoseChanged();
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Multiplies component by component and ignores the rotations between, so it is only approximate
// under a rotated parent with uneven scale.
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale().Scaled(localScale_) : localScale_;
}

namespace {
// The conjugate, which equals the inverse only for a unit quaternion.
Quat Inverse(Quat q) {
    return {-q.x, -q.y, -q.z, q.w};
}
Vec3 SafeDiv(Vec3 a, Vec3 b) {
    // An axis scaled to 0 yields 0 instead of infinity or NaN.
    auto d = [](float x, float y) { return y == 0 ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    // Undoes TransformPoint in reverse order: under an unrotated parent at x 10 with scale 2,
    // world x 16 becomes (16 - 10) / 2 = 3.
    Vec3 rel = Inverse(parent_->rotation()) * (p - parent_->position());
    setLocalPosition(SafeDiv(rel, parent_->lossyScale()));
}

void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionFromPhysicsInTree(Vec2 p) {
    if (!parent_) {  // a root's world position is its local one
        localPosition_.x = p.x;
        localPosition_.y = p.y;
        for (Transform* c : children_)
            c->MarkPoseChanged();
        return;
    }
    // Physics supplies x and y only; the world z is read first so that it is kept.
    Vec3 world = position();
    world.x = p.x;
    world.y = p.y;
    setPosition(world);
    // setPosition flagged the whole subtree. Only this transform's pose came from physics, so its
    // descendants keep their flags.
    poseChanged_ = false;
}

void Transform::Translate(Vec3 delta, Space space) {
    // Only the rotation is applied: the object's scale does not lengthen the step.
    if (space == Space::Self) delta = rotation() * delta;
    setPosition(position() + delta);
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle

    GameObject& self = gameObject();
    // Read before any link changes, because world values are computed through parent_.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    // Take ownership out of the old container.
    std::unique_ptr<GameObject> owned;
    auto takeFrom = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == &self; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_) {
        GameObject& old = parent_->gameObject();
        takeFrom(old.children_);
        std::erase(parent_->children_, this);
    } else if (self.scene_) {
        takeFrom(self.scene_->roots_);
    }
    if (!owned) return;  // not owned by a scene yet (being built): nothing to move

    parent_ = newParent;
    self.StampOrder();
    Scene* scene = self.scene_;
    if (newParent) {
        GameObject& np = newParent->gameObject();
        newParent->children_.push_back(this);
        np.children_.push_back(std::move(owned));
        scene = np.scene_;
    } else {
        Scene& target = scene ? *scene : Runtime::Get().activeScene();
        target.roots_.push_back(std::move(owned));
        scene = &target;
    }
    self.SetSceneRecursive(scene);
    self.ReindexTree();

    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // A world scale of 2 under a parent scaled by 4 becomes a local scale of 0.5.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        setLocalScale(SafeDiv(worldScale, ps));
    }
    // Needed when the local pose is kept: no setter has run, yet the world pose may differ under
    // the new parent.
    MarkPoseChanged();
    // A root has no parent that could deactivate it, so it is refreshed as if under an active one.
    if (self.isLive())
        self.RefreshActive(newParent ? newParent->gameObject().activeInHierarchy() : true);
}

}  // namespace sv
