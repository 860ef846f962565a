#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sketch_bench_fixtures.hpp"
#include "torv/sketch/freedom.hpp"
#include "torv/sketch/solve.hpp"

// Full solves and freedom analyses of whole sketches through the public
// operations. Every timed solve works on a fresh copy of the same rough sketch.
namespace {

using namespace torv::kest::sketch;
using torv::math::Vector2;

using bench::Builder;

PointRef start(std::uint64_t line) { return {line, PointRole::start, 0}; }
PointRef end(std::uint64_t line) { return {line, PointRole::end, 0}; }

// Rectangle k: four lines joined corner to corner, horizontal and vertical
// sides, 4 wide and 3 high by two distances; drawn roughly.
Sketch rectangles(std::size_t count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  Builder b;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = 10.0 * static_cast<double>(k % 100);
    const double y = 10.0 * static_cast<double>(k / 100);
    Vector2 corner[4] = {{x, y}, {x + 4, y}, {x + 4, y + 3}, {x, y + 3}};
    for (auto& c : corner) c = c + Vector2{jitter(random), jitter(random)};
    std::uint64_t side[4];
    for (int i = 0; i < 4; ++i) side[i] = b.entity(Line{corner[i], corner[(i + 1) % 4] + Vector2{jitter(random), 0}});
    for (int i = 0; i < 4; ++i) b.constraint(ConstraintKind::coincident, {end(side[i]), start(side[(i + 1) % 4])}, {});
    b.constraint(ConstraintKind::horizontal, {}, {side[0]});
    b.constraint(ConstraintKind::vertical, {}, {side[1]});
    b.constraint(ConstraintKind::horizontal, {}, {side[2]});
    b.constraint(ConstraintKind::vertical, {}, {side[3]});
    b.constraint(ConstraintKind::distance, {start(side[0]), end(side[0])}, {}, 4);
    b.constraint(ConstraintKind::distance, {start(side[1]), end(side[1])}, {}, 3);
  }
  return b.done();
}

// A connected grid of points, side × side, each joined to its right and upper
// neighbours by a distance of 5 (drawn about 4.8 apart), one corner fixed and
// the bottom row horizontal: one group of 2·side·(side − 1) + side constraints.
Sketch grid(std::size_t side) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-0.1, 0.1);
  Builder b;
  auto id = [side](std::size_t i, std::size_t j) { return static_cast<std::uint64_t>(i * side + j + 1); };
  for (std::size_t i = 0; i < side; ++i) {
    for (std::size_t j = 0; j < side; ++j) b.entity(Point{{4.8 * j + jitter(random), 4.8 * i + jitter(random)}});
  }
  b.constraint(ConstraintKind::fix, {{id(0, 0), PointRole::point, 0}}, {});
  for (std::size_t i = 0; i < side; ++i) {
    for (std::size_t j = 0; j < side; ++j) {
      const PointRef here{id(i, j), PointRole::point, 0};
      if (j + 1 < side) b.constraint(ConstraintKind::distance, {here, {id(i, j + 1), PointRole::point, 0}}, {}, 5);
      if (i + 1 < side) b.constraint(ConstraintKind::distance, {here, {id(i + 1, j), PointRole::point, 0}}, {}, 5);
    }
  }
  for (std::size_t j = 0; j + 1 < side; ++j) {
    b.constraint(ConstraintKind::horizontal, {{id(0, j), PointRole::point, 0}, {id(0, j + 1), PointRole::point, 0}}, {});
  }
  return b.done();
}

// A chain of points, each joined to the next by a distance of 1.2 (drawn 1
// and a little apart), the first fixed: one group in which every point keeps
// one freedom, its turn about the point before.
Sketch chain(std::size_t points) {
  Builder b;
  for (std::size_t i = 0; i < points; ++i) b.entity(Point{{1.0 * static_cast<double>(i), 0.1 * static_cast<double>(i % 2)}});
  b.constraint(ConstraintKind::fix, {{1, PointRole::point, 0}}, {});
  for (std::uint64_t i = 1; i < points; ++i) {
    b.constraint(ConstraintKind::distance, {{i, PointRole::point, 0}, {i + 1, PointRole::point, 0}}, {}, 1.2);
  }
  return b.done();
}

void runSolve(benchmark::State& state, const Sketch& rough) {
  SolveReport report;
  for (auto _ : state) {
    state.PauseTiming();
    Sketch s = rough;
    state.ResumeTiming();
    report = solve(s, {});
    if (!report.solved) state.SkipWithError(report.message.c_str());
    benchmark::DoNotOptimize(s.entities.data());
  }
  state.counters["groups"] = report.groups;
  state.counters["steps"] = report.steps;
  state.counters["constraints"] = static_cast<double>(rough.constraints.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rough.constraints.size()));
}

void runFreedom(benchmark::State& state, const Sketch& sketch) {
  Freedom f;
  for (auto _ : state) {
    f = analyseFreedom(sketch);
    benchmark::DoNotOptimize(f.total);
  }
  state.counters["freedom"] = f.total;
  state.counters["groups"] = f.groups;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sketch.constraints.size()));
}

void BM_SolveRectangles(benchmark::State& state) { runSolve(state, rectangles(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_SolveRectangles)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// 32 × 32 points: 2016 distances, 31 horizontals and the fix; 100 × 100
// points: 19800 distances, 99 horizontals and the fix.
void BM_SolveGrid(benchmark::State& state) { runSolve(state, grid(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_SolveGrid)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SolveChain(benchmark::State& state) { runSolve(state, chain(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_SolveChain)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_FreedomRectangles(benchmark::State& state) {
  runFreedom(state, rectangles(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_FreedomRectangles)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The freedom of one large group should cost no more than about ten solves of
// it, and grow about as the number of points does.
void BM_FreedomGrid(benchmark::State& state) { runFreedom(state, grid(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_FreedomGrid)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FreedomChain(benchmark::State& state) { runFreedom(state, chain(static_cast<std::size_t>(state.range(0)))); }
BENCHMARK(BM_FreedomChain)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
