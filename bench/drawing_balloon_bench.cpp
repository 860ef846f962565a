// Balloons on a drawing of 10 sheets of 2,000 entities each, one view
// carrying 50, 100 or 200 of them: listing them, drawing them again, and
// moving their view. Each should grow about linearly in balloons + entities.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_memory.hpp"
#include "torv/drawing/balloons.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

using namespace torv;

// Every sheet is filled to this many entities, so each benchmark also pays for a drawing of 10 ×
// 2,000 = 20,000 entities besides its balloons.
constexpr int kSheets = 10;
constexpr int kEntitiesPerSheet = 2000;

// Builds the whole drawing in its constructor: ten A0 sheets, a view "Front" on Sheet1 with one
// edge per part, filler lines, a parts list for that view, then balloons on it. The benchmarks
// time only their own loops.
struct BalloonBench {
  kest::model::FeatureRegistry registry;
  kest::model::Design design{registry};
  kest::drawing::DrawingFile file;

  explicit BalloonBench(int balloons) {
    std::vector<kest::drawing::SheetSpec> sheets;
    for (int s = 1; s <= kSheets; ++s) sheets.push_back({"Sheet" + std::to_string(s), "A0", true});
    auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, sheets);
    file = std::move(core::valueOf(made));
    // One short edge of its own for each part, in a row.
    kest::drawing::ViewCurves curves;
    // One unit box is shared as the body of every part.
    const auto box = core::valueOf(geom::makeBox(geom::Frame{}, 1, 1, 1));
    for (int i = 0; i < balloons; ++i) {
      auto placed = design.addComponent(design.root, "Part " + std::to_string(i), {});
      const auto component = design.findOccurrence(core::valueOf(placed))->component;
      const auto body = core::valueOf(design.addBody(component, box, "Body"));
      // Edges are 2 long and start 4 apart, leaving a gap of 2: part 3's edge runs from 12 to 14.
      const double x = 4.0 * i;
      curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{x, 0}, math::Vector2{x + 2, 0}));
      // The tag carries the part's body, tying edge i to Part i.
      curves.tags.push_back(kest::drawing::detail::CurveTag{"edge" + std::to_string(i), false, false, body.value, ""});
    }
    // Spans all edges: 200 balloons give a box 800 wide and 1 tall.
    curves.bounds = {{0, 0}, {4.0 * balloons, 1}};
    (void)kest::drawing::placeView(file, "Sheet1", "Front", {}, std::move(curves), {100, 400}, {});
    engine::Drawing& drawing = file.drawing();
    for (int s = 1; s <= kSheets; ++s) {
      engine::Layout* layout = drawing.layouts.findByName("Sheet" + std::to_string(s));
      // Counting from what the sheet already holds tops each sheet up to the total rather than
      // adding 2,000 more; a sheet already at or above it gets none.
      for (int k = layout->entities().size(); k < kEntitiesPerSheet; ++k) {
        auto line = std::make_unique<engine::LineEntity>(math::Vector2{0, 0.1 * k}, math::Vector2{5, 0.1 * k});
        line->handle = drawing.nextHandle();
        layout->add(std::move(line));
      }
    }
    kest::drawing::PartsListSpec spec;
    spec.view = "Front";
    (void)kest::drawing::addPartsList(file, design, spec);
    (void)kest::drawing::autoBalloon(file, design, "Front");
  }
};

void BM_BalloonsOf(benchmark::State& state) {
  BalloonBench bench(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kest::drawing::balloonsOf(bench.file));
  // Counted once more after the timed loop, so the report shows how many balloons each run
  // actually lists.
  state.counters["balloons"] = static_cast<double>(kest::drawing::balloonsOf(bench.file).size());
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_BalloonsOf)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RefreshBalloons(benchmark::State& state) {
  BalloonBench bench(static_cast<int>(state.range(0)));
  for (auto _ : state) kest::drawing::refreshBalloons(bench.file, "Front");
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_RefreshBalloons)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_MoveViewWithBalloons(benchmark::State& state) {
  BalloonBench bench(static_cast<int>(state.range(0)));
  double x = 100;
  for (auto _ : state) {
    // Toggling between 100 and 110 makes each iteration a real move; the first goes from the
    // placed 100 to 110.
    x = x == 100 ? 110 : 100;
    benchmark::DoNotOptimize(kest::drawing::moveView(bench.file, "Front", {x, 400}));
  }
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_MoveViewWithBalloons)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
