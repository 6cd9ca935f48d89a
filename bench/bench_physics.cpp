// The cost of the physics binding: a bare Box2D world stepping N moving sensor bodies, against
// the same N bodies as engine objects (Body2D, CircleCollider2D and a trivial behaviour each)
// run through whole frames. Both run the same 10 simulated seconds from the same layout.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/app/frame.h"
#include "platform/core/behaviour.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kRadius = 0.25f;
constexpr float kSpacing = 4.0f;  // grid pitch: few bodies overlap at any time
constexpr int kFrames = 600;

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

void BM_BareBox2D(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    b2World world(b2Vec2(0, 0));
    world.SetAllowSleeping(false);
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
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.isSensor = true;
        body->CreateFixture(&fd);
        body->SetMassData(&mass);
    }
    for (auto _ : state)
        world.Step(kDt, 8, 3);
    state.counters["contacts"] = world.GetContactCount();
}

class Idle final : public sv::Behaviour {
  public:
    long ticks = 0;

  private:
    void Update() override { ++ticks; }
};

void BM_EngineFrames(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    sv::Runtime::Reset();
    for (const Start& s : Layout(n)) {
        sv::GameObject& go = sv::GameObject::Create("body");
        go.transform().setPosition({s.x, s.y});
        go.AddComponent<sv::Body2D>().setVelocity({s.vx, s.vy});
        go.AddComponent<sv::CircleCollider2D>(kRadius);
        go.AddComponent<Idle>();
    }
    sv::RunFrame(0);  // runs Start outside the measured frames
    for (auto _ : state)
        sv::RunFrame(kDt);
    state.counters["contacts"] = static_cast<double>(sv::Physics::ContactCount());
    sv::Runtime::Reset();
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

}  // namespace

int main(int argc, char** argv) {
    sv::Log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
