#include <benchmark/benchmark.h>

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

// The timeline a user builds: a plate (a rectangle extruded 5 mm), then N
// bosses, each a sketch of one circle whose radius dimension reads its own
// user parameter ("r0", "r1", ...) and an extrude of 10 mm joined to the
// plate. Regenerated cold (every feature computed), as a no-op (everything
// replayed), after an edit of the last boss's parameter and after an edit of
// the first's, which makes every later join compute again since each one
// reads the body the one before it made. The counter "recomputed" is the
// number of features that produced an outcome in the last run.
namespace {

using namespace torv::kest::model;
namespace params = torv::kest::params;
namespace sketch = torv::kest::sketch;

using torv::bench_support::extrude;
using torv::bench_support::sketchIn;
using torv::bench_support::valueOr;

// Bosses 3 mm in radius, 10 mm apart along x on a 20 mm wide plate.
struct Plate {
  std::unique_ptr<Design> design;
  std::vector<std::uint64_t> radii;  // the user parameters, boss by boss
};

Plate plateWithBosses(std::int64_t n) {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  Plate p{std::make_unique<Design>(torv::bench_support::featuresBenchRegistry()), {}};
  Design& d = *p.design;
  const double length = 10.0 * double(n) + 10;
  extrude(d, d.root,
          sketchIn(d, d.root,
                   [&](sketch::Sketch& s) {
                     const torv::math::Vector2 c[] = {{0, 0}, {length, 0}, {length, 20}, {0, 20}};
                     for (int i = 0; i < 4; ++i) (void)s.addEntity(sketch::Line{c[i], c[(i + 1) % 4]}, false);
                   }),
          "new_body", "5 mm");
  for (std::int64_t i = 0; i < n; ++i) {
    // Appended, not "r" + text: GCC 12 warns falsely about that operator.
    std::string name = "r";
    name += std::to_string(i);
    p.radii.push_back(valueOr(d.parameters.add(0, name, params::kLength, "3 mm", ""), std::uint64_t{0}));
    std::uint64_t circle = 0;
    const FeatureId boss = sketchIn(d, d.root, [&](sketch::Sketch& s) {
      circle = valueOr(s.addEntity(sketch::Circle{{10.0 * double(i) + 10, 10}, 3}, false), std::uint64_t{0});
    });
    sketch::Constraint radius;
    radius.kind = sketch::ConstraintKind::radius;
    radius.entities = {circle};
    (void)d.addSketchDimension(boss, radius, name, false);
    extrude(d, d.root, boss, "join", "10 mm");
  }
  return p;
}

enum class Run { cold, noop, editLast, editFirst };

void bosses(benchmark::State& state, Run run) {
  Plate p = plateWithBosses(state.range(0));
  Design& d = *p.design;
  RegenOptions options;
  options.threads = 1;
  RegenReport last = regenerate(d, options);
  if (last.errors) state.SkipWithError("the timeline does not regenerate cleanly");
  options.forceAll = run == Run::cold;
  bool bigger = false;
  for (auto _ : state) {
    if (run == Run::editLast || run == Run::editFirst) {
      state.PauseTiming();
      bigger = !bigger;
      const std::uint64_t radius = run == Run::editLast ? p.radii.back() : p.radii.front();
      (void)d.parameters.setExpression(radius, bigger ? "3.5 mm" : "3 mm");
      state.ResumeTiming();
    }
    last = regenerate(d, options);
    benchmark::DoNotOptimize(last);
  }
  state.counters["recomputed"] = double(last.recomputed.size());
  state.counters["errors"] = last.errors;
  state.counters["features"] = double(d.features.size());
  state.SetItemsProcessed(state.iterations() * std::int64_t(last.recomputed.size()));
}

void ladder(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {25, 50, 100, 200}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(bosses, cold, Run::cold)->Apply(ladder);
BENCHMARK_CAPTURE(bosses, noop, Run::noop)->Apply(ladder);
BENCHMARK_CAPTURE(bosses, editLast, Run::editLast)->Apply(ladder);
BENCHMARK_CAPTURE(bosses, editFirst, Run::editFirst)->Apply(ladder);

}  // namespace
