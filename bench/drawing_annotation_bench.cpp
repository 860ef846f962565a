// Changing a view that carries 125, 250 and 500 dimensions: the change
// shapes every dimension again on the view's new curves, and should stay
// about linear in their number. Then a view carrying 300 centre marks, 50
// hole notes and a 200-row hole table changed with every refresh, and
// centre marks on 100 to 400 circles and centrelines on 200 to 400
// cylinders, which should also stay about linear. Last, 25 to 100 drawing
// symbols of every kind on one view of a drawing of 10 sheets of 2,000
// entities: listing them, drawing them again and moving their view, each
// about linear in symbols + entities.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "torv/drawing/centre_marks.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/hole_tables.hpp"
#include "torv/drawing/symbols.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/features/hole_feature.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

using namespace torv;
using kest::drawing::Anchor;

// The spacing between neighbouring circle centres, well above their radius of 2, so no two circles
// touch.
constexpr double kPitch = 10.0;

// The curve name for circle i, used both in the view's tags and in the dimension anchors so that
// the two match. Circle 0 is named {"edge":[1]}.
std::string holeName(int i) { return "{\"edge\":[" + std::to_string(i + 1) + "]}"; }

// Centres fill rows of `side` columns. With side 12, circle 13 sits in column 1 of row 1, at (10,
// 10).
math::Vector2 holeCentre(int i, int side) { return {(i % side) * kPitch, (i / side) * kPitch}; }

// A plate outline with a grid of `holes` circles, one curve name each.
kest::drawing::ViewCurves plateCurves(int holes) {
  // The grid is the smallest square that holds them all. For 125 holes, sqrt gives 11.18, so side
  // is 12 and 144 places are available.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
  kest::drawing::ViewCurves curves;
  for (int i = 0; i < holes; ++i) {
    curves.curves.push_back(std::make_unique<engine::CircleEntity>(holeCentre(i, side), 2.0));
    // Tags are kept in step with curves, so tag i names curve i.
    curves.tags.push_back(kest::drawing::detail::CurveTag{holeName(i), false, false, 1, ""});
  }
  // The bounds reach 5 below the first centre and up to side times the pitch.
  curves.bounds = {{-5, -5}, {side * kPitch, side * kPitch}};
  return curves;
}

void BM_ChangeViewWithDimensions(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // This uses the same side as plateCurves, so every anchor point falls on its circle's centre.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
  kest::drawing::DrawingFile file = std::move(core::valueOf(made));
  kest::drawing::ViewDefinition definition;
  definition.scale = 0.5;
  (void)kest::drawing::placeView(file, "Sheet1", "Plate", definition, plateCurves(count), {100, 100}, {});
  for (int i = 0; i < count; ++i) {
    kest::drawing::DimensionSpec spec;
    spec.kind = kest::drawing::DimKind::radius;
    // Each radius dimension is anchored to circle i of view "Plate" by name and by its centre
    // point.
    spec.anchors = {Anchor{"Plate", holeName(i), Anchor::Role::curve, holeCentre(i, side)}};
    spec.place = holeCentre(i, side) + math::Vector2{3, 3};
    (void)kest::drawing::addDimension(file, spec);
  }
  for (auto _ : state) {
    // Building the new curves is paused so that only changeView is timed.
    state.PauseTiming();
    auto curves = plateCurves(count);
    state.ResumeTiming();
    // A fresh set of curves is moved in on every iteration; the names are unchanged, so each
    // dimension can find its circle again on the new curves.
    auto changed = kest::drawing::changeView(file, "Plate", definition, std::move(curves), std::nullopt);
    benchmark::DoNotOptimize(changed);
  }
  // One item per dimension, so the item rate shows whether the change stays linear in their
  // number.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChangeViewWithDimensions)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// `count` circles, the first `drilled` named after the Hole features in
// turn ("f<id>:wall..."), the others after no feature.
kest::drawing::ViewCurves holeCurves(int count, const std::vector<std::uint64_t>& holes, int drilled) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  kest::drawing::ViewCurves curves;
  for (int i = 0; i < count; ++i) {
    // Drilled circles take the hole feature ids in turn. With holes {5, 7}, circle 3 takes id 7
    // and is named "f7:wall3"; undrilled circles get "pin" and their index. Without features the
    // id is 0.
    const std::uint64_t feature = holes.empty() ? 0 : holes[static_cast<std::size_t>(i) % holes.size()];
    curves.curves.push_back(std::make_unique<engine::CircleEntity>(holeCentre(i, side), 2.0));
    const std::string tag = i < drilled ? "f" + std::to_string(feature) + ":wall" : "pin";
    curves.tags.push_back(kest::drawing::detail::CurveTag{
        "{\"edge\":[[\"" + tag + std::to_string(i) + "\"]]}", false, false, 1, ""});
  }
  // One straight edge, named "plate", lies along the bottom of the bounds beside the circles.
  curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{-5, -5}, math::Vector2{side * kPitch, -5}));
  curves.tags.push_back(kest::drawing::detail::CurveTag{"{\"edge\":[[\"plate\"]]}", false, false, 1, ""});
  curves.bounds = {{-5, -5}, {side * kPitch, side * kPitch}};
  return curves;
}

