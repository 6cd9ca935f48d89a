#pragma once
// Transform: position, full 3D rotation and scale of a GameObject, local to its parent.
// The world pose is the parent chain's poses composed (translation, rotation, scale).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sv {

enum class Space { Self, World };

class Transform final : public Component {
  public:
    ~Transform() override;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::Euler(e)); }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::Euler(e)); }
    Vec3 lossyScale() const;

    // Moves by `delta` along the object's own axes (Space::Self) or the world's.
    void Translate(Vec3 delta, Space space = Space::Self);
    // A point in this transform's local space, in world space.
    Vec3 TransformPoint(Vec3 local) const { return pose().TransformPoint(local); }
    // The world pose at once, for many points of one object (each TransformPoint walks the
    // parents again).
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        Vec3 TransformPoint(Vec3 local) const { return position + rotation * local.Scaled(scale); }
    };
    Pose pose() const { return {position(), rotation(), lossyScale()}; }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    Transform* parent() const { return parent_; }
    // Re-parents the object (nullptr: a root of its scene). With `worldPositionStays` the world
    // pose is kept; otherwise the local pose is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t i) const { return *children_[i]; }
    // The direct child named `name`, active or not; nullptr if none.
    Transform* Find(std::string_view name) const;

    // Set whenever this transform or one of its ancestors moves; physics clears it after
    // writing the pose to the object's body.
    bool poseChanged() const { return poseChanged_; }
    void ClearPoseChanged() { poseChanged_ = false; }

    // Physics follows the transforms its bodies stand on (one Follow per body, with the body's
    // index slot, one Unfollow when it goes). A followed transform whose pose changes, or that
    // starts being followed with a change not yet written, is listed once in moved() until
    // ClearMoved: what physics writes before a step, without visiting every body.
    void Follow(const uint32_t* slot);
    void Unfollow(const uint32_t* slot);
    // The slot of the one body that follows this transform, when that is known: most objects
    // have one body, and it is found without a look at the components.
    const uint32_t* soleFollower() const { return followers_ == 1 ? follower_ : nullptr; }
    static const std::vector<Transform*>& moved() { return Moved(); }
    static void ClearMoved();
    // Writes a pose read back from physics without flagging it as moved by code.
    void SetPositionFromPhysics(Vec2 p) {
        if (!parent_ && children_.empty()) {  // a lone root's world position is its local one
            localPosition_.x = p.x;
            localPosition_.y = p.y;
            return;
        }
        SetPositionFromPhysicsInTree(p);
    }
    // Asks the memory for what SetPositionFromPhysics reads and writes, ahead of the call.
    void PrefetchPose() const { __builtin_prefetch(&parent_, 1); }

  private:
    friend class GameObject;
    friend class Runtime;
    void MarkPoseChanged();
    void List();
    void SetPositionFromPhysicsInTree(Vec2 p);

    // What physics reads and writes every step (parent_ to children_) shares one cache line
    // as a game object holds its transform: the scale before them puts them there.
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    Vec3 localPosition_{};
    bool poseChanged_ = true;
    bool listed_ = false;  // in Moved()
    uint16_t followers_ = 0;
    std::vector<Transform*> children_;
    Quat localRotation_{};
    const uint32_t* follower_ = nullptr;  // the first follower's slot while it follows
    static std::vector<Transform*>& Moved();
};

}  // namespace sv
