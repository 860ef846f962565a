#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "bench_memory.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/spline.hpp"
#include "torv/render/display_list.hpp"

// Display lists of drawings of N mixed curves (lines, circles, arcs,
// ellipses, bulged polylines, splines; sizes from 1 to 100 units) plus N/100
// references to a block of 20 such curves.
//
// BM_RebuildAll: one full rebuild at scale 1 with the hardware count set to
// 1 or 8; entities per second, and for 8 threads the speed-up over the
// 1-thread run of the same N (run that first: the filter order keeps it).
// BM_ZoomSteps: ten zooms by x2 from scale 1 after a rebuild; the time per
// zoom against the lists each zoom rebuilt. Peak RSS is the process's so
// far: run one N alone (--benchmark_filter) for its own.
//
// The allocator keeps what a rebuild frees, so that the next one reuses its
// pages rather than paying the kernel for fresh ones.
namespace {

const bool kHeapKept = [] {
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  return true;
}();

using torv::engine::Drawing;
using torv::engine::Entity;
using torv::math::Vector2;
using torv::render::DisplayListCache;

constexpr double pi = std::numbers::pi;

// Curve i of a fixed mix, at a spot of a 1000 x 1000 field, 1 to 100 units across.
std::unique_ptr<Entity> curve(std::int64_t i) {
  const Vector2 at{double(i % 1000), double((i / 1000) % 1000)};
  const double size = 0.5 + double((i * 7919) % 100) / 2;
  switch (i % 6) {
    case 0: return std::make_unique<torv::engine::LineEntity>(at, at + Vector2{size, size / 2});
    case 1: return std::make_unique<torv::engine::CircleEntity>(at, size);
    case 2: return std::make_unique<torv::engine::ArcEntity>(at, size, 0.3, 0.3 + pi * 1.5);
    case 3: return std::make_unique<torv::engine::EllipseEntity>(at, Vector2{size, 0}, 0.5);
    case 4:
      return std::make_unique<torv::engine::PolylineEntity>(
          std::vector<Vector2>{at, at + Vector2{size, 0}, at + Vector2{size, size}, at + Vector2{0, size}},
          std::vector<double>{0, 0.4, 0, -0.3}, true);
    default:
      return std::make_unique<torv::engine::SplineEntity>(
          std::vector<Vector2>{at, at + Vector2{size, size}, at + Vector2{2 * size, 0}, at + Vector2{3 * size, size}},
          3, false);
  }
}

std::unique_ptr<Drawing> buildDrawing(std::int64_t n) {
  auto d = std::make_unique<Drawing>();
  torv::engine::Block* part = d->blocks.add("PART");
  for (std::int64_t i = 0; i < 20; ++i) part->addEntity(curve(i * 37));
  for (std::int64_t i = 0; i < n; ++i) {
    d->addEntity(curve(i));
    if (i % 100 == 99) {
      auto r = std::make_unique<torv::engine::BlockReferenceEntity>();
      r->blockName = "PART";
      r->block = part;
      r->insertion = Vector2{double(i % 1000), double((i / 1000) % 1000)};
      d->addEntity(std::move(r));
    }
  }
  return d;
}

// One drawing per size, made once: building a million entities is not what
// is measured.
Drawing& drawingOf(std::int64_t n) {
  static std::map<std::int64_t, std::unique_ptr<Drawing>> made;
  auto& d = made[n];
  if (!d) d = buildDrawing(n);
  return *d;
}

std::map<std::int64_t, double>& serialSeconds() {
  static std::map<std::int64_t, double> seconds;
  return seconds;
}

void BM_RebuildAll(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const auto threads = static_cast<unsigned>(state.range(1));
  Drawing& drawing = drawingOf(n);
  torv::render::setReportedHardwareThreads(threads);
  DisplayListCache cache;
  cache.drawing = &drawing;
  cache.rebuildAll();  // untimed: the pages of the lists are touched once
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    cache.rebuildAll();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(cache.lists.size());
  }
  torv::render::setReportedHardwareThreads(std::nullopt);
  const double perRebuild = seconds / double(state.iterations());
  const auto entities = static_cast<std::int64_t>(drawing.entities().size());
  state.SetItemsProcessed(state.iterations() * entities);
  state.counters["entities"] = double(entities);
  if (threads == 1) serialSeconds()[n] = perRebuild;
  if (threads > 1 && serialSeconds().count(n) != 0) state.counters["speedup"] = serialSeconds()[n] / perRebuild;
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_RebuildAll)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ZoomSteps(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  Drawing& drawing = drawingOf(n);
  torv::render::setReportedHardwareThreads(8);
  DisplayListCache cache;
  cache.drawing = &drawing;
  cache.rebuildAll();
  torv::render::setReportedHardwareThreads(std::nullopt);
  std::uint64_t rebuilt = 0;
  for (auto _ : state) {
    const std::uint64_t before = cache.generation.load();
    double scale = 1;
    for (int zoom = 0; zoom < 10; ++zoom) cache.setScale(scale *= 2);
    // Every list rebuilt by a zoom counts one change and nothing else does.
    rebuilt += cache.generation.load() - before;
    state.PauseTiming();
    cache.setScale(1);
    state.ResumeTiming();
  }
  const double zooms = 10.0 * double(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(zooms));
  state.counters["lists_rebuilt_per_zoom"] = double(rebuilt) / zooms;
  state.counters["per_zoom"] = benchmark::Counter(zooms, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_ZoomSteps)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);

}  // namespace
