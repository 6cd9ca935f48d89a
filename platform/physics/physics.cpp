#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

// Box2D times every island of every step for its profile (b2World::GetProfile), which the
// runtime never reads: in play that is three clock reads per moving body per step, some 700
// a step and a third of the step's time. The library calls its timer through its own exported
// symbols, so these definitions in the program take the place of its clock reads, and the
// profile reads zero. (The benchmarks' bare Box2D worlds run in programs that link these too,
// so the comparison stays like with like.)
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0.0f;
}

namespace sv {

namespace {

// Smallest collider extent: Box2D's linear slop. Degenerate shapes are not allowed in Box2D.
constexpr float kMinExtent = b2_linearSlop;
// The solver has nothing to iterate on: every fixture is a sensor and the runtime makes no
// joints, so Box2D's constraint passes would only loop over empty lists (8 and 3 of them a
// body a step at the defaults).
constexpr int kVelocityIterations = 0;
constexpr int kPositionIterations = 0;
// Lets a run of exact 1/60 s frames give one step each despite rounding in the accumulator.
constexpr double kStepEpsilon = 1e-6;
// How many entries ahead the per-body loops ask the memory for.
constexpr size_t kFetchAhead = 8;
// Under one moved transform in this many bodies, the pose write finds the moved ones' bodies
// rather than walking the whole table (both meet the same bodies in the same order: a followed
// transform with a change not yet written is always listed).
constexpr size_t kFewMoved = 8;

// One Box2D body the runtime keeps in step with a transform: a Body2D's body, or the static
// body of a collider whose object has none. An entry is kept in two halves at the same index:
// what every step reads and writes (two to a cache line), and what only attaching, refitting
// and resetting need.
struct BodyPose {
    b2Body* body;
    Transform* transform;
    b2Vec2 last;  // the position last written to or read from the body
    bool readBack;
    bool parked;    // out of Box2D's world, moved on here (see ParkAndRejoin)
    bool needed;    // must be in the world for the next step (a force, a move by code, ...)
    bool canPark;   // a dynamic Body2D's body
    uint8_t rules;  // its object's class of contact rules (see RuleClass)
};
struct BodyOwner {
    Body2D* rb;       // owner when this is a Body2D's body
    Collider2D* col;  // owner when this is a collider's own static body
    Vec2 scale;       // the lossy scale the shapes were built for
    uint32_t* slot;   // the owner's copy of this entry's index
};

struct RecordedContact {
    Ref<Collider2D> a, b;
    uint64_t first, second;  // the sides' serials, a's the smaller
};

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

class ContactRecorder final : public b2ContactListener {
  public:
    explicit ContactRecorder(std::vector<RecordedContact>& out) : out_(out) {}
    // Only records: behaviours run after the step, when the world may be changed again.
    void BeginContact(b2Contact* contact) override;

