// The cost of the physics binding: a bare Box2D world stepping N moving sensor bodies, against
// the same N bodies as engine objects (Body2D, a collider and a trivial behaviour each) run
// through whole frames. Both run the same 10 simulated seconds from the same layout.
//
// Two loads: "idle", slow unfiltered bodies on a sparse grid; and "game", the game's own mix
// as it plays: shots (thin boxes, 12.5 m/s up), enemies (0.4 m circles falling at 1.5-3 m/s)
// and enemy bullets (small circles at 4 m/s down) in the game's proportions and density
// (about one body per square metre), with the game's contact rules (each kind reacts to the
// tags the game's behaviours react to), wrapping round a square field so the density holds.
// The bare world applies the same rules in its contact filter, so both make the same contacts.
//
// BM_Paired* run a bare world and the engine's in the same process, in alternating turns, and
// report the ratio of their costs: what the summary table reads, as the machine's drifting
// load reaches both sides alike.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRadius = 0.25f;
constexpr float kSpacing = 4.0f;  // grid pitch: few bodies overlap at any time
constexpr int kFrames = 600;
// The bare worlds are stepped as the engine steps its own: no constraint passes (there are no
// constraints among sensors).
void StepAsTheEngine(b2World& world) {
    world.Step(kDt, 0, 0);
}

struct Start {
    float x, y, vx, vy;
};

// A square grid with small pseudo-random velocities, the same for every run.
std::vector<Start> Layout(int n) {
    std::vector<Start> out;
    out.reserve(n);
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    for (int i = 0; i < n; ++i) {
        float vx = next(), vy = next();
        out.push_back({(i % side) * kSpacing, (i / side) * kSpacing, vx, vy});
    }
    return out;
}

// The bare world: N sensor circles of unit mass, stepped as the engine steps its world.
class BareIdle {
  public:
    explicit BareIdle(int n) : world_(b2Vec2(0, 0)) {
        world_.SetAllowSleeping(false);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2MassData mass;
        mass.mass = 1;
        mass.center.SetZero();
        mass.I = 0;
        for (const Start& s : Layout(n)) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(s.x, s.y);
            def.linearVelocity.Set(s.vx, s.vy);
            def.fixedRotation = true;
            def.gravityScale = 0;
            b2Body* body = world_.CreateBody(&def);
            b2FixtureDef fd;
            fd.shape = &circle;
            fd.isSensor = true;
            body->CreateFixture(&fd);
            body->SetMassData(&mass);
        }
    }
    void Frame() { StepAsTheEngine(world_); }
    void Report(benchmark::State& state) const {
        state.counters["contacts"] = world_.GetContactCount();
    }

  private:
    b2World world_;
};

class Idle final : public sv::Behaviour {
  public:
    long ticks = 0;

  private:
    void Update() override { ++ticks; }
};

// The same bodies as engine objects: a Body2D, a collider and a trivial behaviour each.
class EngineIdle {
  public:
    explicit EngineIdle(int n) {
        sv::Runtime::Reset();
        for (const Start& s : Layout(n)) {
            sv::GameObject& go = sv::GameObject::Create("body");
            go.transform().setPosition({s.x, s.y});
            go.AddComponent<sv::Body2D>().setVelocity({s.vx, s.vy});
            go.AddComponent<sv::CircleCollider2D>(kRadius);
            go.AddComponent<Idle>();
        }
        sv::RunFrame(0);  // runs Start outside the measured frames
    }
    ~EngineIdle() { sv::Runtime::Reset(); }
    void Frame() { sv::RunFrame(kDt); }
    void Report(benchmark::State& state) const {
        state.counters["contacts"] = static_cast<double>(sv::Physics::ContactCount());
    }
};

// --- the game's load ---

enum Kind { kShot, kEnemy, kBullet, kKinds };
struct KindSpec {
    const char* tag;
    float speed;         // along y; shots go up, the rest fall
    float halfW, halfH;  // a box when halfH > 0, else a circle of radius halfW
    uint32_t reacts;     // the kinds whose tags this kind's behaviour reacts to
};
// As content/templates.cpp and the game's behaviours set them.
constexpr KindSpec kSpecs[kKinds] = {
    {"Shot", 12.5f, 0.06f, 0.225f, 1u << kEnemy | 1u << kBullet},  // ShotDestory
    {"Enemy", -2.2f, 0.4f, 0, 1u << kShot},                        // EnemyMove
    {"ZD", -4.0f, 0.11f, 0, 0},                                    // ZDMove reacts to the ship only
};
constexpr float kDensity = 1.0f;  // bodies per square metre, as in a busy game

