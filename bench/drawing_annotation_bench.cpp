// Changing a view that carries 125, 250 and 500 dimensions: the change
// shapes every dimension again on the view's new curves, and should stay
// about linear in their number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"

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

}  // namespace
