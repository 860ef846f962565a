/*
 * Benchmarks the engine's native file save and load on drawings that mix polylines, texts and
 * hatches with 500 small blocks, and the evaluation of a dynamic array block over many references.
 * mixedDrawing builds the drawing once, before any timing starts. Each save iteration writes the
 * same file in the temporary folder, and the load benchmark saves one file and then reads it back
 * on each iteration. Both benchmarks report the file size and peak RSS after the loop and then
 * delete the file.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_memory.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/native_file.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

// (a) Saving and loading the drawing file with 20k and 200k mixed entities
// (50-vertex polylines, texts, four-loop hatches) and 500 blocks: time, file
// size and peak memory should all grow about linearly. For the peak of one
// size, run it alone (--benchmark_filter) and read peak_rss_MiB.
// (b) 1000 dirty references of a block with a 50-copy array evaluated.
namespace {

namespace fs = std::filesystem;
using namespace torv::engine;
using torv::math::Vector2;

std::unique_ptr<Entity> mixedEntity(std::int64_t i) {
  // Entities sit on a grid 1000 units wide with one row per thousand: i = 2345 gives x = 345 and y
  // = 2.
  const double x = double(i % 1000), y = double(i / 1000);
  // The kind cycles with i, so n = 20000 gives 6667 polylines, 6667 texts and 6666 hatches.
  switch (i % 3) {
    case 0: {
      std::vector<Vector2> vertices;
      // The vertices step 0.01 along x and alternate between y and y + 0.01, so the 50 vertices
      // span 0.49 in x.
      for (int k = 0; k < 50; ++k) vertices.push_back({x + k * 0.01, y + (k % 2) * 0.01});
      return std::make_unique<PolylineEntity>(std::move(vertices), false);
    }
    case 1:
      return std::make_unique<TextEntity>(Vector2{x, y}, 2.5, 0.0, "Text " + std::to_string(i));
    default: {
      std::vector<HatchLoop> loops;
      for (int k = 0; k < 4; ++k) {
        HatchLoop loop;
        const double s = 0.1 * (k + 1);
        // The four loops are nested squares centred on (x, y), with half-widths 0.1, 0.2, 0.3 and
        // 0.4.
        loop.vertices = {{x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}};
        loop.inner = k > 0;
        loops.push_back(std::move(loop));
      }
      return std::make_unique<HatchEntity>(std::move(loops), 1, "ANSI31");
    }
  }
}

std::unique_ptr<Drawing> mixedDrawing(std::int64_t n) {
  auto d = std::make_unique<Drawing>();
  for (int b = 0; b < 500; ++b) {
    auto block = Block::make("B" + std::to_string(b));
    // Every block holds the same four entities, from mixedEntity(0) to mixedEntity(3): a polyline,
    // a text, a hatch and a polyline.
    for (int k = 0; k < 4; ++k) block->addEntity(mixedEntity(k));
    (void)d->blocks.insert(std::move(block));
  }
  for (std::int64_t i = 0; i < n; ++i) {
    auto entity = mixedEntity(i);
    // Handles run from 0x100 upward and are distinct for each entity.
    entity->handle = 0x100 + std::uint64_t(i);
    d->addEntity(std::move(entity));
  }
  return d;
}

fs::path benchFile(const char* name) {
  // The process id in the name keeps two runs at once from sharing a file; within one run, every
  // iteration overwrites the same path.
  return fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()) + ".kxcad");
}

void BM_SaveNative(benchmark::State& state) {
  const auto d = mixedDrawing(state.range(0));
  const fs::path file = benchFile("blocks_save");
  for (auto _ : state) {
    const std::string failure = torv::io::native::saveNative(*d, file);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  // This reads the size of the file from the last save.
  const double size = double(fs::file_size(file));
  state.counters["file_MiB"] = size / (1 << 20);
  state.counters["peak_rss_MiB"] = peakRssMiB();
  // This is peak RSS in bytes per file byte: a 300 MiB peak over a 60 MiB file gives 5.
  state.counters["peak_per_file"] = peakRssMiB() * (1 << 20) / size;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove(file);
}
BENCHMARK(BM_SaveNative)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_LoadNative(benchmark::State& state) {
  const fs::path file = benchFile("blocks_load");
  {
    const auto d = mixedDrawing(state.range(0));
    if (!torv::io::native::saveNative(*d, file).empty()) state.SkipWithError("the file could not be saved");
  }
  for (auto _ : state) {
    // A new Drawing each iteration means every load starts from an empty drawing.
    Drawing loaded;
    const std::string failure = torv::io::native::loadNative(loaded, file);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    benchmark::DoNotOptimize(loaded.entities().size());
  }
  const double size = double(fs::file_size(file));
  state.counters["file_MiB"] = size / (1 << 20);
  state.counters["peak_rss_MiB"] = peakRssMiB();
  state.counters["peak_per_file"] = peakRssMiB() * (1 << 20) / size;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove(file);
}
BENCHMARK(BM_LoadNative)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

// References whose value changed, each evaluated as the display list would.
void BM_EvaluateArrays(benchmark::State& state) {
  Block block("ARRAY");
  block.isDynamic = true;
  block.addEntity(std::make_unique<LineEntity>(Vector2{0, 0}, Vector2{1, 0}));
  DynamicParameter count;
  count.endPoint = {10, 0};
  block.dynParams.push_back(count);
  DynamicAction array;
  array.type = 6;
  array.parameterIndex = 0;
  array.affectedEntityIndices = {0};
  array.arrayCount = 2;
  array.arraySpacing = 2;
  block.dynActions.push_back(array);
  // All the default-constructed references point at the one shared block.
  std::vector<BlockReferenceEntity> references(std::size_t(state.range(0)));
  for (auto& r : references) r.block = &block;
  for (auto _ : state) {
    for (auto& r : references) {
      // The same value is set on every pass, and then the shared block evaluates that reference.
      r.setDynParamValue(0, 50);
      block.evaluateDynamic(r);
    }
  }
  state.counters["peak_rss_MiB"] = peakRssMiB();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluateArrays)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
