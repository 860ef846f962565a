#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_memory.hpp"
#include "drawing_builder.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/read_dwg.hpp"

// Whole drawings through readDwgBytes: the container, the object map, both
// passes of the object walk and the entity dispatch. The drawings are built
// with the tests' writer: 1,000 layers, 2,000 block headers, then lines,
// circles, arcs and points, most in model space and every tenth owned by a
// block, until the file reaches its size.
namespace {

using namespace kdraw;
using namespace kdraw::dwg::testing;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kLayers = 1000;
constexpr std::uint64_t kBlocks = 2000;
constexpr std::uint64_t kFirstLayer = 0x100;
constexpr std::uint64_t kFirstBlock = kFirstLayer + kLayers;
constexpr std::uint64_t kFirstEntity = kFirstBlock + kBlocks;

DrawingObject simpleEntity(std::uint64_t handle, DwgVersion version) {
  const std::uint64_t n = handle - kFirstEntity;
  EntitySpec spec;
  spec.handle = handle;
  spec.layer = kFirstLayer + n % kLayers;
  spec.color = static_cast<std::uint16_t>(n % 7 == 0 ? 256 : 1 + n % 255);
  if (n % 10 == 0) {
    spec.entityMode = 0;
    spec.owner = kFirstBlock + n % kBlocks;
  }
  const double x = static_cast<double>(n % 1000);
  const double y = static_cast<double>(n / 1000);
  switch (n % 4) {
    case 0: return {handle, entityRecord(spec, 19, version, lineFields({x, y, 0}, {x + 1.5, y + 0.25, 0}))};
    case 1: return {handle, entityRecord(spec, 18, version, circleFields({x, y, 0}, 0.75))};
    case 2:
      return {handle, entityRecord(spec, 17, version, [x, y](kdraw::dwg::BitWriter& d) {
                writePoint3(d, {x, y, 0});
                d.writeBitDouble(2.0);
                writeThickness(d, 0);
                writeExtrusion(d, 0, 0, 1);
                d.writeBitDouble(0.5);
                d.writeBitDouble(2.5);
              })};
    default:
      return {handle, entityRecord(spec, 27, version, [x, y](kdraw::dwg::BitWriter& d) {
                writePoint3(d, {x, y, 1});
                writeThickness(d, 0);
              })};
  }
}

Bytes buildDrawing(DwgVersion version, std::uint64_t targetBytes) {
  std::vector<DrawingObject> objects;
  std::uint64_t bytes = 0;
  const auto add = [&](DrawingObject object) {
    bytes += object.record.size() + 3;  // and about three bytes of object map
    objects.push_back(std::move(object));
  };
  for (std::uint64_t i = 0; i < kLayers; ++i)
    add({kFirstLayer + i, layerRecord(kFirstLayer + i, "Layer" + std::to_string(i), 1 + i % 255, version)});
  for (std::uint64_t i = 0; i < kBlocks; ++i)
    add({kFirstBlock + i, blockHeaderRecord(kFirstBlock + i, "Block" + std::to_string(i), version)});
  for (std::uint64_t handle = kFirstEntity; bytes < targetBytes; ++handle) add(simpleEntity(handle, version));
  return version == DwgVersion::R2000 ? r2000Drawing(objects) : r2004Drawing(objects);
}

const Bytes& drawing(DwgVersion version, std::uint64_t megabytes) {
  static std::map<std::pair<DwgVersion, std::uint64_t>, Bytes> built;
  Bytes& file = built[{version, megabytes}];
  if (file.empty()) file = buildDrawing(version, megabytes * kMiB);
  return file;
}

// Writing 5 resets the peak to the current resident set.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_ReadDwg(benchmark::State& state) {
  const DwgVersion version = state.range(0) == 0 ? DwgVersion::R2000 : DwgVersion::R2004;
  const Bytes& file = drawing(version, static_cast<std::uint64_t>(state.range(1)));
  std::uint64_t entities = 0;
  resetPeakRss();
  for (auto _ : state) {
    // Each read starts on a heap handed back to the system, as in a fresh
    // process; otherwise a small read reuses the pages of the one before
    // and a large one pays for its own, and the two are not comparable.
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    Database db;
    const DwgReadResult result = readDwgBytes(file.data(), file.size(), db);
    if (!result.ok) state.SkipWithError(result.message.c_str());
    entities = result.entityCount;
    benchmark::DoNotOptimize(db.modelSpace.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["entities"] = static_cast<double>(entities);
  state.counters["file_MiB"] = static_cast<double>(file.size()) / kMiB;
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ReadDwg)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 100})
    ->Args({1, 100})
    ->ArgNames({"r2004", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