struct GameStart {
    float x, y;
    Kind kind;
    float speedScale;
};

// Two shots in three, one enemy in four, the rest bullets, as the live game holds them.
std::vector<GameStart> GameLayout(int n, float& side) {
    side = std::sqrt(n / kDensity);
    std::vector<GameStart> out;
    out.reserve(n);
    uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        const float r = next();
        const Kind k = r < 0.65f ? kShot : (r < 0.9f ? kEnemy : kBullet);
        out.push_back({next() * side, next() * side, k, 0.7f + 0.6f * next()});
    }
    return out;
}

// Keeps the field's density: what leaves at one edge comes back at the other.
float Wrapped(float y, float side) {
    if (y > side) return y - side;
    if (y < 0) return y + side;
    return y;
}

struct BareFixture {
    Kind kind;
};

class BareRules final : public b2ContactFilter {
  public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const Kind ka = reinterpret_cast<BareFixture*>(a->GetUserData().pointer)->kind;
        const Kind kb = reinterpret_cast<BareFixture*>(b->GetUserData().pointer)->kind;
        return ((kSpecs[ka].reacts >> kb) & 1u) || ((kSpecs[kb].reacts >> ka) & 1u);
    }
};

class BareRecorder final : public b2ContactListener {
  public:
    long begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

// The bare world under the game's load: the bodies, the contact rules in its filter, and the
// wrap applied after each step.
class BareGame {
  public:
    explicit BareGame(int n) : world_(b2Vec2(0, 0)) {
        const std::vector<GameStart> layout = GameLayout(n, side_);
        world_.SetAllowSleeping(false);
        world_.SetContinuousPhysics(false);
        world_.SetContactFilter(&rules_);
        world_.SetContactListener(&recorder_);
        tags_.resize(layout.size());
        b2MassData mass;
        mass.mass = 1;
        mass.center.SetZero();
        mass.I = 0;
        for (size_t i = 0; i < layout.size(); ++i) {
            const GameStart& s = layout[i];
            const KindSpec& k = kSpecs[s.kind];
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(s.x, s.y);
            def.linearVelocity.Set(0, k.speed * s.speedScale);
            def.fixedRotation = true;
            def.gravityScale = 0;
            b2Body* body = world_.CreateBody(&def);
            tags_[i].kind = s.kind;
            b2FixtureDef fd;
            b2CircleShape circle;
            b2PolygonShape box;
            if (k.halfH > 0) {
                box.SetAsBox(k.halfW, k.halfH);
                fd.shape = &box;
            } else {
                circle.m_radius = k.halfW;
                fd.shape = &circle;
            }
            fd.isSensor = true;
            fd.userData.pointer = reinterpret_cast<uintptr_t>(&tags_[i]);
            body->CreateFixture(&fd);
            body->SetMassData(&mass);
            bodies_.push_back(body);
        }
    }
    void Frame() {
        StepAsTheEngine(world_);
        ++frames_;
        for (b2Body* b : bodies_) {
            const b2Vec2& p = b->GetPosition();
            const float y = Wrapped(p.y, side_);
            if (y != p.y) b->SetTransform({p.x, y}, 0);
        }
    }
    void Report(benchmark::State& state) const {
        state.counters["contacts"] = world_.GetContactCount();
        state.counters["begins/step"] =
            static_cast<double>(recorder_.begins) / static_cast<double>(frames_);
    }

  private:
    float side_ = 0;
    b2World world_;
    BareRules rules_;
    BareRecorder recorder_;
    std::vector<BareFixture> tags_;
    std::vector<b2Body*> bodies_;
    long frames_ = 0;
};

// A behaviour with the game's contact rules for its kind, and nothing else to do.
class Reacting final : public sv::Behaviour {
  public:
    explicit Reacting(Kind kind) {
        for (int k = 0; k < kKinds; ++k)
            if ((kSpecs[kind].reacts >> k) & 1u) ReactTo({kSpecs[k].tag});
    }
    long hits = 0;