  private:
    std::vector<RecordedContact>& out_;
};

class TagFilter final : public b2ContactFilter {
  public:
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
};

// The objects' distinct pairs of tag and react mask: whether two bodies could ever make a
// contact is a matter of their classes. A table of at most 64, each with the set of classes it
// may meet; pairs beyond that share class 0, which may meet every class.
struct RuleClass {
    int tag;
    uint64_t reacts;
    uint64_t meets;  // a bit per class
};
constexpr size_t kMaxRuleClasses = 64;

struct State {
    State() : recorder(contacts) {
        Runtime::AddResetHook(&Physics::Reset);
        classes.reserve(kMaxRuleClasses);
        classBounds.reserve(kMaxRuleClasses);
        partnerBounds.reserve(kMaxRuleClasses);
    }
    std::unique_ptr<b2World> world;
    std::vector<BodyPose> poses;
    std::vector<BodyOwner> owners;
    std::vector<RecordedContact> contacts;  // begin contacts of the current step
    std::vector<uint32_t> moved;            // reused by the pose write
    uint64_t rulesCopied = 0;               // GameObject::contactRulesChanges() at the last copy
    uint64_t serials = 0;                   // fixtures created so far
    std::vector<RuleClass> classes;         // [0] is the catch-all
    std::vector<b2AABB> reach;              // each entry's shapes' bounds about its position
    std::vector<b2AABB> classBounds;        // each class's entries', this step (reused)
    std::vector<b2AABB> partnerBounds;      // of the classes each class may meet (reused)
    ContactRecorder recorder;
    TagFilter filter;
    double accumulator = 0;
};

State& S() {
    static State* s = new State();  // lives for the process, like the runtime
    return *s;
}

b2World& World() {
    State& s = S();
    if (!s.world) {
        s.world = std::make_unique<b2World>(b2Vec2(0, 0));
        s.world->SetAllowSleeping(false);
        // Every fixture is a sensor, which time-of-impact never handles: skip that pass.
        s.world->SetContinuousPhysics(false);
        s.world->SetContactListener(&s.recorder);
        s.world->SetContactFilter(&s.filter);
    }
    return *s.world;
}

b2AABB Nowhere() {
    b2AABB box;
    box.lowerBound.Set(FLT_MAX, FLT_MAX);
    box.upperBound.Set(-FLT_MAX, -FLT_MAX);
    return box;
}

void Grow(b2AABB& box, const b2AABB& more) {
    box.lowerBound = b2Min(box.lowerBound, more.lowerBound);
    box.upperBound = b2Max(box.upperBound, more.upperBound);
}

bool Near(const b2AABB& a, const b2AABB& b, float gap) {
    return a.lowerBound.x - gap <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x + gap &&
           a.lowerBound.y - gap <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y + gap;
}

b2AABB Offset(const b2AABB& box, const b2Vec2& by) {
    b2AABB moved;
    moved.lowerBound = box.lowerBound + by;
    moved.upperBound = box.upperBound + by;
    return moved;
}

uint8_t RuleClassOf(const GameObject& go) {
    State& s = S();
    if (s.classes.empty()) s.classes.push_back({-1, 0, ~uint64_t{0}});
    const int tag = go.tagId();
    const uint64_t reacts = go.reactMask();
    for (size_t i = 1; i < s.classes.size(); ++i)
        if (s.classes[i].tag == tag && s.classes[i].reacts == reacts)
            return static_cast<uint8_t>(i);
    if (s.classes.size() == kMaxRuleClasses) return 0;
    const size_t index = s.classes.size();
    s.classes.push_back({tag, reacts, uint64_t{1}});
    for (size_t i = 1; i <= index; ++i) {
        RuleClass& other = s.classes[i];
        if (((reacts >> other.tag) & 1u) || ((other.reacts >> tag) & 1u)) {
            other.meets |= uint64_t{1} << index;
            s.classes[index].meets |= uint64_t{1} << i;
        }
    }
    s.classes[0].meets |= uint64_t{1} << index;
    return static_cast<uint8_t>(index);
}

void AddEntry(b2Body* body, Transform& t, Body2D* rb, Collider2D* col, Vec3 scale, uint32_t* slot) {
    State& s = S();
    bool readBack = rb != nullptr && body->GetType() != b2_staticBody;
    t.Follow(slot);
    const bool canPark = rb != nullptr && body->GetType() == b2_dynamicBody;
    const uint8_t rules = RuleClassOf(t.gameObject());
    s.poses.push_back({body, &t, body->GetPosition(), readBack, false, true, canPark, rules});
    s.owners.push_back({rb, col, scale.xy(), slot});
    s.reach.push_back(Nowhere());
    *slot = static_cast<uint32_t>(s.poses.size() - 1);
}

// Takes an entry's shapes' bounds again, after its fixtures, their shapes or its angle changed
// (which are the only things that change them: bodies keep a fixed rotation).
void Measure(uint32_t index) {
    State& s = S();
    if (index >= s.poses.size()) return;
    const b2Body& body = *s.poses[index].body;
    b2AABB reach = Nowhere();
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body.GetTransform(), 0);
        Grow(reach, box);
    }
    s.reach[index] = Offset(reach, -body.GetPosition());
}

