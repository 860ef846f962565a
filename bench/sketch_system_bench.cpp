#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "system.hpp"
#include "sketch_bench_fixtures.hpp"
#include "torv/sketch/numeric_settle.hpp"
#include "torv/sketch/solve.hpp"

// Settles whole sketches as the solver does: build the System, split it into
// independent groups, settle each group with the column map filled and reset
// around it. Every timed iteration starts from the same rough sketch.
namespace {

using namespace torv::kest::sketch;
using torv::math::Vector2;

constexpr double tolerance = 1e-11;
constexpr std::int32_t stepLimit = 200;

using bench::Builder;

// N points roughly 1 apart, zigzagging, asked to be 1.1 apart; the first is fixed.
Sketch chainSketch(std::size_t points) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  Builder b;
  for (std::size_t i = 0; i < points; ++i) b.entity(Point{{1.0 * i + jitter(random), jitter(random)}});
  b.constraint(ConstraintKind::fix, {{1, PointRole::point, 0}}, {});
  for (std::uint64_t i = 1; i < points; ++i) {
    b.constraint(ConstraintKind::distance, {{i, PointRole::point, 0}, {i + 1, PointRole::point, 0}}, {}, 1.1);
  }
  return b.sketch;
}

// Rectangle k: four lines joined corner to corner, two horizontal and two
// vertical, 4 wide and 3 high; drawn roughly.
Sketch rectanglesSketch(std::size_t count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  Builder b;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = 10.0 * static_cast<double>(k);
    Vector2 corner[4] = {{x, 0}, {x + 4, 0}, {x + 4, 3}, {x, 3}};
    for (auto& c : corner) c = c + Vector2{jitter(random), jitter(random)};
    std::uint64_t side[4];
    for (int i = 0; i < 4; ++i) side[i] = b.entity(Line{corner[i], corner[(i + 1) % 4] + Vector2{jitter(random), 0}});
    for (int i = 0; i < 4; ++i) {
      b.constraint(ConstraintKind::coincident, {{side[i], PointRole::end, 0}, {side[(i + 1) % 4], PointRole::start, 0}},
                   {});
    }
    b.constraint(ConstraintKind::horizontal, {}, {side[0]});
    b.constraint(ConstraintKind::vertical, {}, {side[1]});
    b.constraint(ConstraintKind::horizontal, {}, {side[2]});
    b.constraint(ConstraintKind::vertical, {}, {side[3]});
    b.constraint(ConstraintKind::distance, {{side[0], PointRole::start, 0}, {side[0], PointRole::end, 0}}, {}, 4);
    b.constraint(ConstraintKind::distance, {{side[1], PointRole::start, 0}, {side[1], PointRole::end, 0}}, {}, 3);
  }
  return b.sketch;
}

struct Outcome {
  std::size_t groups = 0;
  std::int64_t steps = 0;
  bool settled = true;
};

Outcome settleSketch(const Sketch& sketch, double tol) {
  System system(sketch, false);
  const std::vector<Group> groups = groupsOf(system);
  std::vector<std::int32_t> columnMap(system.values.size(), -1);
  std::vector<numeric::Dual> residuals;
  Outcome outcome;
  outcome.groups = groups.size();
  for (const Group& g : groups) {
    for (std::size_t c = 0; c < g.variables.size(); ++c) {
      columnMap[static_cast<std::size_t>(g.variables[c])] = static_cast<std::int32_t>(c);
    }
    const numeric::ResidualFunction equations = [&](std::vector<numeric::Dual>& r) {
      r.clear();
      for (auto position : g.constraints) system.residuals(sketch.constraints[position], r);
    };
    std::int32_t steps = 0;
    const auto settled =
        numeric::settle(system.values, g.variables, columnMap, equations, tol, stepLimit, residuals, steps);
    outcome.settled = outcome.settled && settled == numeric::Settled::settled;
    outcome.steps += steps;
    for (auto v : g.variables) columnMap[static_cast<std::size_t>(v)] = -1;
  }
  benchmark::DoNotOptimize(system.values.data());
  return outcome;
}

void runSettle(benchmark::State& state, const Sketch& sketch) {
  const double tol = scaledTolerance(sketch, tolerance);
  Outcome outcome;
  for (auto _ : state) {
    outcome = settleSketch(sketch, tol);
    if (!outcome.settled) state.SkipWithError("a group did not settle");
  }
  state.counters["groups"] = static_cast<double>(outcome.groups);
  state.counters["steps"] = static_cast<double>(outcome.steps);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One connected group of N points: dense up to 48 points, sparse beyond.
void BM_SystemChain(benchmark::State& state) {
  runSettle(state, chainSketch(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SystemChain)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// N independent rectangles in one sketch, one group each.
void BM_SystemRectangles(benchmark::State& state) {
  runSettle(state, rectanglesSketch(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_SystemRectangles)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Building the System and its groups alone, the fixed cost of every solve.
void BM_SystemBuildRectangles(benchmark::State& state) {
  const Sketch sketch = rectanglesSketch(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    System system(sketch, false);
    benchmark::DoNotOptimize(groupsOf(system).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SystemBuildRectangles)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
