// A view's computation on plates of about 1k, 2.5k, 5k and 10k faces (one
// face per drilled hole) and on an assembly of 50 placed parts; moving a
// computed view, which must not project again; full and offset sections of
// the 10k plate and the assembly with a break and a break-out; and shaded
// pictures of the 1k plate 64, 1024 and 4098 pixels wide. Reports peak
// memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_memory.hpp"
#include "torv/core/platform.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/body_io.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

using namespace torv;

// A square plate drilled with a grid of holes: faces = holes + 6.
geom::Body drillPlate(int holes) {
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

// The plate's saved record under the system's temporary folder. Building the
// 10k plate takes about 16 CPU-minutes, most of it the kernel's validity
// check of the boolean's result, and the slow cases run best one per process
// at once: the first process to build a plate saves it, the others and later
// runs read it back. Delete the files to build afresh.
std::filesystem::path savedPlatePath(int holes) {
  return std::filesystem::temp_directory_path() / ("quorvane-bench-plate-" + std::to_string(holes) + ".torvbrep");
}

std::optional<geom::Body> savedPlate(int holes) {
  std::ifstream in(savedPlatePath(holes), std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> record{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto body = geom::loadBody(record);
  if (core::isError(body)) return std::nullopt;
  return core::valueOf(std::move(body));
}

void savePlate(int holes, const geom::Body& plate) {
  auto record = geom::saveBody(plate);
  if (core::isError(record)) return;
  const auto& bytes = core::valueOf(record);
  // A neighbour of this process's own, so that two processes saving at once
  // never write into one file.
  (void)core::platform::writeWhole(savedPlatePath(holes),
                                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                   ".saving-" + std::to_string(::getpid()));
}

geom::Body drilledPlate(int holes) {
  static std::map<int, geom::Body> made;
  auto found = made.find(holes);
  if (found != made.end()) return found->second;
  auto plate = savedPlate(holes);
  if (!plate) {
    plate = drillPlate(holes);
    savePlate(holes, *plate);
  }
  return made.emplace(holes, *plate).first->second;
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
  // Seconds of CPU time per face; at 10k at most twice that at 1k.
  state.counters["s_per_face"] = benchmark::Counter(plate.faceCount(), benchmark::Counter::kIsIterationInvariantRate |
                                                                         benchmark::Counter::kInvert);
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
  const std::clock_t computeStart = std::clock();
  auto curves = kest::drawing::computeView(bench.design, isoView());
  const double computeSeconds = static_cast<double>(std::clock() - computeStart) / CLOCKS_PER_SEC;
  (void)kest::drawing::placeView(file, "Sheet1", "Plate", isoView(), std::move(core::valueOf(curves)), {100, 100},
                                 {});
  double x = 100;
  const std::clock_t moveStart = std::clock();
  for (auto _ : state) {
    x = x == 100 ? 200 : 100;
    benchmark::DoNotOptimize(kest::drawing::moveView(file, "Plate", {x, 100}));
  }
  const double moveSeconds = static_cast<double>(std::clock() - moveStart) / CLOCKS_PER_SEC;
  // A move must cost under 1% of the computation it keeps from repeating
  // (process CPU time of both).
  state.counters["compute_s"] = computeSeconds;
  state.counters["move_share_pct"] = 100 * moveSeconds / static_cast<double>(state.iterations()) / computeSeconds;
}
BENCHMARK(BM_MoveView)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A section seen from the front of a cut along x at `y` (full), or stepping
// to `y - step` half way (offset); a break of the middle and a break-out.
kest::drawing::ViewDefinition sectionView(bool offset, double y, double step, double width) {
  kest::drawing::ViewDefinition definition;
  definition.toEye = {0, -1, 0};
  definition.up = {0, 0, 1};
  definition.style = kest::drawing::ViewStyle::visible;
  kest::drawing::SectionCut cut;
  cut.depth = {0, 0, 1};
  cut.look = {0, 1, 0};
  if (offset) cut.line = {{-10, y, 0}, {width / 2, y, 0}, {width / 2, y - step, 0}, {width + 10, y - step, 0}};
  else cut.line = {{-10, y, 0}, {width + 10, y, 0}};
  definition.section = cut;
  definition.breaks = {kest::drawing::Break{{1, 0, 0}, width * 0.2, width * 0.6, 8}};
  const double x = width * 0.8;
  // 2 mm into the cut face: the depth counts from the uncut model's front.
  definition.breakOuts = {kest::drawing::BreakOut{{{x, 0, -5}, {x + 20, 0, -5}, {x + 20, 0, 20}, {x, 0, 20}}, y + 2}};
  return definition;
}

void BM_SectionPlateView(benchmark::State& state) {
  BenchDesign bench;
  const geom::Body plate = drilledPlate(10000 - 6);
  (void)bench.design.addBody(bench.design.root, plate, "Plate");
  const double width = plate.bounds().max.x;
  const auto definition = sectionView(state.range(0) == 1, 303, 150, width);
  for (auto _ : state) {
    auto curves = kest::drawing::computeView(bench.design, definition);
    if (core::isError(curves)) state.SkipWithError(core::errorOf(curves).message.c_str());
    benchmark::DoNotOptimize(curves);
  }
  state.counters["faces"] = plate.faceCount();
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_SectionPlateView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Full (0) or offset (1) section of an assembly of range(1) parts, ten to a
// row: the time should grow about linearly with the parts.
void BM_SectionAssemblyView(benchmark::State& state) {
  BenchDesign bench;
  auto& design = bench.design;
  const auto part = design.newComponent("Part");
  (void)design.addBody(part, drilledPlate(20), "Body");
  for (int i = 0; i < state.range(1); ++i) {
    const auto place = math::Matrix4::translation({(i % 10) * 40.0, (i / 10) * 40.0, (i % 3) * 5.0});
    (void)design.placeComponent(design.root, part, place);
  }
  const auto definition = sectionView(state.range(0) == 1, 95, 40, 390);
  for (auto _ : state) {
    auto curves = kest::drawing::computeView(design, definition);
    if (core::isError(curves)) state.SkipWithError(core::errorOf(curves).message.c_str());
    benchmark::DoNotOptimize(curves);
  }
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_SectionAssemblyView)
    ->ArgsProduct({{0, 1}, {25, 50, 100}})
    ->Unit(benchmark::kMillisecond);

// The plate of `holes` holes seen from above, asked at a resolution that
// makes the picture `pixels` wide, margins included. The mesher works the
// plate's drilled top and bottom tile by tile: whole, the 1k plate took about
// 26 s CPU within 0.7 GB, and the 10k plate grew past 12 GB without finishing.
void shadePlate(benchmark::State& state, int holes, std::int64_t pixels) {
  BenchDesign bench;
  const geom::Body plate = drilledPlate(holes);
  (void)bench.design.addBody(bench.design.root, plate, "Plate");
  kest::drawing::PlacedView view;
  view.name = "Top";
  view.definition.toEye = {0, 0, 1};
  view.definition.up = {0, 1, 0};
  // Seen from above the view's x and y are the model's and its curves are
  // the plate's outline: its box gives the place a computed view would have.
  const math::Bounds3 box = plate.bounds();
  view.target = box.centre();
  const math::Vector3 half = box.size() * 0.5;
  view.bounds = math::Bounds2{{-half.x, -half.y}, {half.x, half.y}};
  const double width = view.bounds.max.x - view.bounds.min.x;
  const double resolution = static_cast<double>(pixels - 2) / width;
  std::int32_t across = 0;
  for (auto _ : state) {
    auto picture = kest::drawing::shadeView(bench.design, view, resolution);
    if (core::isError(picture)) state.SkipWithError(core::errorOf(picture).message.c_str());
    else across = core::valueOf(picture).width;
    benchmark::DoNotOptimize(picture);
  }
  state.counters["faces"] = plate.faceCount();
  state.counters["width_px"] = across;
  state.counters["peak_MiB"] = peakRssMiB();
}

// The 1k plate at range(0) pixels.
void BM_ShadeView(benchmark::State& state) { shadePlate(state, 1000 - 6, state.range(0)); }
BENCHMARK(BM_ShadeView)->Arg(64)->Arg(1024)->Arg(4098)->Unit(benchmark::kMillisecond);

// The 10k plate at 1024 pixels.
void BM_ShadeLargePlate(benchmark::State& state) { shadePlate(state, 10000 - 6, 1024); }
BENCHMARK(BM_ShadeLargePlate)->Unit(benchmark::kMillisecond);

}  // namespace