// Marks an entry's body as needed in the world for the next step.
void Need(uint32_t index) {
    State& s = S();
    if (index < s.poses.size()) s.poses[index].needed = true;
}

void Rejoin(BodyPose& e) {
    e.body->SetTransform(e.last, e.body->GetAngle());
    e.body->SetEnabled(true);
    e.parked = false;
}

void RemoveEntry(uint32_t index) {
    State& s = S();
    if (index >= s.poses.size()) return;
    s.poses[index].transform->Unfollow(s.owners[index].slot);
    if (index + 1 != s.poses.size()) {
        s.poses[index] = s.poses.back();
        s.owners[index] = s.owners.back();
        s.reach[index] = s.reach.back();
        *s.owners[index].slot = index;
    }
    s.poses.pop_back();
    s.owners.pop_back();
    s.reach.pop_back();
}

b2BodyType ToBox2D(BodyType t) {
    switch (t) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// The angle a 2D body takes from a full 3D rotation: its z Euler angle.
float PlanarAngle(Quat q) {
    if (q == Quat::Identity()) return 0;
    return q.EulerAngles().z * kDegToRad;
}

// Box2D recomputes the mass from densities when fixtures change; sensors have none, so the
// explicit mass is set again after every change.
void ApplyMass(b2Body* body, float mass) {
    if (body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    md.mass = mass;
    md.center.SetZero();
    md.I = 0;
    body->SetMassData(&md);
}

float CheckedExtent(float value, const char* what, const Component& c) {
    if (std::isfinite(value) && value > 0) return value;
    Log::Error(std::string("physics: ") + what + " of the collider on '" + c.name() +
               "' must be a positive number; using " + std::to_string(kMinExtent));
    return kMinExtent;
}

template <class T>
void ForEachCollider(GameObject& go, const T& visit) {
    const auto& comps = go.components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (auto* c = dynamic_cast<Collider2D*>(comps[i].get())) visit(*c);
}

}  // namespace

// Private helpers that need the components' internals.
class PhysicsAccess {
  public:
    static bool ShouldCollide(const Collider2D& a, const Collider2D& b) {
        return ((a.reacts_ >> b.tagId_) & 1u) != 0 || ((b.reacts_ >> a.tagId_) & 1u) != 0;
    }
    static void CopyRules(Collider2D& c) {
        c.reacts_ = c.gameObject().reactMask();
        c.tagId_ = c.gameObject().tagId();
    }
    // After a live object's tag or behaviours changed: every collider takes its object's
    // rules again, before the step whose filter reads them.
    static void CopyAllRules(State& s) {
        if (s.rulesCopied == GameObject::contactRulesChanges()) return;
        for (BodyOwner& e : s.owners) {
            if (e.col)
                CopyRules(*e.col);
            else
                ForEachCollider(e.rb->gameObject(), [](Collider2D& c) { CopyRules(c); });
        }
        for (BodyPose& e : s.poses)
            e.rules = RuleClassOf(e.transform->gameObject());
        s.rulesCopied = GameObject::contactRulesChanges();
        // Box2D puts a pair to the filter when it first finds it, so pairs already side by
        // side are put to it again: their contacts re-filtered, their proxies looked up anew
        // before the coming step's contact update (a body posed again, here where it is, is
        // what makes Box2D look for pairs before a step).
        b2Body* any = nullptr;
        for (BodyPose& e : s.poses) {
            for (b2Fixture* f = e.body->GetFixtureList(); f; f = f->GetNext()) {
                f->Refilter();
                any = e.body;
            }
        }
        if (any) any->SetTransform(any->GetPosition(), any->GetAngle());
    }

    // Calls use(shape) with the collider's Box2D shape at `scale`, built on the stack.
    template <class Use>
    static void WithShape(const Collider2D& c, Vec3 scale, Use use) {
        const Collider2D::Geometry g = c.ShapeAt(scale);
        if (g.circle) {
            b2CircleShape circle;
            circle.m_radius = g.radius;
            circle.m_p.Set(g.center.x, g.center.y);
            use(circle);
        } else {
            b2PolygonShape box;
            box.SetAsBox(g.halfExtents.x, g.halfExtents.y, b2Vec2(g.center.x, g.center.y), 0);
            use(box);
        }
    }

    static void CreateFixture(Collider2D& c, b2Body& body, Vec3 scale) {
        WithShape(c, scale, [&](const b2Shape& shape) {
            b2FixtureDef def;
            def.shape = &shape;
            def.isSensor = true;
            def.density = 0;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
            CopyRules(c);
            c.serial_ = ++S().serials;
            c.fixture_ = body.CreateFixture(&def);
        });
    }

    // Rewrites the shape in place, so overlaps in progress stay one contact; the transform
    // write that follows moves the broad-phase proxy.
    static void Refit(Collider2D& c, Vec3 scale) {
        auto* fixture = static_cast<b2Fixture*>(c.fixture_);
        if (!fixture) return;
        b2Shape* shape = fixture->GetShape();
        WithShape(c, scale, [shape](auto& fresh) {
            using Fresh = std::remove_cvref_t<decltype(fresh)>;
            if (shape->GetType() == fresh.GetType()) *static_cast<Fresh*>(shape) = fresh;
        });
    }

    static void AttachOwnBody(Collider2D& c) {
        Transform& t = c.transform();
        Vec3 p = t.position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = PlanarAngle(t.rotation());
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        b2Body* body = World().CreateBody(&def);
        Vec3 scale = t.lossyScale();
        CreateFixture(c, *body, scale);
        c.ownBody_ = body;
        c.body2d_ = nullptr;
        AddEntry(body, t, nullptr, &c, scale, &c.entry_);
        Measure(c.entry_);
    }

    static void AttachTo(Collider2D& c, Body2D& rb) {
        auto* body = static_cast<b2Body*>(rb.body_);
        BodyPose& e = S().poses[rb.entry_];
        if (e.parked) Rejoin(e);  // a fixture gets its broad-phase proxy only in the world
        CreateFixture(c, *body, S().owners[rb.entry_].scale);
        c.body2d_ = &rb;
        ApplyMass(body, rb.mass_);
        Measure(rb.entry_);
    }

    static void Detach(Collider2D& c) {
        if (!c.fixture_) return;
        if (c.ownBody_) {
            RemoveEntry(c.entry_);
            World().DestroyBody(static_cast<b2Body*>(c.ownBody_));
        } else if (c.body2d_ && c.body2d_->body_) {
            auto* body = static_cast<b2Body*>(c.body2d_->body_);
            body->DestroyFixture(static_cast<b2Fixture*>(c.fixture_));
            ApplyMass(body, c.body2d_->mass_);
            Measure(c.body2d_->entry_);
        }
        Forget(c);
    }

    static void Forget(Collider2D& c) {
        c.fixture_ = nullptr;
        c.ownBody_ = nullptr;
        c.body2d_ = nullptr;
        c.entry_ = UINT32_MAX;
    }

    static void RefitEntry(BodyOwner& e, Vec3 scale) {
        if (e.col) {
            Refit(*e.col, scale);
        } else {
            Body2D* rb = e.rb;
            ForEachCollider(rb->gameObject(), [&](Collider2D& c) {
                if (c.body2d_ == rb) Refit(c, scale);
            });
        }
        e.scale = scale.xy();
    }

    static bool Live(const Collider2D* c) { return c && c->fixture_; }

    static RecordedContact Record(Collider2D* a, Collider2D* b) {
        if (b->serial_ < a->serial_) std::swap(a, b);
        return {Ref<Collider2D>(a), Ref<Collider2D>(b), a->serial_, b->serial_};
    }

    // The table indices of the bodies that stand on `t`: its object's Body2D's, or the own
    // bodies of its colliders.
    static void EntriesOf(Transform& t, std::vector<uint32_t>& out) {
        if (const uint32_t* slot = t.soleFollower()) {
            out.push_back(*slot);
            return;
        }
        for (const auto& c : t.gameObject().components()) {
            if (auto* rb = dynamic_cast<Body2D*>(c.get())) {
                if (rb->body_) out.push_back(rb->entry_);
            } else if (auto* col = dynamic_cast<Collider2D*>(c.get())) {
                if (col->ownBody_) out.push_back(col->entry_);
            }
        }
    }

    static void ForgetBody(Body2D& rb) {
        ForEachCollider(rb.gameObject(), [&](Collider2D& c) {
            if (c.body2d_ == &rb) Forget(c);
        });
        rb.body_ = nullptr;
        rb.entry_ = UINT32_MAX;
    }
};

// --- Body2D ---

Body2D::Body2D(BodyType type, float mass) : type_(type), mass_(1.0f) {
    setMass(mass);
}

Body2D::~Body2D() {
    // Normally OnDisable has run. If not, the object is being torn down with all its
    // components, so the siblings are not touched: their fixtures die with this body.
    if (body_ && S().world) {
        RemoveEntry(entry_);
        S().world->DestroyBody(static_cast<b2Body*>(body_));
    }
}

void Body2D::setMass(float mass) {
    if (!(std::isfinite(mass) && mass > 0)) {
        Log::Error("physics: mass " + std::to_string(mass) + " of the body on '" +
                   (hasOwner() ? name() : std::string("?")) +
                   "' must be a positive number; keeping " + std::to_string(mass_));
        return;
    }
    mass_ = mass;
    if (body_) ApplyMass(static_cast<b2Body*>(body_), mass_);
}

Vec2 Body2D::velocity() const {
    if (!body_) return pendingVelocity_;
    const b2Vec2& v = static_cast<b2Body*>(body_)->GetLinearVelocity();
    return {v.x, v.y};
}

void Body2D::setVelocity(Vec2 v) {
    if (body_) {
        static_cast<b2Body*>(body_)->SetLinearVelocity({v.x, v.y});
        Need(entry_);
    } else {
        pendingVelocity_ = v;
    }
}

void Body2D::AddForce(Vec2 force) {
    if (body_) {
        static_cast<b2Body*>(body_)->ApplyForceToCenter({force.x, force.y}, true);
        Need(entry_);
    } else {
        pendingForce_ = pendingForce_ + force;
    }
}

void Body2D::OnEnable() {
    enableRan_ = true;
    if (body_) return;
    Transform& t = transform();
    Vec3 p = t.position();
    b2BodyDef def;
    def.type = ToBox2D(type_);
    def.position.Set(p.x, p.y);
    def.angle = PlanarAngle(t.rotation());
    def.fixedRotation = true;
    def.gravityScale = 0;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    auto* body = World().CreateBody(&def);
    body_ = body;
    AddEntry(body, t, this, nullptr, t.lossyScale(), &entry_);
    ApplyMass(body, mass_);
    if (type_ != BodyType::Static)
        body->SetLinearVelocity({pendingVelocity_.x, pendingVelocity_.y});
    if (pendingForce_ != Vec2{}) body->ApplyForceToCenter({pendingForce_.x, pendingForce_.y}, true);
    pendingForce_ = {};
    // Colliders enabled before this body (their own static bodies, or waiting for it) move on.
    ForEachCollider(gameObject(), [this](Collider2D& c) {
        if (!c.wantsFixture_ || c.body2d_ == this) return;
        PhysicsAccess::Detach(c);
        PhysicsAccess::AttachTo(c, *this);
    });
}

void Body2D::OnDisable() {
    enableRan_ = false;
    DestroyBody(gameObject().activeInHierarchy());
}

void Body2D::DestroyBody(bool rehomeColliders) {
    if (!body_) return;
    auto* body = static_cast<b2Body*>(body_);
    const b2Vec2& v = body->GetLinearVelocity();
    pendingVelocity_ = {v.x, v.y};
    RemoveEntry(entry_);
    PhysicsAccess::ForgetBody(*this);  // the fixtures go with the body
    World().DestroyBody(body);
    // Colliders that stay enabled on an active object fall back to static bodies of their own.
    if (rehomeColliders)
        ForEachCollider(gameObject(), [](Collider2D& c) {
            if (c.wantsFixture_ && !c.fixture_) PhysicsAccess::AttachOwnBody(c);
        });
}

// --- Collider2D ---

Collider2D::~Collider2D() {
    // Only a body of our own is ours to remove; a Body2D's fixtures die with its body.
    if (ownBody_ && S().world) {
        RemoveEntry(entry_);
        S().world->DestroyBody(static_cast<b2Body*>(ownBody_));
    }
}

void Collider2D::OnEnable() {
    wantsFixture_ = true;
    if (fixture_) return;
    Body2D* rb = GetComponent<Body2D>();
    if (rb && rb->body_) {
        PhysicsAccess::AttachTo(*this, *rb);
    } else if (rb && rb->isActiveAndEnabled() && !rb->enableRan_) {
        // The Body2D comes later in this activation pass; its OnEnable attaches us.
    } else {
        PhysicsAccess::AttachOwnBody(*this);
    }
}

void Collider2D::OnDisable() {
    wantsFixture_ = false;
    PhysicsAccess::Detach(*this);
}

Collider2D::Geometry BoxCollider2D::ShapeAt(Vec3 s) const {
    float w = CheckedExtent(size.x, "the width", *this) * std::fabs(s.x);
    float h = CheckedExtent(size.y, "the height", *this) * std::fabs(s.y);
    Geometry g;
    g.halfExtents = {std::max(w, kMinExtent) * 0.5f, std::max(h, kMinExtent) * 0.5f};
    g.center = {offset.x * s.x, offset.y * s.y};
    return g;
}

Collider2D::Geometry CircleCollider2D::ShapeAt(Vec3 s) const {
    float r = CheckedExtent(radius, "the radius", *this) * std::max(std::fabs(s.x), std::fabs(s.y));
    Geometry g;
    g.circle = true;
    g.radius = std::max(r, kMinExtent);
    g.center = {offset.x * s.x, offset.y * s.y};
    return g;
}

// --- the world ---

namespace {

// Transforms moved by code since the last step go to their bodies, in the table's order;
// flags are cleared afterwards, since an object may own several bodies (one per collider
// without a Body2D).
void WriteMovedPoses(State& s) {
    const std::vector<Transform*>& moved = Transform::moved();
    if (moved.empty()) return;
    s.moved.clear();
    const uint32_t n = static_cast<uint32_t>(s.poses.size());
    if (moved.size() * kFewMoved < n) {
        // A few among many: find each one's bodies.
        for (Transform* t : moved)
            if (t->poseChanged()) PhysicsAccess::EntriesOf(*t, s.moved);
        std::sort(s.moved.begin(), s.moved.end());
    } else {
        // Much of the scene moved by code (as in play): one walk over the table costs less.
        for (uint32_t i = 0; i < n; ++i) {
            if (i + kFetchAhead < n) s.poses[i + kFetchAhead].transform->PrefetchPose();
            if (s.poses[i].transform->poseChanged()) s.moved.push_back(i);
        }
    }
    Transform::ClearMoved();
    for (uint32_t i : s.moved) {
        BodyPose& e = s.poses[i];
        Transform& t = *e.transform;
        Vec3 scale = t.lossyScale();
        BodyOwner& owner = s.owners[i];
        if (scale.x != owner.scale.x || scale.y != owner.scale.y)
            PhysicsAccess::RefitEntry(owner, scale);
        Vec3 p = t.position();
        e.last.Set(p.x, p.y);
        e.body->SetTransform(e.last, PlanarAngle(t.rotation()));
        e.needed = true;
        Measure(i);
    }
    for (uint32_t i : s.moved)
        s.poses[i].transform->ClearPoseChanged();
}

// --- bodies that sit steps out ---
//
// A dynamic body in free flight (no force, no move by code, no velocity set since the last
// step) whose bounds come nowhere near any collider it could make a contact with (one whose
// tag it reacts to or that reacts to its tag) leaves Box2D's world: it is disabled there, and
// moved on here by the very arithmetic Box2D's step would apply, so its path stays the same to
// the bit. Before every step, each such body whose bounds come near such a collider again
// rejoins the world at its exact pose, so a contact still begins in the first step whose poses
// overlap. A body sitting out is one island, one proxy update and one tree query a step less:
// in play these are the shots that flew past everything, most of a shot's five seconds.
//
// "Near" is judged at the poses the coming step's contact update reads, on each body's shapes'
// bounds about its position (taken again whenever its fixtures, their shapes or its angle
// change), with a margin that dwarfs any rounding in that sum. A body leaves only with no
// contact at all in Box2D's world, so no overlap in progress is lost, and it leaves farther
// out than it rejoins, so it does not go back and forth.

constexpr float kParkGap = 0.5f;     // clear space round a body, to leave
constexpr float kRejoinGap = 0.25f;  // and to come back

void Park(BodyPose& e) {
    e.body->SetEnabled(false);
    e.parked = true;
}

bool InFreeFlight(const BodyPose& e) {
    // Box2D would clip a faster body's step, which this side does not copy.
    const b2Vec2 step = Physics::kFixedStep * e.body->GetLinearVelocity();
    return !e.needed && e.body->GetContactList() == nullptr &&
           b2Dot(step, step) <= b2_maxTranslationSquared;
}

void ParkAndRejoin(State& s) {
    const size_t n = s.poses.size(), classes = s.classes.size();
    s.classBounds.assign(classes, Nowhere());
    for (size_t i = 0; i < n; ++i) {
        const BodyPose& e = s.poses[i];
        Grow(s.classBounds[e.rules], Offset(s.reach[i], e.last));
    }
    s.partnerBounds.assign(classes, Nowhere());
    for (size_t c = 0; c < classes; ++c)
        for (uint64_t m = s.classes[c].meets; m; m &= m - 1)
            Grow(s.partnerBounds[c], s.classBounds[__builtin_ctzll(m)]);
    for (size_t i = 0; i < n; ++i) {
        BodyPose& e = s.poses[i];
        if (!e.canPark) continue;
        const b2AABB& partners = s.partnerBounds[e.rules];
        const b2AABB bounds = Offset(s.reach[i], e.last);
        if (e.parked) {
            if (e.needed || Near(bounds, partners, kRejoinGap)) Rejoin(e);
        } else if (!Near(bounds, partners, kParkGap) && InFreeFlight(e)) {
            Park(e);
        }
        e.needed = false;
    }
}

// A body out of the world moves as Box2D's step moves a dynamic body with no force on it (the
// world has no gravity, bodies no damping): dt times the velocity further, and its transform
// hears of it as a body's in the world does. The velocity itself stays as it is: it has been
// through a step of Box2D's since it was last set, which left it what further steps leave it.
void MoveParked(BodyPose& e) {
    const b2Vec2 p = e.last + Physics::kFixedStep * e.body->GetLinearVelocity();
    if (p.x == e.last.x && p.y == e.last.y) return;
    e.last = p;
    e.transform->SetPositionFromPhysics({p.x, p.y});
}

void ReadBackBodies(State& s) {
    const size_t n = s.poses.size();
    for (size_t i = 0; i < n; ++i) {
        // Thousands of bodies and transforms do not fit in the cache: ask for them ahead.
        if (i + kFetchAhead < n) {
            __builtin_prefetch(s.poses[i + kFetchAhead].body);
            s.poses[i + kFetchAhead].transform->PrefetchPose();
        }
        BodyPose& e = s.poses[i];
        if (!e.readBack) continue;
        if (e.parked) {
            MoveParked(e);
            continue;
        }
        const b2Vec2& p = e.body->GetPosition();
        if (p.x == e.last.x && p.y == e.last.y) continue;
        e.last = p;
        e.transform->SetPositionFromPhysics({p.x, p.y});
    }
}

// A contact whose object already had a destroy pending when its turn came reaches neither
// side: what an earlier contact destroyed is gone, so three shots in one step kill and pay once
// (unless the object stays hittable until removed, as the boss's rules count every hit).
// Only here, before either side runs, can that be told from a destroy asked by this contact's
// first side, which must leave the other side its half. A collider disabled meanwhile hears
// nothing.
void DispatchContacts(State& s) {
    // Box2D reports begins in the order of its contact list, which follows the history of its
    // tree (which proxies moved when); the serials give an order that no broad-phase detail
    // (margins, world scale, which bodies sit out a step) can change.
    if (s.contacts.size() > 1)
        std::sort(s.contacts.begin(), s.contacts.end(),
                  [](const RecordedContact& x, const RecordedContact& y) {
                      return x.first != y.first ? x.first < y.first : x.second < y.second;
                  });
    Runtime& rt = Runtime::Get();
    for (size_t i = 0; i < s.contacts.size(); ++i) {
        Collider2D* a = s.contacts[i].a.get();
        Collider2D* b = s.contacts[i].b.get();
        if (!PhysicsAccess::Live(a) || !PhysicsAccess::Live(b)) continue;
        if (a->gameObject().goneForContacts() || b->gameObject().goneForContacts()) continue;
        rt.DispatchTriggerEnter(a->gameObject(), *b);
        if (i >= s.contacts.size()) break;  // a handler reset the physics
        a = s.contacts[i].a.get();
        b = s.contacts[i].b.get();
        if (!PhysicsAccess::Live(a) || !PhysicsAccess::Live(b)) continue;
        rt.DispatchTriggerEnter(b->gameObject(), *a);
    }
    s.contacts.clear();
}

}  // namespace

void ContactRecorder::BeginContact(b2Contact* contact) {
    out_.push_back(PhysicsAccess::Record(ColliderOf(contact->GetFixtureA()),
                                         ColliderOf(contact->GetFixtureB())));
}

bool TagFilter::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    return PhysicsAccess::ShouldCollide(*ColliderOf(fa), *ColliderOf(fb));
}

