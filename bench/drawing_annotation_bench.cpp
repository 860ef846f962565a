// Changing a view that carries 125, 250 and 500 dimensions: the change
// shapes every dimension again on the view's new curves, and should stay
// about linear in their number. Then a view carrying 300 centre marks, 50
// hole notes and a 200-row hole table changed with every refresh, and
// centre marks on 100 to 400 circles and centrelines on 200 to 400
// cylinders, which should also stay about linear.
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
#include "torv/engine/curve_entities.hpp"
#include "torv/features/hole_feature.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

using namespace torv;
using kest::drawing::Anchor;

constexpr double kPitch = 10.0;

std::string holeName(int i) { return "{\"edge\":[" + std::to_string(i + 1) + "]}"; }

math::Vector2 holeCentre(int i, int side) { return {(i % side) * kPitch, (i / side) * kPitch}; }

// A plate outline with a grid of `holes` circles, one curve name each.
kest::drawing::ViewCurves plateCurves(int holes) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
  kest::drawing::ViewCurves curves;
  for (int i = 0; i < holes; ++i) {
    curves.curves.push_back(std::make_unique<engine::CircleEntity>(holeCentre(i, side), 2.0));
    curves.tags.push_back(kest::drawing::detail::CurveTag{holeName(i), false, false, 1, ""});
  }
  curves.bounds = {{-5, -5}, {side * kPitch, side * kPitch}};
  return curves;
}

void BM_ChangeViewWithDimensions(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
  kest::drawing::DrawingFile file = std::move(core::valueOf(made));
  kest::drawing::ViewDefinition definition;
  definition.scale = 0.5;
  (void)kest::drawing::placeView(file, "Sheet1", "Plate", definition, plateCurves(count), {100, 100}, {});
  for (int i = 0; i < count; ++i) {
    kest::drawing::DimensionSpec spec;
    spec.kind = kest::drawing::DimKind::radius;
    spec.anchors = {Anchor{"Plate", holeName(i), Anchor::Role::curve, holeCentre(i, side)}};
    spec.place = holeCentre(i, side) + math::Vector2{3, 3};
    (void)kest::drawing::addDimension(file, spec);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto curves = plateCurves(count);
    state.ResumeTiming();
    auto changed = kest::drawing::changeView(file, "Plate", definition, std::move(curves), std::nullopt);
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChangeViewWithDimensions)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// `count` circles, the first `drilled` named after the Hole features in
// turn ("f<id>:wall..."), the others after no feature.
kest::drawing::ViewCurves holeCurves(int count, const std::vector<std::uint64_t>& holes, int drilled) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  kest::drawing::ViewCurves curves;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t feature = holes.empty() ? 0 : holes[static_cast<std::size_t>(i) % holes.size()];
    curves.curves.push_back(std::make_unique<engine::CircleEntity>(holeCentre(i, side), 2.0));
    const std::string tag = i < drilled ? "f" + std::to_string(feature) + ":wall" : "pin";
    curves.tags.push_back(kest::drawing::detail::CurveTag{
        "{\"edge\":[[\"" + tag + std::to_string(i) + "\"]]}", false, false, 1, ""});
  }
  curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{-5, -5}, math::Vector2{side * kPitch, -5}));
  curves.tags.push_back(kest::drawing::detail::CurveTag{"{\"edge\":[[\"plate\"]]}", false, false, 1, ""});
  curves.bounds = {{-5, -5}, {side * kPitch, side * kPitch}};
  return curves;
}

struct HoleBenchDesign {
  kest::model::FeatureRegistry registry;
  std::unique_ptr<kest::model::Design> design;
  std::vector<std::uint64_t> holes;

  explicit HoleBenchDesign(int count) {
    (void)registry.add(kest::features::holeType());
    design = std::make_unique<kest::model::Design>(registry);
    for (int i = 0; i < count; ++i) {
      kest::model::FeatureArguments args{{"type", std::string("simple")}, {"tap", std::string("none")},
                                   {"diameter", std::string("4 mm")}, {"extent", std::string("through_all")}};
      auto added = design->addFeature("hole", design->root, args, "Hole");
      if (!core::isError(added)) holes.push_back(core::valueOf(added).value);
    }
  }
};

void BM_ChangeViewWithHoleAnnotations(benchmark::State& state) {
  const int count = 300;
  HoleBenchDesign d(4);
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
  kest::drawing::DrawingFile file = std::move(core::valueOf(made));
  kest::drawing::ViewDefinition definition;
  definition.scale = 0.5;
  (void)kest::drawing::placeView(file, "Sheet1", "Plate", definition, holeCurves(count, d.holes, 200), {100, 100}, {});
  (void)kest::drawing::addCentreMarks(file, "Plate");
  for (int i = 0; i < 50; ++i) {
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
    kest::drawing::refreshHoleTexts(file, *d.design, "Plate");
    benchmark::DoNotOptimize(changed);
  }
  state.counters["marks"] = static_cast<double>(kest::drawing::marksOf(file).size());
  state.counters["notes"] = static_cast<double>(kest::drawing::holeNotesOf(file).size());
  const auto tables = kest::drawing::holeTablesOf(file);
  state.counters["rows"] = tables.empty() ? 0.0 : static_cast<double>(tables.front().rows.size());
}
BENCHMARK(BM_ChangeViewWithHoleAnnotations)->Unit(benchmark::kMillisecond);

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
    for (const double offset : {-2.0, 2.0}) {
      curves.curves.push_back(std::make_unique<engine::LineEntity>(math::Vector2{0, y + offset},
                                                                   math::Vector2{40, y + offset}));
      curves.tags.push_back(kest::drawing::detail::CurveTag{holeName(i), true, false, 1, ""});
    }
  }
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
    benchmark::DoNotOptimize(kest::drawing::addCentrelines(file, "Shafts"));
    state.PauseTiming();
    { auto gone = std::move(file); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddCentrelines)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
