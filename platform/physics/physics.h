#pragma once
// 2D physics over Box2D: bodies, trigger colliders and the contact dispatch.
//
// Every collider is a trigger (a Box2D sensor). A collider on an object without a Body2D gets
// a static body of its own. Objects moved by their transform are written to their bodies
// before each fixed step; dynamic and kinematic bodies are read back after it. Trigger-contact
// begins are recorded during a step and delivered after it, once to each side's behaviours;
// a contact with an object that an earlier contact of the frame (or anything before) destroyed
// reaches neither side. The contacts that begin in one step are delivered in the order their
// colliders were attached (the pair whose older collider is older first, that collider's side
// first), whatever order the broad phase found them in. A body in free flight far from
// anything it could make a contact with sits the steps out of Box2D's world and is moved on by
// the runtime along the same path, to the bit (physics.cpp).
//
// A pair of colliders makes a contact only where one side's object reacts to the other's tag
// (Behaviour::ReactTo, declared before the object's first step; a behaviour that names no tags
// reacts to none) and at least one side has a dynamic body. A collider's shape takes its object's
// lossy scale (x, y) and follows it when the scale changes. Bodies exist only while their component
// is enabled on an active object; values set before (velocity, force, mass) are kept and applied
// when the body is created. One Body2D per object; a collider attaches to the Body2D of its own
// object only.

#include <cstddef>
#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace sv {

enum class BodyType { Static, Kinematic, Dynamic };

class Body2D final : public Component {
  public:
    explicit Body2D(BodyType type = BodyType::Dynamic, float mass = 1.0f);
    ~Body2D() override;

    BodyType bodyType() const { return type_; }
    float mass() const { return mass_; }
    // A mass that is not a positive finite number is refused with a log line.
    void setMass(float mass);
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Force mode: the force acts over the next fixed step, so Δv = F·dt/m.
    void AddForce(Vec2 force);
    // The Box2D body while the object is active (opaque to game code).
    void* nativeBody() const { return body_; }

  private:
    void OnEnable() override;
    void OnDisable() override;
    void DestroyBody(bool rehomeColliders);
    friend class Physics;
    friend class PhysicsAccess;
    friend class Collider2D;
    BodyType type_;
    float mass_;
    Vec2 pendingVelocity_{};
    Vec2 pendingForce_{};
    void* body_ = nullptr;
    uint32_t entry_ = UINT32_MAX;  // index in the physics body table while body_ exists
    bool enableRan_ = false;       // between OnEnable and OnDisable
};

class Collider2D : public Component {
  public:
    ~Collider2D() override;
    Vec2 offset{};
    // The body this collider is attached to (its object's Body2D), or nullptr.
    Body2D* attachedBody() const { return fixture_ ? body2d_ : nullptr; }

  protected:
    Collider2D() = default;
    // The collider's geometry at a lossy scale; physics builds the Box2D shape from it on the
    // stack (Box2D copies it into the fixture).
    struct Geometry {
        bool circle = false;
        Vec2 center{};
        Vec2 halfExtents{};  // a box's
        float radius = 0;    // a circle's
    };

  private:
    void OnEnable() override;
    void OnDisable() override;
    virtual Geometry ShapeAt(Vec3 lossyScale) const = 0;
    friend class Physics;
    friend class PhysicsAccess;
    friend class Body2D;
    void* fixture_ = nullptr;
    void* ownBody_ = nullptr;      // static body used when the object has no Body2D
    Body2D* body2d_ = nullptr;     // set while the fixture sits on that Body2D's body
    uint32_t entry_ = UINT32_MAX;  // index in the physics body table while ownBody_ exists
    bool wantsFixture_ = false;    // between OnEnable and OnDisable
    // The object's tag and react mask, copied here for the contact filter, which reads them
    // for every candidate pair of every step.
    uint64_t reacts_ = 0;
    int tagId_ = 0;
    // Order of fixture creation: contacts that begin in one step are delivered by it.
    uint64_t serial_ = 0;
};

class BoxCollider2D final : public Collider2D {
  public:
    explicit BoxCollider2D(Vec2 size = {1, 1}) : size(size) {}
    Vec2 size;

  private:
    Geometry ShapeAt(Vec3 lossyScale) const override;
};

class CircleCollider2D final : public Collider2D {
  public:
    explicit CircleCollider2D(float radius = 0.5f) : radius(radius) {}
    float radius;

  private:
    Geometry ShapeAt(Vec3 lossyScale) const override;
};

class Physics {
  public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kMaxStepsPerFrame = 8;
    // Consumes `scaledDt` in fixed steps (none at time scale 0), dispatching contacts after
    // each step. Installed as the frame's physics phase.
    static void Simulate(float scaledDt);
    // One fixed step: write moved poses, step, read bodies back, dispatch contact begins.
    static void StepOnce();
    static size_t BodyCount();
    // Contacts Box2D keeps (pairs whose bounding boxes overlap and that passed the filter).
    static size_t ContactCount();
    // Destroys the world and forgets every body; run by Runtime::Reset as well.
    static void Reset();
};

}  // namespace sv