void Physics::StepOnce() {
    State& s = S();
    if (!s.world) return;
    PhysicsAccess::CopyAllRules(s);
    WriteMovedPoses(s);
    ParkAndRejoin(s);
    s.contacts.clear();
    s.world->Step(kFixedStep, kVelocityIterations, kPositionIterations);
    ReadBackBodies(s);
    DispatchContacts(s);
}

void Physics::Simulate(float scaledDt) {
    if (!(scaledDt > 0) || !std::isfinite(scaledDt)) return;  // time scale 0: nothing moves
    State& s = S();
    s.accumulator += scaledDt;
    int steps = 0;
    while (s.accumulator + kStepEpsilon >= kFixedStep) {
        if (steps == kMaxStepsPerFrame) {
            // A long stall drops the steps it cannot afford instead of piling them up.
            double owed = std::floor((s.accumulator + kStepEpsilon) / kFixedStep);
            s.accumulator = std::max(0.0, s.accumulator - owed * kFixedStep);
            break;
        }
        s.accumulator -= kFixedStep;
        StepOnce();
        ++steps;
    }
}

size_t Physics::BodyCount() {
    State& s = S();
    return s.world ? static_cast<size_t>(s.world->GetBodyCount()) : 0;
}

size_t Physics::ContactCount() {
    State& s = S();
    return s.world ? static_cast<size_t>(s.world->GetContactCount()) : 0;
}

void Physics::Reset() {
    State& s = S();
    for (size_t i = 0; i < s.poses.size(); ++i)
        s.poses[i].transform->Unfollow(s.owners[i].slot);
    for (BodyOwner& e : s.owners) {
        if (e.rb)
            PhysicsAccess::ForgetBody(*e.rb);
        else
            PhysicsAccess::Forget(*e.col);
    }
    s.poses.clear();
    s.owners.clear();
    s.contacts.clear();
    s.classes.clear();
    s.reach.clear();
    s.world.reset();
    s.accumulator = 0;
}

}  // namespace sv