  private:
    void OnTriggerEnter2D(sv::Collider2D&) override { ++hits; }
};

// The same bodies as tagged engine objects with the game's rules, wrapped after each frame.
class EngineGame {
  public:
    explicit EngineGame(int n) {
        const std::vector<GameStart> layout = GameLayout(n, side_);
        sv::Runtime::Reset();
        for (const GameStart& s : layout) {
            const KindSpec& k = kSpecs[s.kind];
            sv::GameObject& go = sv::GameObject::Create(k.tag);
            go.setTag(k.tag);
            go.transform().setPosition({s.x, s.y});
            go.AddComponent<sv::Body2D>().setVelocity({0, k.speed * s.speedScale});
            if (k.halfH > 0)
                go.AddComponent<sv::BoxCollider2D>(sv::Vec2{2 * k.halfW, 2 * k.halfH});
            else
                go.AddComponent<sv::CircleCollider2D>(k.halfW);
            go.AddComponent<Reacting>(s.kind);
            transforms_.push_back(&go.transform());
        }
        sv::RunFrame(0);  // runs Start outside the measured frames
    }
    ~EngineGame() { sv::Runtime::Reset(); }
    void Frame() {
        sv::RunFrame(kDt);
        ++frames_;
        for (sv::Transform* t : transforms_) {
            const sv::Vec3 p = t->position();
            const float y = Wrapped(p.y, side_);
            if (y != p.y) t->setPosition({p.x, y, p.z});
        }
    }
    void Report(benchmark::State& state) const {
        long begins = 0;
        for (sv::Transform* t : transforms_)
            begins += t->gameObject().GetComponent<Reacting>()->hits;
        state.counters["contacts"] = static_cast<double>(sv::Physics::ContactCount());
        // Each begin reaches both sides' behaviours; the bare count is one per contact.
        state.counters["begins/step"] =
            static_cast<double>(begins) / 2 / static_cast<double>(frames_);
    }

  private:
    float side_ = 0;
    std::vector<sv::Transform*> transforms_;
    long frames_ = 0;
};

// --- the benchmarks ---

template <class World>
void Frames(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    for (auto _ : state)
        world.Frame();
    world.Report(state);
}

// Both worlds in one process, run in turns of kBatch frames (the order alternating), each turn
// timed: a shared machine's load drifts over seconds, so the two sides of the ratio see the
// same machine. Reports both costs per frame and their ratio.
constexpr int kBatch = 30;

template <class Bare, class Engine>
void Paired(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Bare bare(n);
    Engine engine(n);
    using Clock = std::chrono::steady_clock;
    Clock::duration bareTime{}, engineTime{};
    auto turn = [](auto& world, Clock::duration& spent) {
        const Clock::time_point t0 = Clock::now();
        for (int f = 0; f < kBatch; ++f)
            world.Frame();
        spent += Clock::now() - t0;
    };
    long turns = 0;
    for (auto _ : state) {
        if (turns++ % 2 == 0) {
            turn(bare, bareTime);
            turn(engine, engineTime);
        } else {
            turn(engine, engineTime);
            turn(bare, bareTime);
        }
    }
    const double frames = static_cast<double>(turns) * kBatch;
    const double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / frames;
    const double engineUs = std::chrono::duration<double, std::micro>(engineTime).count() / frames;
    bare.Report(state);  // the contacts both worlds make
    state.counters["bare_us"] = bareUs;
    state.counters["engine_us"] = engineUs;
    state.counters["ratio"] = engineUs / bareUs;
}

void BM_BareBox2D(benchmark::State& state) {
    Frames<BareIdle>(state);
}
void BM_EngineFrames(benchmark::State& state) {
    Frames<EngineIdle>(state);
}
void BM_BareBox2DGame(benchmark::State& state) {
    Frames<BareGame>(state);
}
void BM_EngineFramesGame(benchmark::State& state) {
    Frames<EngineGame>(state);
}
void BM_PairedIdle(benchmark::State& state) {
    Paired<BareIdle, EngineIdle>(state);
}
void BM_PairedGame(benchmark::State& state) {
    Paired<BareGame, EngineGame>(state);
}

BENCHMARK(BM_BareBox2D)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrames)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBox2DGame)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFramesGame)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairedIdle)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames / kBatch)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairedGame)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(kFrames / kBatch)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    sv::Log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
