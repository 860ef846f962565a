// A view's computation on plates of about 1k, 2.5k, 5k and 10k faces (one
// face per drilled hole) and on an assembly of 50 placed parts; and moving a
// computed view, which must not project again. Reports peak memory.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_memory.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

using namespace torv;

// A square plate drilled with a grid of holes: faces = holes + 6.
geom::Body drilledPlate(int holes) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
  const double pitch = 6.0;
  auto plate = geom::makeBox(geom::Frame{}, side * pitch, side * pitch, 4);
  std::vector<geom::Body> tools;
  for (int i = 0; i < holes; ++i) {
    const double x = (i % side + 0.5) * pitch;
    const double y = (i / side + 0.5) * pitch;
    tools.push_back(core::valueOf(geom::makeCylinder(geom::Frame{{x, y, -1}, {0, 0, 1}, {1, 0, 0}}, 2, 6)));
  }
  return core::valueOf(geom::subtract(core::valueOf(plate), tools, {})).body;
}

struct BenchDesign {
  kest::model::FeatureRegistry registry;
  kest::model::Design design{registry};
};

kest::drawing::ViewDefinition isoView() {
  kest::drawing::ViewDefinition definition;
  const auto iso = kest::drawing::orientationNamed("iso");
  definition.toEye = iso->first;
  definition.up = iso->second;
  return definition;
}

void BM_ComputePlateView(benchmark::State& state) {
  BenchDesign bench;
  const geom::Body plate = drilledPlate(static_cast<int>(state.range(0)) - 6);
  (void)bench.design.addBody(bench.design.root, plate, "Plate");
  const auto definition = isoView();
  for (auto _ : state) {
    auto curves = kest::drawing::computeView(bench.design, definition);
    benchmark::DoNotOptimize(curves);
  }
  state.counters["faces"] = plate.faceCount();
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ComputePlateView)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ComputeAssemblyView(benchmark::State& state) {
  BenchDesign bench;
  auto& design = bench.design;
  const auto part = design.newComponent("Part");
  (void)design.addBody(part, drilledPlate(20), "Body");
  for (int i = 0; i < 50; ++i) {
    const auto place = math::Matrix4::translation({(i % 10) * 40.0, (i / 10) * 40.0, (i % 3) * 5.0});
    (void)design.placeComponent(design.root, part, place);
  }
  const auto definition = isoView();
  for (auto _ : state) {
    auto curves = kest::drawing::computeView(design, definition);
    benchmark::DoNotOptimize(curves);
  }
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ComputeAssemblyView)->Unit(benchmark::kMillisecond);

void BM_MoveView(benchmark::State& state) {
  BenchDesign bench;
  (void)bench.design.addBody(bench.design.root, drilledPlate(static_cast<int>(state.range(0)) - 6), "Plate");
  auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", false}});
  auto file = std::move(std::get<kest::drawing::DrawingFile>(made));
  auto curves = kest::drawing::computeView(bench.design, isoView());
  (void)kest::drawing::placeView(file, "Sheet1", "Plate", isoView(), std::move(core::valueOf(curves)), {100, 100},
                                 {});
  double x = 100;
  for (auto _ : state) {
    x = x == 100 ? 200 : 100;
    benchmark::DoNotOptimize(kest::drawing::moveView(file, "Plate", {x, 100}));
  }
}
BENCHMARK(BM_MoveView)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