// A design holding `count` simple holes; holes keeps the id of each one that was added, so it can
// be shorter than count if an addFeature fails.
struct HoleBenchDesign {
  kest::model::FeatureRegistry registry;
  std::unique_ptr<kest::model::Design> design;
  std::vector<std::uint64_t> holes;

  explicit HoleBenchDesign(int count) {
    (void)registry.add(kest::features::holeType());
    design = std::make_unique<kest::model::Design>(registry);
    for (int i = 0; i < count; ++i) {
      // Each hole is simple and untapped, 4 mm across, with the extent through_all.
      kest::model::FeatureArguments args{{"type", std::string("simple")}, {"tap", std::string("none")},
                                   {"diameter", std::string("4 mm")}, {"extent", std::string("through_all")}};
      auto added = design->addFeature("hole", design->root, args, "Hole");
      if (!core::isError(added)) holes.push_back(core::valueOf(added).value);
    }
  }
};

void BM_ChangeViewWithHoleAnnotations(benchmark::State& state) {
  const int count = 300;
  // Four hole features cover the 200 drilled circles, so each id names 50 of them; the remaining
  // 100 circles are pins.
  HoleBenchDesign d(4);
  // For 300 circles, sqrt gives 17.32, so side is 18, the same grid holeCurves uses.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
  kest::drawing::DrawingFile file = std::move(core::valueOf(made));
  kest::drawing::ViewDefinition definition;
  definition.scale = 0.5;
  (void)kest::drawing::placeView(file, "Sheet1", "Plate", definition, holeCurves(count, d.holes, 200), {100, 100}, {});
  (void)kest::drawing::addCentreMarks(file, "Plate");
  for (int i = 0; i < 50; ++i) {
    // The point 2 to the right of centre i lies on its circle, which has radius 2. Scaled by 0.5
    // and offset by (100, 100), circle 0 gives (101, 100).
    const math::Vector2 rim = math::Vector2{100, 100} + (holeCentre(i, side) + math::Vector2{2, 0}) * 0.5;
    (void)kest::drawing::addHoleNote(file, *d.design, "Plate", rim, rim + math::Vector2{5, 5});
  }
  // 200 rows: the drilled circles.
  (void)kest::drawing::addHoleTable(file, *d.design, "Plate", {97.5, 97.5}, {600, 800});
  for (auto _ : state) {
    state.PauseTiming();
    auto curves = holeCurves(count, d.holes, 200);
    state.ResumeTiming();
    auto changed = kest::drawing::changeView(file, "Plate", definition, std::move(curves), std::nullopt);
    // The hole notes and table are refreshed inside the timed part, after the view's curves have
    // changed.
    kest::drawing::refreshHoleTexts(file, *d.design, "Plate");
    benchmark::DoNotOptimize(changed);
  }
  // The counters are read once after the loop, from the file as the last change left it.
  state.counters["marks"] = static_cast<double>(kest::drawing::marksOf(file).size());
  state.counters["notes"] = static_cast<double>(kest::drawing::holeNotesOf(file).size());
  const auto tables = kest::drawing::holeTablesOf(file);
  // The row count of the first hole table, or 0 if none was made.
  state.counters["rows"] = tables.empty() ? 0.0 : static_cast<double>(tables.front().rows.size());
}
BENCHMARK(BM_ChangeViewWithHoleAnnotations)->Unit(benchmark::kMillisecond);

// Each iteration uses a new drawing, so centre marks are always added to a view that has none;
// setup and teardown are paused.
void BM_AddCentreMarks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
    kest::drawing::DrawingFile file = std::move(core::valueOf(made));
    kest::drawing::ViewDefinition definition;
    (void)kest::drawing::placeView(file, "Sheet1", "Plate", definition, holeCurves(count, {}, 0), {100, 100}, {});
    state.ResumeTiming();
    benchmark::DoNotOptimize(kest::drawing::addCentreMarks(file, "Plate"));
    // Moving the file into a temporary inside the braces destroys it there, while timing is
    // paused.
    state.PauseTiming();
    { auto gone = std::move(file); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddCentreMarks)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// `count` cylinders seen side on: two parallel outlines each, one key each.
kest::drawing::ViewCurves shaftCurves(int count) {
  kest::drawing::ViewCurves curves;
  for (int i = 0; i < count; ++i) {
    const double y = i * kPitch;
    // Each cylinder shows as two parallel outlines 4 apart and 40 long, both carrying the same
    // name.
    for (const double offset : {-2.0, 2.0}) {
      curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, y + offset},
                                                                   math::Vector2{40, y + offset}));
      curves.tags.push_back(kest::drawing::detail::CurveTag{holeName(i), true, false, 1, ""});
    }
  }
  // The bounds go from 5 below the first row to count times the pitch.
  curves.bounds = {{0, -5}, {40, count * kPitch}};
  return curves;
}

