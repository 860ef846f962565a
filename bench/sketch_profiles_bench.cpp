#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "torv/sketch/profile.hpp"

namespace {

using torv::kest::sketch::buildProfiles;
using torv::kest::sketch::Line;
using torv::kest::sketch::Sketch;
using torv::math::Vector2;

constexpr double tolerance = 1e-6;

void addLine(Sketch& s, Vector2 a, Vector2 b) { (void)s.addEntity(Line{a, b}, false); }

// N rectangles of four lines in a square block, none touching another: N
// regions, 4N curves.
Sketch disjointRectangles(std::int64_t n) {
  Sketch s;
  auto side = static_cast<std::int64_t>(std::ceil(std::sqrt(double(n))));
  for (std::int64_t i = 0; i < n; ++i) {
    Vector2 low{double(i % side) * 3, double(i / side) * 3};
    Vector2 c[] = {low, low + Vector2{2, 0}, low + Vector2{2, 1}, low + Vector2{0, 1}};
    for (int k = 0; k < 4; ++k) addLine(s, c[k], c[(k + 1) % 4]);
  }
  return s;
}

// N lines, half across and half up, every across line crossing every up line:
// (N/2 − 1)² regions from N curves and N²/4 crossings.
Sketch crossingLines(std::int64_t n) {
  Sketch s;
  double span = double(n / 2) + 1;
  for (std::int64_t i = 0; i < n / 2; ++i) {
    double at = double(i) + 0.5;
    addLine(s, {-0.5, at}, {span, at});
    addLine(s, {at, -0.5}, {at, span});
  }
  return s;
}

void BM_DisjointRectangles(benchmark::State& state) {
  Sketch s = disjointRectangles(state.range(0));
  for (auto _ : state) {
    auto p = buildProfiles(s, tolerance);
    benchmark::DoNotOptimize(p.regions.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
  state.counters["curves"] = double(s.entities.size());
}
BENCHMARK(BM_DisjointRectangles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CrossingLines(benchmark::State& state) {
  Sketch s = crossingLines(state.range(0));
  for (auto _ : state) {
    auto p = buildProfiles(s, tolerance);
    benchmark::DoNotOptimize(p.regions.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["curves"] = double(s.entities.size());
}
BENCHMARK(BM_CrossingLines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
