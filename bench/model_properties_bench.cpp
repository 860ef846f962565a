#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "torv/geom/mass_properties.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/bom.hpp"
#include "torv/model/design.hpp"
#include "torv/model/physical_properties.hpp"

// Physical properties and bills of materials of assemblies one, two and three
// levels deep. Each level holds 10 components; every assembly places each
// component of the level below once, at its own offset, so 10, 100 and 1000
// parts of 5 steel boxes stand in the design (50, 500 and 5000 placed
// bodies). Argument 1 picks how the levels are made: 0 the 10 components of a
// level are shared by all assemblies above (the design holds 50 bodies
// whatever the depth), 1 every placed component is a component of its own
// (the design holds every body, 5000 at three levels).
//
// "bodies" counts placed bodies, the items per second of propertiesOf; the
// BOM counts them too, so its time per item shows how much more than one
// pass over the placed bodies it takes. Beside them, the kernel's own work:
// each placed body moved and measured, with nothing of ours around it.
namespace {

using namespace torv::kest::model;
namespace geom = torv::geom;
namespace math = torv::math;

constexpr int kWidth = 10;  // components per level and per assembly
constexpr int kBoxesPerPart = 5;

// The kernel's mass properties take a few megabytes per call and give them
// back. With glibc's first thresholds those come fresh from the system each
// time, and the page faults make a box cost ten times more until malloc
// happens to raise its thresholds, somewhere in the middle of a run. Keeping
// freed memory makes every row of the table comparable.
const bool kMemoryKept = [] {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

const FeatureRegistry& emptyRegistry() {
  static const FeatureRegistry registry;
  return registry;
}

struct Assembly {
  std::unique_ptr<Design> design = std::make_unique<Design>(emptyRegistry());
  std::int64_t placedBodies = 0;
};

ComponentId makePart(Design& d, const std::string& name) {
  const ComponentId part = d.newComponent(name);
  d.setComponentMaterial(part, "Steel");
  for (int b = 0; b < kBoxesPerPart; ++b) {
    geom::Frame at;
    at.origin = {3.0 * b, 0, 0};
    auto box = geom::makeBox(at, 2, 2, 2);
    (void)d.addBody(part, torv::core::valueOf(box), "");
  }
  return part;
}

// The 10 components of a level `depth` levels above the parts (1: parts).
std::vector<ComponentId> makeLevel(Design& d, int depth, const std::string& prefix) {
  std::vector<ComponentId> level;
  for (int i = 0; i < kWidth; ++i) {
    const std::string name = prefix + std::to_string(i);
    level.push_back(depth == 1 ? makePart(d, name) : d.newComponent(name));
  }
  return level;
}

void placeEach(Design& d, ComponentId parent, const std::vector<ComponentId>& level, int depth) {
  for (int i = 0; i < kWidth; ++i)
    (void)d.placeComponent(parent, level[i], math::Matrix4::translation({0, 10.0 * i, 10.0 * depth}));
}

// Every placed component made anew, down to the parts.
void placeDistinct(Design& d, ComponentId parent, int depth, const std::string& prefix) {
  const std::vector<ComponentId> level = makeLevel(d, depth, prefix);
  placeEach(d, parent, level, depth);
  if (depth > 1)
    for (int i = 0; i < kWidth; ++i) placeDistinct(d, level[i], depth - 1, prefix + std::to_string(i) + "/");
}

// One set of 10 components per level, each assembly placing the set below.
void placeShared(Design& d, int levels) {
  std::vector<ComponentId> below;
  for (int depth = 1; depth <= levels; ++depth) {
    std::string prefix = "L";  // built in steps: GCC 12 warns wrongly about "L" + text + "-"
    prefix += std::to_string(depth);
    prefix += '-';
    const std::vector<ComponentId> level = makeLevel(d, depth, prefix);
    if (depth > 1)
      for (ComponentId assembly : level) placeEach(d, assembly, below, depth - 1);
    below = level;
  }
  placeEach(d, d.root, below, levels);
}

Assembly makeAssembly(int levels, bool distinct) {
  Assembly a;
  Design& d = *a.design;
  Material steel;
  steel.name = "Steel";
  steel.density = 7850;
  (void)d.putMaterial(steel);
  if (distinct)
    placeDistinct(d, d.root, levels, "P");
  else
    placeShared(d, levels);
  a.placedBodies = static_cast<std::int64_t>(collectPlacedBodies(d, d.root, true).size());
  return a;
}

void BM_PropertiesOf(benchmark::State& state) {
  const Assembly a = makeAssembly(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(propertiesOf(*a.design, a.design->root, true));
  state.SetItemsProcessed(state.iterations() * a.placedBodies);
  state.counters["bodies"] = static_cast<double>(a.placedBodies);
}

void BM_BomStructured(benchmark::State& state) {
  const Assembly a = makeAssembly(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::size_t rows = 0;
  for (auto _ : state) {
    Bom bom = bomOf(*a.design, a.design->root, false);
    rows = bom.rows.size();
    benchmark::DoNotOptimize(bom);
  }
  state.SetItemsProcessed(state.iterations() * a.placedBodies);
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_BomPartsOnly(benchmark::State& state) {
  const Assembly a = makeAssembly(static_cast<int>(state.range(0)), state.range(1) != 0);
  std::size_t rows = 0;
  for (auto _ : state) {
    Bom bom = bomOf(*a.design, a.design->root, true);
    rows = bom.rows.size();
    benchmark::DoNotOptimize(bom);
  }
  state.SetItemsProcessed(state.iterations() * a.placedBodies);
  state.counters["rows"] = static_cast<double>(rows);
}

// The floor under propertiesOf: the same placed bodies moved and measured
// straight, without looking anything up in the design.
void BM_KernelMeasureOnly(benchmark::State& state) {
  const Assembly a = makeAssembly(static_cast<int>(state.range(0)), state.range(1) != 0);
  const Design& d = *a.design;
  std::vector<std::pair<geom::Body, math::Matrix4>> placed;
  for (const PlacedBody& p : collectPlacedBodies(d, d.root, true)) placed.emplace_back(d.findBody(p.body)->shape, p.transform);
  for (auto _ : state) {
    double volume = 0;
    for (const auto& [shape, transform] : placed) {
      auto moved = shape.transformed(transform);
      auto measured = geom::massProperties(torv::core::valueOf(moved));
      volume += torv::core::valueOf(measured).volume;
    }
    benchmark::DoNotOptimize(volume);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(placed.size()));
}

void levelsAndKinds(benchmark::internal::Benchmark* b) {
  for (int distinct : {0, 1})
    for (int levels : {1, 2, 3}) b->Args({levels, distinct});
  b->ArgNames({"levels", "distinct"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PropertiesOf)->Apply(levelsAndKinds);
BENCHMARK(BM_BomStructured)->Apply(levelsAndKinds);
BENCHMARK(BM_BomPartsOnly)->Apply(levelsAndKinds);
BENCHMARK(BM_KernelMeasureOnly)->Apply(levelsAndKinds);

}  // namespace
