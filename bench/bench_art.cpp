// Cost of the procedural art: the whole game's sprites built once on one core (as scene
// preparation does it), and the drawing kit's main primitives.

#include <benchmark/benchmark.h>

#include "content/art/art.h"
#include "content/art/paint.h"

namespace {

using namespace sv;
using namespace sv::art;

// Sprites are built once per process, so this runs a single cold iteration.
void BM_PrepareAllCold(benchmark::State& state) {
    for (auto _ : state)
        PrepareAll();
}
BENCHMARK(BM_PrepareAllCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillCircleGradient(benchmark::State& state) {
    Canvas c(128, 128);
    Paint p = Paint::Radial({64, 64}, 60, Color{1, 1, 1, 1}, Color{0, 0.5f, 1, 0.5f});
    for (auto _ : state)
        c.Fill(Shape::Circle({64, 64}, 60), p);
}
BENCHMARK(BM_FillCircleGradient);

void BM_FillConcavePolygon(benchmark::State& state) {
    Canvas c(128, 128);
    std::vector<Vec2> pts =
        MirrorX({{64, 4}, {74, 30}, {120, 90}, {118, 110}, {80, 100}, {72, 124}, {64, 118}}, 64);
    Shape s = Shape::Polygon(pts);
    for (auto _ : state)
        c.Fill(s, Color{1, 1, 1, 1});
}
BENCHMARK(BM_FillConcavePolygon);

void BM_GlowUnder(benchmark::State& state) {
    Canvas c(128, 128);
    c.Fill(Shape::Circle({64, 64}, 40), Color{1, 1, 1, 1});
    for (auto _ : state)
        c.GlowUnder(6, Color{0, 1, 1, 0.01f});
}
BENCHMARK(BM_GlowUnder);

void BM_ToBitmap(benchmark::State& state) {
    Canvas c(720, 1895);
    c.Fill(Shape::Circle({360, 900}, 300), Color{1, 1, 1, 0.5f});
    for (auto _ : state)
        benchmark::DoNotOptimize(c.ToBitmap());
}
BENCHMARK(BM_ToBitmap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
