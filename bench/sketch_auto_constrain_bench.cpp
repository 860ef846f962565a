#include <benchmark/benchmark.h>

#include <cstdint>

#include "torv/sketch/auto_constrain.hpp"
#include "torv/sketch/sketch.hpp"

// Automatic constraints on a sketch drawn without any: N lines as N/4
// rectangles whose corners meet within the tolerance, on a grid. Every pair of
// entities and points is compared and every candidate put to the solver, so
// the time grows with the square of N.
namespace {

using namespace torv::kest::sketch;
using torv::math::Vector2;

Sketch looseRectangles(std::int64_t lines) {
  Sketch s;
  for (std::int64_t k = 0; k < lines / 4; ++k) {
    const double x = 10.0 * static_cast<double>(k % 50);
    const double y = 10.0 * static_cast<double>(k / 50);
    const Vector2 c[4] = {{x, y}, {x + 4, y + 0.0002}, {x + 4.0003, y + 3}, {x - 0.0001, y + 3}};
    for (int i = 0; i < 4; ++i) (void)s.addEntity(Line{c[i], c[(i + 1) % 4]}, false);
  }
  return s;
}

void autoConstrainLooseRectangles(benchmark::State& state) {
  const Sketch drawn = looseRectangles(state.range(0));
  std::size_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Sketch s = drawn;
    state.ResumeTiming();
    auto made = autoConstrain(s, 0.001);
    added = torv::core::isError(made) ? 0 : torv::core::valueOf(made).constraints.size();
    benchmark::DoNotOptimize(added);
  }
  state.counters["added"] = static_cast<double>(added);
}

}  // namespace

BENCHMARK(autoConstrainLooseRectangles)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
