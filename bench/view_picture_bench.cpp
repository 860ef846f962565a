#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "torv/geom/occt.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/view/picture.hpp"
#include "torv/view/scene_building.hpp"

// One cylinder in a component placed N times on a grid (argument: N). A scene
// tessellates the body once, so its time grows with the copies placed, not
// with tessellation. The counters give the scene's report.
namespace {

using torv::kest::model::Design;
namespace view = torv::kest::view;

const bool kKernelQuiet = [] {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  return true;
}();

std::unique_ptr<Design> placedDesign(int count) {
  auto d = std::make_unique<Design>(torv::kest::model::featureRegistry());
  const auto first = d->addComponent(d->root, "Part", torv::math::Matrix4{});
  const auto part = d->findOccurrence(torv::core::valueOf(first))->component;
  const auto body = torv::geom::makeCylinder(torv::geom::Frame{}, 4, 10);
  (void)d->addBody(part, torv::core::valueOf(body), "Pin");
  const int side = int(std::ceil(std::sqrt(double(count))));
  for (int i = 1; i < count; ++i)
    (void)d->placeComponent(d->root, part,
                            torv::math::Matrix4::translation({12.0 * (i % side), 12.0 * (i / side), 0}));
  return d;
}

void report(benchmark::State& state, const view::SceneReport& r) {
  state.counters["bodies"] = r.bodies;
  state.counters["triangles"] = r.triangles;
}

void BM_BuildScene(benchmark::State& state) {
  const std::unique_ptr<Design> d = placedDesign(int(state.range(0)));
  view::SceneReport r;
  for (auto _ : state) benchmark::DoNotOptimize(view::buildScene(*d, {}, &r));
  report(state, r);
}
BENCHMARK(BM_BuildScene)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RenderImage(benchmark::State& state) {
  const std::unique_ptr<Design> d = placedDesign(int(state.range(0)));
  view::ImageOptions options;  // 1200 x 800, iso, shaded with edges
  for (auto _ : state) benchmark::DoNotOptimize(view::renderImage(*d, options));
  view::SceneReport r;
  (void)view::buildScene(*d, {}, &r);
  report(state, r);
}
BENCHMARK(BM_RenderImage)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
