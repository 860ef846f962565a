#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features_bench_support.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/occt.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/model/sketch_feature.hpp"

// Repeating features on real timelines.
// (a) Instance growth: a plate 5 mm thick with one round cut (a circle
// extruded as a cut) repeated by a rectangular pattern of n instances, 4 mm
// apart along x, identical (one subtraction per instance on the growing
// plate) or adjust (the cut extrude computed again per instance); and a
// pattern of a whole body (a small boss body, one new body per instance).
// Timed regenerations are cold (every feature computed); items are
// instances, so the rate is instances per second. "cancelStop" runs once
// with a cancel test that turns true 1 s after the start and gives the
// seconds from then until regeneration returned (0 when it finished first).
// "noop" regenerates the computed pattern again with nothing changed.
// (b) Thread scaling: C components of 20 features each (a plate sketch and
// extrude whose height reads the one user parameter, eight boss sketches
// and joins, an identical pattern of count 10 of the last boss and a cut
// extrude), the parameter changed before each run; "workItems" and the wall
// time per run on `threads` workers (0: the hardware's concurrency).
namespace {

using namespace torv::kest::model;
namespace sketch = torv::kest::sketch;
using Clock = std::chrono::steady_clock;

using torv::bench_support::extrude;
using torv::bench_support::sketchIn;
using torv::bench_support::valueOr;

std::uint64_t originOf(const Design& d, ComponentId c, int index) { return d.findComponent(c)->origin[index]; }

void rectangle(sketch::Sketch& s, double x0, double y0, double x1, double y1) {
  const torv::math::Vector2 c[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i) (void)s.addEntity(sketch::Line{c[i], c[(i + 1) % 4]}, false);
}

FeatureId rowPattern(Design& d, ComponentId c, const char* key, std::uint64_t what, std::int64_t instances,
                     const char* mode) {
  return valueOr(d.addFeature("pattern", c,
                              {{key, std::vector<std::uint64_t>{what}},
                               {"direction", std::vector<std::uint64_t>{originOf(d, c, 3)}},
                               {"count", std::to_string(instances + 1)},
                               {"spacing", std::string("4 mm")},
                               {"mode", std::string(mode)}},
                              ""),
                 FeatureId{});
}

enum class Growth { identical, adjust, bodies };

// The plate and the pattern of n instances of its one cut, or of a boss body.
std::unique_ptr<Design> growth(std::int64_t n, Growth kind) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  auto d = std::make_unique<Design>(torv::bench_support::featuresBenchRegistry());
  const ComponentId root = d->root;
  const double length = 4.0 * double(n) + 8;
  extrude(*d, root, sketchIn(*d, root, [&](sketch::Sketch& s) { rectangle(s, 0, 0, length, 8); }), "new_body", "5 mm");
  if (kind == Growth::bodies) {
    const FeatureId boss = extrude(*d, root, sketchIn(*d, root, [](sketch::Sketch& s) { rectangle(s, 3, 10, 5, 12); }),
                                   "new_body", "2 mm");
    (void)regenerate(*d, {.threads = 1});
    const std::vector<BodyId>& made = d->cache.at(boss).created;
    if (!made.empty()) rowPattern(*d, root, "bodies", made.front().value, n, "adjust");
    return d;
  }
  const FeatureId hole = sketchIn(*d, root, [](sketch::Sketch& s) {
    (void)s.addEntity(sketch::Circle{{4, 4}, 1}, false);
  });
  const FeatureId cut = extrude(*d, root, hole, "cut", "5 mm");
  rowPattern(*d, root, "features", cut.value, n, kind == Growth::identical ? "identical" : "adjust");
  return d;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// How long regeneration takes to return once cancelled 1 s after its start.
double cancelStop(Design& d) {
  RegenOptions options;
  options.threads = 1;
  options.forceAll = true;
  const Clock::time_point start = Clock::now();
  options.cancel = [start] { return secondsSince(start) >= 1.0; };
  (void)regenerate(d, options);
  const double total = secondsSince(start);
  return total > 1.0 ? total - 1.0 : 0.0;
}

void instanceGrowth(benchmark::State& state, Growth kind) {
  const std::int64_t n = state.range(0);
  auto d = growth(n, kind);
  RegenOptions options;
  options.threads = 1;
  RegenReport last = regenerate(*d, options);
  if (last.errors) state.SkipWithError("the timeline does not regenerate cleanly");
  options.forceAll = true;
  for (auto _ : state) {
    last = regenerate(*d, options);
    benchmark::DoNotOptimize(last);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["bodies"] = double(d->bodies.size());
  options.forceAll = false;
  const Clock::time_point start = Clock::now();
  const RegenReport noop = regenerate(*d, options);
  state.counters["noop_ms"] = secondsSince(start) * 1000;
  state.counters["noopRecomputed"] = double(noop.recomputed.size());
  state.counters["cancelStop_s"] = cancelStop(*d);
}

void growthLadder(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {10, 50, 200, 1000, 1999}) b->Arg(n);
  b->ArgName("n")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

// One component of the scaling design.
void componentTimeline(Design& d, ComponentId c, const std::string& height) {
  extrude(d, c, sketchIn(d, c, [](sketch::Sketch& s) { rectangle(s, 0, 0, 100, 20); }), "new_body", height);
  FeatureId lastBoss;
  FeatureId lastSketch;
  for (int i = 0; i < 8; ++i) {
    lastSketch = sketchIn(d, c, [&](sketch::Sketch& s) {
      (void)s.addEntity(sketch::Circle{{5.0 + 10.0 * i, 10}, 2}, false);
    });
    lastBoss = extrude(d, c, lastSketch, "join", "8 mm");
  }
  (void)valueOr(d.addFeature("pattern", c,
                             {{"features", std::vector<std::uint64_t>{lastBoss.value}},
                              {"direction", std::vector<std::uint64_t>{originOf(d, c, 4)}},
                              {"count", std::string("10")},
                              {"spacing", std::string("1 mm")},
                              {"mode", std::string("identical")}},
                             ""),
                FeatureId{});
  extrude(d, c, lastSketch, "cut", "2 mm");
}

void threadScaling(benchmark::State& state) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  auto d = std::make_unique<Design>(torv::bench_support::featuresBenchRegistry());
  const std::uint64_t height =
      valueOr(d->parameters.add(0, "plate_height", torv::kest::params::kLength, "5 mm", ""), std::uint64_t{0});
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    // Appended, not "Part" + text: GCC 12 warns falsely about that operator.
    std::string name = "Part";
    name += std::to_string(i);
    const OccurrenceId o = valueOr(d->addComponent(d->root, name, {}), OccurrenceId{});
    componentTimeline(*d, d->findOccurrence(o)->component, "plate_height");
  }
  RegenOptions options;
  options.threads = std::uint32_t(state.range(1));
  RegenReport last = regenerate(*d, options);
  if (last.errors) state.SkipWithError("the timeline does not regenerate cleanly");
  bool taller = false;
  for (auto _ : state) {
    state.PauseTiming();
    taller = !taller;
    (void)d->parameters.setExpression(height, taller ? "6 mm" : "5 mm");
    state.ResumeTiming();
    last = regenerate(*d, options);
    benchmark::DoNotOptimize(last);
  }
  state.counters["workItems"] = last.workItems;
  state.counters["recomputed"] = double(last.recomputed.size());
  state.counters["features"] = double(d->features.size());
}

void scalingTable(benchmark::internal::Benchmark* b) {
  for (std::int64_t c : {1, 2, 4, 8, 16})
    for (std::int64_t t : {1, 2, 4, 8, 0}) b->Args({c, t});
  b->ArgNames({"C", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(instanceGrowth, identical, Growth::identical)->Apply(growthLadder);
BENCHMARK_CAPTURE(instanceGrowth, adjust, Growth::adjust)->Apply(growthLadder);
BENCHMARK_CAPTURE(instanceGrowth, bodies, Growth::bodies)->Apply(growthLadder);
BENCHMARK(threadScaling)->Apply(scalingTable);

}  // namespace
