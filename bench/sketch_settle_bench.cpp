/*
 * Times numeric settling on raw value vectors, without a sketch: a zigzag chain of points that
 * forms one connected group, and many small rectangles that are settled one after another inside a
 * single shared vector. Each case builds its start values, a set of free value indices and a
 * column map from value index to column. A residual function reads the current values through Dual
 * variables. Every timed iteration copies the start values back, so each settle begins from the
 * same rough positions.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "torv/sketch/numeric_settle.hpp"

namespace {

using namespace torv::kest::sketch::numeric;

// Both limits go unchanged to every settle call in this file; a case that misses the tolerance
// within 200 steps is reported as an error.
constexpr double tolerance = 1e-11;
constexpr std::int32_t stepLimit = 200;

// The Dual's variable index is the value's own index i in the whole vector, not its column in the
// set.
Dual variableAt(const std::vector<double>& values, std::size_t i) {
  return Dual::variable(values[i], static_cast<std::int32_t>(i));
}

// Points are stored as x then y, so point n takes values 2n and 2n + 1.
DualPoint pointAt(const std::vector<double>& values, std::size_t first) {
  return {variableAt(values, first), variableAt(values, first + 1)};
}

// N points roughly 1 apart, zigzagging, asked to be 1.1 apart; the first point
// is held by leaving it out of the set. One connected group of 2N − 2 columns:
// dense up to 48 points, sparse beyond.
void BM_SettleChain(benchmark::State& state) {
  const auto points = static_cast<std::size_t>(state.range(0));
  std::vector<double> start;
  // The fixed seed gives the same jitter, and so the same start, on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  for (std::size_t i = 0; i < points; ++i) start.insert(start.end(), {1.0 * i + jitter(random), jitter(random)});
  std::vector<std::int32_t> set;
  std::vector<std::int32_t> columnMap(start.size(), -1);
  // Starting at 2 leaves out the first point's x and y, so they are held. For example, value 2
  // maps to column 0 and value 3 to column 1, while values 0 and 1 keep −1.
  for (std::size_t i = 2; i < start.size(); ++i) {
    columnMap[i] = static_cast<std::int32_t>(set.size());
    set.push_back(static_cast<std::int32_t>(i));
  }
  std::vector<double> values;
  // The lambda captures `values` by reference, so it reads whatever the vector holds when it is
  // called.
  const ResidualFunction chain = [&](std::vector<Dual>& r) {
    r.clear();
    // N points give N − 1 distance equations, each linking point i to point i + 1.
    for (std::size_t i = 0; i + 1 < points; ++i) {
      r.push_back(distance(pointAt(values, 2 * i), pointAt(values, 2 * i + 2)) - 1.1);
    }
  };
  std::vector<Dual> residuals;
  std::int32_t steps = 0;
  for (auto _ : state) {
    // The copy is timed along with the settle.
    values = start;
    const Settled outcome = settle(values, set, columnMap, chain, tolerance, stepLimit, residuals, steps);
    if (outcome != Settled::settled) state.SkipWithError("the chain did not settle");
    benchmark::DoNotOptimize(values.data());
  }
  // Only the step count of the last iteration is reported.
  state.counters["steps"] = steps;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettleChain)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Rectangle k: corners 0..3 at values 8k..8k+7, corner 0 held; two horizontal,
// two vertical and a width and a height equation over six free variables.
void rectangleResiduals(const std::vector<double>& values, std::size_t base, std::vector<Dual>& r) {
  // Each rectangle occupies 8 values, so rectangle k starts at base 8k.
  const DualPoint p[4] = {pointAt(values, base), pointAt(values, base + 2), pointAt(values, base + 4),
                          pointAt(values, base + 6)};
  r.clear();
  r.push_back(p[1].y - p[0].y);
  r.push_back(p[2].x - p[1].x);
  r.push_back(p[3].y - p[2].y);
  r.push_back(p[0].x - p[3].x);
  r.push_back(distance(p[0], p[1]) - 4.0);
  r.push_back(distance(p[1], p[2]) - 3.0);
}

std::vector<double> roughRectangles(std::size_t count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  std::vector<double> values;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = 10.0 * static_cast<double>(k);
    // Corners go in the order (0,0), (4,0), (4,3), (0,3), shifted right by 10k.
    for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 3.0}, {0.0, 3.0}}) {
      values.insert(values.end(), {x + cx + jitter(random), cy + jitter(random)});
    }
  }
  return values;
}

// N independent small groups in one value vector, each settled on its own
// with the column map filled and reset around it, as the sketch solver does.
void BM_SettleIndependentRectangles(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::vector<double> start = roughRectangles(count);
  std::vector<double> values;
  std::vector<std::int32_t> columnMap(start.size(), -1);
  // These six slots are reused for every rectangle.
  std::vector<std::int32_t> set(6);
  std::vector<Dual> residuals;
  std::int32_t steps = 0;
  for (auto _ : state) {
    values = start;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t base = 8 * k;
      for (std::int32_t c = 0; c < 6; ++c) {
        // For k = 2, base is 16, so the set holds 18..23 and columnMap[18..23] becomes 0..5.
        // Values 16 and 17, which are corner 0, stay −1 and are held.
        set[static_cast<std::size_t>(c)] = static_cast<std::int32_t>(base + 2) + c;
        columnMap[base + 2 + static_cast<std::size_t>(c)] = c;
      }
      const ResidualFunction rectangle = [&values, base](std::vector<Dual>& r) { rectangleResiduals(values, base, r); };
      const Settled outcome = settle(values, set, columnMap, rectangle, tolerance, stepLimit, residuals, steps);
      if (outcome != Settled::settled) state.SkipWithError("a rectangle did not settle");
      // The reset means the next rectangle's settle sees only its own six columns mapped.
      for (std::int32_t c = 0; c < 6; ++c) columnMap[base + 2 + static_cast<std::size_t>(c)] = -1;
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettleIndependentRectangles)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