void BM_AddCentrelines(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
    kest::drawing::DrawingFile file = std::move(core::valueOf(made));
    kest::drawing::ViewDefinition definition;
    (void)kest::drawing::placeView(file, "Sheet1", "Shafts", definition, shaftCurves(count), {100, 100}, {});
    state.ResumeTiming();
    // Only addCentrelines is timed; the new drawing and its teardown fall in paused time.
    benchmark::DoNotOptimize(kest::drawing::addCentrelines(file, "Shafts"));
    state.PauseTiming();
    { auto gone = std::move(file); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddCentrelines)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// Ten A0 sheets filled to 2,000 entities each; the view "Front" on the first
// has one edge per symbol, and each edge carries one symbol, the kinds in turn.
struct SymbolBench {
  kest::drawing::DrawingFile file;

  // Ten A0 sheets are made. Sheet1 gets view "Front" with one short edge per symbol, every layout
  // is padded to 2,000 entities, and then one symbol is added per edge.
  explicit SymbolBench(int symbols) {
    std::vector<kest::drawing::SheetSpec> sheets;
    for (int s = 1; s <= 10; ++s) sheets.push_back({"Sheet" + std::to_string(s), "A0", true});
    auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, sheets);
    file = std::move(core::valueOf(made));
    kest::drawing::ViewCurves curves;
    for (int i = 0; i < symbols; ++i) {
      const double x = 4.0 * i;
      // Edge i runs from 4i to 4i + 2 along y 0, so edges never share points.
      curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{x, 0}, math::Vector2{x + 2, 0}));
      curves.tags.push_back(kest::drawing::detail::CurveTag{"edge" + std::to_string(i), false, false, 1, ""});
    }
    curves.bounds = {{0, 0}, {4.0 * symbols, 1}};
    (void)kest::drawing::placeView(file, "Sheet1", "Front", {}, std::move(curves), {100, 400}, {});
    engine::Drawing& drawing = file.drawing();
    for (int s = 1; s <= 10; ++s) {
      engine::Layout* layout = drawing.layouts.findByName("Sheet" + std::to_string(s));
      // Counting starts from what the layout already holds, so Sheet1's view entities count toward
      // its 2,000; a layout that already holds 2,000 gets none.
      for (auto k = layout->entities().size(); k < 2000; ++k) {
        auto line = std::make_unique<engine::LineEntity>(math::Vector2{0, 0.1 * k}, math::Vector2{5, 0.1 * k});
        // Each padding line gets a new handle from the drawing before it is added to the layout.
        line->handle = drawing.nextHandle();
        layout->add(std::move(line));
      }
    }
    for (int i = 0; i < symbols; ++i) (void)kest::drawing::addSymbol(file, symbolOn(i));
  }

  // Describes the symbol for edge i. Every field is filled whatever the kind.
  static kest::drawing::SymbolSpec symbolOn(int i) {
    kest::drawing::SymbolSpec description;
    // Kinds cycle over the first four values, i mod 4, so with 100 symbols each kind appears 25
    // times.
    description.kind = static_cast<kest::drawing::SymbolKind>(i % 4);
    description.anchor = Anchor{"Front", "edge" + std::to_string(i), Anchor::Role::end, {4.0 * i, 0}};
    description.place = {0, 15};
    // A datum symbol gets the text "A"; the others get "NOTE" followed by their index.
    description.text = description.kind == kest::drawing::SymbolKind::datum ? "A" : "NOTE " + std::to_string(i);
    description.characteristic = "flatness";
    description.tolerance = "0.05";
    description.datums = {"A", "B"};
    return description;
  }
};

void BM_SymbolsOf(benchmark::State& state) {
  SymbolBench bench(static_cast<int>(state.range(0)));
  // Only the listing is timed; the count is taken once after the loop.
  for (auto _ : state) benchmark::DoNotOptimize(kest::drawing::symbolsOf(bench.file));
  state.counters["symbols"] = static_cast<double>(kest::drawing::symbolsOf(bench.file).size());
}
BENCHMARK(BM_SymbolsOf)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RefreshSymbols(benchmark::State& state) {
  SymbolBench bench(static_cast<int>(state.range(0)));
  int lost = 0;
  // The counts returned by each refresh are summed over all iterations into "lost".
  for (auto _ : state) lost += kest::drawing::refreshSymbols(bench.file, "Front");
  state.counters["lost"] = lost;
}
BENCHMARK(BM_RefreshSymbols)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MoveViewWithSymbols(benchmark::State& state) {
  SymbolBench bench(static_cast<int>(state.range(0)));
  double x = 100;
  for (auto _ : state) {
    // The position alternates between 110 and 100, so every call moves the view by 10 rather than
    // to where it already is.
    x = x == 100 ? 110 : 100;
    benchmark::DoNotOptimize(kest::drawing::moveView(bench.file, "Front", {x, 400}));
  }
}
BENCHMARK(BM_MoveViewWithSymbols)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
