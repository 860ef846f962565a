#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_memory.hpp"
#include "torv/engine/drawing.hpp"

// Drawing sizes 10k, 100k and 1M entities; time and heap per entity should
// stay flat from step to step.
//
// The allocator keeps what the drawings free, and each build is preceded by
// an untimed one of the same size: first touches of fresh pages cost the
// kernel, and in a virtual machine far more than the drawing itself, which
// is what this measures. For the peak RSS of one size, run it alone
// (--benchmark_filter) and read peak_rss_MiB.
namespace {

const bool kHeapKept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

using torv::engine::Drawing;
using torv::engine::Entity;
using torv::engine::EntityType;
using torv::math::Bounds2;
using torv::math::Vector2;

// A segment: enough geometry for `bounds` to do real work.
class BenchLine : public Entity {
 public:
  BenchLine(Vector2 a, Vector2 b) : a_(a), b_(b) {}
  EntityType type() const override { return EntityType::Line; }
  Bounds2 bounds() const override {
    Bounds2 box;
    box.add(a_);
    box.add(b_);
    return box;
  }
  void transform(const torv::math::Matrix4& m) override {
    a_ = m.transformPoint(a_);
    b_ = m.transformPoint(b_);
  }
  std::unique_ptr<Entity> clone() const override {
    auto copy = std::make_unique<BenchLine>(a_, b_);
    copy->copyPropertiesFrom(*this, true);
    return copy;
  }
  double distanceTo(Vector2 p) const override { return Entity::distanceTo(p); }
  Vector2 closestPoint(Vector2) const override { return a_; }
  std::vector<Vector2> gripPoints() const override { return {a_, b_}; }
  void moveGrip(std::size_t, Vector2) override {}

 private:
  Vector2 a_, b_;
};

constexpr std::uint64_t kFirstHandle = 0x100;

std::unique_ptr<Drawing> buildDrawing(std::int64_t n, bool withHandles) {
  auto d = std::make_unique<Drawing>();
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = double(i % 1000), y = double(i / 1000);
    auto line = std::make_unique<BenchLine>(Vector2{x, y}, Vector2{x + 0.5, y + 0.5});
    if (withHandles) line->handle = kFirstHandle + std::uint64_t(i);
    d->addEntity(std::move(line));
  }
  return d;
}

// Bytes the allocator has handed out and not had back.
double heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

void perEntity(benchmark::State& state, std::int64_t n) {
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_entity"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildDrawing(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const bool withHandles = state.range(1) != 0;
  benchmark::DoNotOptimize(kHeapKept);
  buildDrawing(n, withHandles).reset();
  double heap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double before = heapInUse();
    state.ResumeTiming();
    auto d = buildDrawing(n, withHandles);
    benchmark::DoNotOptimize(d.get());
    state.PauseTiming();
    heap = heapInUse() - before;
    d.reset();
    state.ResumeTiming();
  }
  perEntity(state, n);
  state.counters["heap_bytes_per_entity"] = heap / double(n);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}
BENCHMARK(BM_BuildDrawing)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->ArgNames({"n", "handles"})
    ->Unit(benchmark::kMillisecond);

void BM_WalkBounds(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const auto d = buildDrawing(n, false);
  for (auto _ : state) {
    Bounds2 all;
    for (const auto& e : d->entities()) all.add(e->bounds());
    benchmark::DoNotOptimize(all);
  }
  perEntity(state, n);
}
BENCHMARK(BM_WalkBounds)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);

// Keys in a fixed random order, so that lookups do not walk memory in order.
template <class Key>
std::vector<std::uint64_t> shuffledKeys(const Drawing& d, Key key) {
  std::vector<std::uint64_t> keys;
  keys.reserve(d.entities().size());
  for (const auto& e : d.entities()) keys.push_back(key(*e));
  std::shuffle(keys.begin(), keys.end(), std::mt19937_64(42));
  return keys;
}

void BM_LookupById(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const auto d = buildDrawing(n, false);
  const auto ids = shuffledKeys(*d, [](const Entity& e) { return e.id; });
  for (auto _ : state)
    for (const std::uint64_t id : ids) benchmark::DoNotOptimize(d->entityById(id));
  perEntity(state, n);
}
BENCHMARK(BM_LookupById)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);

void BM_LookupByHandle(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const auto d = buildDrawing(n, true);
  const auto handles = shuffledKeys(*d, [](const Entity& e) { return e.handle; });
  for (auto _ : state)
    for (const std::uint64_t h : handles) benchmark::DoNotOptimize(d->entityByHandle(h));
  perEntity(state, n);
}
BENCHMARK(BM_LookupByHandle)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->ArgName("n")->Unit(benchmark::kMillisecond);

}  // namespace
