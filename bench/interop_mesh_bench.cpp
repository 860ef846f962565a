/*
 * Times STL and 3MF export, and STL reading and import, on generated geometry. buildDesign fills a
 * Design that wholeStl and threeMf export to files. readAndImport writes a UV sphere from
 * sphereFacets to an STL file once, then reads and imports that file on each iteration. Every
 * output path comes from scratch, whose folder is made on the first call and reused for the rest
 * of the process.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include "torv/geom/primitives.hpp"
#include "torv/interop/mesh_export.hpp"
#include "torv/interop/stl_file.hpp"
#include "torv/interop/stl_import.hpp"
#include "torv/interop/threemf_export.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

namespace fs = std::filesystem;
using namespace torv;
using namespace torv::kest;

fs::path scratch(const std::string& name) {
  static const fs::path folder = [] {
    // The folder name carries a random_device number, so each process gets its own folder, while
    // files of the same name overwrite each other within one run.
    const fs::path made = fs::temp_directory_path() / ("quorvane-mesh-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(made);
    return made;
  }();
  return folder / name;
}

// A finely meshed sphere placed `placements` times, and 100 boxes in the root:
// meshing stays at 101 bodies while writing grows with the placements.
void buildDesign(model::Design& d, int placements) {
  // addComponent already places the new component once, which is why the loop below starts at 1:
  // with placements = 50 there is one placement from here and 49 more at x = 120, 240, up to 5880.
  const auto part = d.findOccurrence(core::valueOf(d.addComponent(d.root, "Ball", {})))->component;
  (void)d.addBody(part, core::valueOf(geom::makeSphere({}, 50)), "Ball");
  for (int i = 1; i < placements; ++i) {
    (void)d.placeComponent(d.root, part, math::Matrix4::translation({120.0 * i, 0, 0}));
  }
  for (int i = 0; i < 100; ++i) {
    geom::Frame frame;
    frame.origin = {10.0 * i, -200, 0};
    (void)d.addBody(d.root, core::valueOf(geom::makeBox(frame, 5, 5, 5)), "Box");
  }
}

constexpr double kFine = 0.02;  // about 50000 triangles on the sphere

void wholeStl(benchmark::State& state) {
  model::Design d(model::featureRegistry());
  buildDesign(d, static_cast<int>(state.range(0)));
  interop::StlExportOptions options;
  options.deviation = kFine;
  // Argument 1 is cast straight to StlScope; only the whole scope writes the single file
  // whole.stl, and any other scope is given the path parts.
  options.scope = static_cast<interop::StlScope>(state.range(1));
  for (auto _ : state) {
    auto report = interop::exportStl(d, options.scope == interop::StlScope::whole ? scratch("whole.stl") : scratch("parts"),
                                     options);
    benchmark::DoNotOptimize(report);
    // The counters are set only when the export returns a MeshExportReport, so a failed export
    // leaves them unset.
    if (const auto* made = std::get_if<interop::MeshExportReport>(&report)) {
      state.counters["triangles"] = double(made->triangles);
      state.counters["bodies"] = made->bodies;
    }
  }
}
BENCHMARK(wholeStl)->Args({50, 0})->Args({500, 0})->Args({50, 2})->Args({500, 2})->Unit(benchmark::kMillisecond);

void threeMf(benchmark::State& state) {
  model::Design d(model::featureRegistry());
  buildDesign(d, static_cast<int>(state.range(0)));
  interop::MeshOptions options;
  options.deviation = kFine;
  for (auto _ : state) {
    auto report = interop::export3mf(d, scratch("design.3mf"), options);
    benchmark::DoNotOptimize(report);
    // The size is read again after each export, so the counter shows the file the last iteration
    // wrote.
    state.counters["bytes"] = double(fs::file_size(scratch("design.3mf")));
  }
}
BENCHMARK(threeMf)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// A closed UV sphere of about `facets` facets.
std::vector<interop::StlTriangle> sphereFacets(std::int64_t facets) {
  // Each ring row adds two triangles per step except at the poles, which gives 2 * (rings - 1) *
  // rings facets in all: 50000 asks for rings = 158 and yields 49612.
  const int rings = static_cast<int>(std::sqrt(double(facets) / 2));
  const auto at = [&](int ring, int step) {
    // A step of rings gives azimuth 2π, which lands on the same point as step 0, so the last
    // column closes the sphere.
    const double polar = std::numbers::pi * ring / rings, azimuth = 2 * std::numbers::pi * step / rings;
    return math::Vector3{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
  };
  std::vector<interop::StlTriangle> out;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < rings; ++s) {
      const auto a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), e = at(r, s + 1);
      // On ring 0, a and e both sit at the north pole, and on the last ring b and c both sit at
      // the south pole; skipping those triangles drops the degenerate ones.
      if (r > 0) out.push_back({{}, {a, b, e}});
      if (r + 1 < rings) out.push_back({{}, {e, b, c}});
    }
  }
  return out;
}

void readAndImport(benchmark::State& state) {
  const bool binary = state.range(1) != 0;
  // The name encodes the facet count and b or a for binary or ASCII, so each argument pair keeps
  // its own file.
  const fs::path file = scratch("sphere" + std::to_string(state.range(0)) + (binary ? "b" : "a") + ".stl");
  (void)interop::writeStlFile(file, sphereFacets(state.range(0)), binary, "sphere");
  for (auto _ : state) {
    interop::StlData data;
    // Each iteration times readStlFile and importStl into a fresh Design together.
    benchmark::DoNotOptimize(interop::readStlFile(file, data));
    model::Design d(model::featureRegistry());
    benchmark::DoNotOptimize(interop::importStl(d, file, {}));
  }
}
BENCHMARK(readAndImport)
    ->Args({50000, 1})->Args({100000, 1})->Args({200000, 1})
    ->Args({50000, 0})->Args({200000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
