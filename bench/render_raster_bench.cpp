#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench_memory.hpp"
#include "torv/render/parallel.hpp"
#include "torv/render/rasterizer.hpp"
#include "torv/render/silhouettes.hpp"

// A torus of about N triangles split into 8 x 8 pieces, each with its own
// smooth mesh and its boundary as edges, drawn at 1920 x 1080 with 2 x 2
// samples, lit, with edges and silhouettes. Arguments: N, then threads
// (0: all). "Second" renders find the silhouette topology cached; "first"
// renders get fresh copies of the geometries each time (copied untimed).
// Peak RSS is the process's so far: run one benchmark alone
// (--benchmark_filter) for its own.
//
// The allocator keeps what a render frees, so that the next render's sample
// buffer (140 MB at 1920 x 1080, 1.1 GB at 8192 x 8192) reuses its pages:
// first touches of fresh pages cost the kernel, in a virtual machine several
// times the drawing, and that is not what this measures. A program that
// draws one picture pays it once.
namespace {

const bool kHeapKept = [] {
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  return true;
}();

using torv::math::Vector3;
using torv::render::Polyline;
using torv::render::RasterImage;
using torv::render::RasterSettings;
using torv::render::RasterView;
using torv::render::Scene3D;
using torv::render::SceneGeometry;
using torv::render::SceneMesh;
using torv::render::ScenePiece;

constexpr int kBlocks = 8;
constexpr double kMajor = 60, kMinor = 20;

Vector3 torusPoint(double u, double v) {
  const double r = kMajor + kMinor * std::cos(v);
  return {r * std::cos(u), r * std::sin(u), kMinor * std::sin(v)};
}

Vector3 torusNormal(double u, double v) { return {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)}; }

// Quads i0..i1 around the ring and j0..j1 around the tube of an n x m torus.
std::shared_ptr<SceneGeometry> torusPatch(int n, int m, int i0, int i1, int j0, int j1) {
  auto g = std::make_shared<SceneGeometry>();
  SceneMesh mesh;
  const int columns = j1 - j0 + 1;
  const auto angleU = [n](int i) { return 2 * std::numbers::pi * i / n; };
  const auto angleV = [m](int j) { return 2 * std::numbers::pi * j / m; };
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      mesh.positions.push_back(torusPoint(angleU(i), angleV(j)));
      mesh.normals.push_back(torusNormal(angleU(i), angleV(j)));
    }
  for (int i = 0; i < i1 - i0; ++i)
    for (int j = 0; j < j1 - j0; ++j) {
      const auto at = [&](int a, int b) { return std::uint32_t(a * columns + b); };
      mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  g->meshes.push_back(std::move(mesh));
  Polyline boundary;
  for (int j = j0; j <= j1; ++j) boundary.push_back(torusPoint(angleU(i0), angleV(j)));
  for (int i = i0 + 1; i <= i1; ++i) boundary.push_back(torusPoint(angleU(i), angleV(j1)));
  for (int j = j1 - 1; j >= j0; --j) boundary.push_back(torusPoint(angleU(i1), angleV(j)));
  for (int i = i1 - 1; i >= i0; --i) boundary.push_back(torusPoint(angleU(i), angleV(j0)));
  g->edges.push_back(std::move(boundary));
  return g;
}

struct Torus {
  Scene3D scene;
  std::int64_t triangles = 0;
};

Torus torusOf(std::int64_t wanted) {
  // n x m quads with m = n / 2, both multiples of the block count.
  const auto n = std::max<int>(kBlocks, int(std::lround(std::sqrt(double(wanted)) / kBlocks)) * kBlocks);
  const int m = std::max(kBlocks, n / 2 / kBlocks * kBlocks);
  Torus t;
  for (int a = 0; a < kBlocks; ++a)
    for (int b = 0; b < kBlocks; ++b) {
      ScenePiece p;
      p.color = 0xAEB8C6;
      p.edgeColor = 0xAEB8C6;
      p.geometry = torusPatch(n, m, a * n / kBlocks, (a + 1) * n / kBlocks, b * m / kBlocks, (b + 1) * m / kBlocks);
      t.scene.pieces.push_back(std::move(p));
    }
  t.triangles = 2LL * n * m;
  return t;
}

RasterView fitted(const Scene3D& scene, int width, int height) {
  torv::math::ViewCamera camera;
  camera.eye = {1, -1, 1};
  camera.up = {0, 0, 1};
  RasterView view(camera, 0, 0, 1, width / 2.0, height / 2.0);
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const ScenePiece& p : scene.pieces)
    for (const SceneMesh& mesh : p.geometry->meshes)
      for (Vector3 q : mesh.positions) {
        const Vector3 v = view.view.transformPoint(q);
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
      }
  view.centerX = (x0 + x1) / 2;
  view.centerY = (y0 + y1) / 2;
  view.scale = std::min(width * 0.88 / (x1 - x0), height * 0.88 / (y1 - y0));
  return view;
}

RasterSettings shadedWithEdges() {
  RasterSettings s;
  s.edges = true;
  s.silhouettes = true;
  s.supersampling = 2;
  return s;
}

void report(benchmark::State& state, std::int64_t triangles, int width, int height) {
  state.SetItemsProcessed(state.iterations() * triangles);
  state.counters["triangles"] = double(triangles);
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}

struct ThreadsFor {
  explicit ThreadsFor(int threads) { torv::render::setParallelThreads(threads); }
  ~ThreadsFor() { torv::render::setParallelThreads(0); }
};

void BM_SecondRender(benchmark::State& state) {
  const ThreadsFor threads(int(state.range(1)));
  const Torus torus = torusOf(state.range(0));
  const RasterView view = fitted(torus.scene, 1920, 1080);
  benchmark::DoNotOptimize(torv::render::rasterize(torus.scene, view, 1920, 1080, shadedWithEdges()));
  for (auto _ : state) {
    RasterImage image = torv::render::rasterize(torus.scene, view, 1920, 1080, shadedWithEdges());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  report(state, torus.triangles, 1920, 1080);
}

void BM_FirstRender(benchmark::State& state) {
  const ThreadsFor threads(int(state.range(1)));
  const Torus torus = torusOf(state.range(0));
  const RasterView view = fitted(torus.scene, 1920, 1080);
  for (auto _ : state) {
    state.PauseTiming();
    Scene3D fresh = torus.scene;
    for (ScenePiece& p : fresh.pieces) p.geometry = std::make_shared<SceneGeometry>(*p.geometry);
    state.ResumeTiming();
    RasterImage image = torv::render::rasterize(fresh, view, 1920, 1080, shadedWithEdges());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  report(state, torus.triangles, 1920, 1080);
}

// The parallel stage alone: silhouettes of all 64 pieces, with the topology
// built each time (fresh copies, made untimed) or cached.
void BM_Silhouettes(benchmark::State& state) {
  const ThreadsFor threads(int(state.range(1)));
  const bool cached = state.range(2) != 0;
  const Torus torus = torusOf(state.range(0));
  const RasterView view = fitted(torus.scene, 1920, 1080);
  for (auto _ : state) {
    state.PauseTiming();
    Scene3D fresh = torus.scene;
    if (!cached)
      for (ScenePiece& p : fresh.pieces) p.geometry = std::make_shared<SceneGeometry>(*p.geometry);
    state.ResumeTiming();
    benchmark::DoNotOptimize(torv::render::silhouetteSegments(fresh, view));
  }
  state.SetItemsProcessed(state.iterations() * torus.triangles);
}

// 2 x 2 samples are asked; the sample cap draws 8192 x 8192 at 1. One
// untimed render first, so that the buffer's 1.1 GB are not fresh pages.
void BM_Render8192(benchmark::State& state) {
  const Torus torus = torusOf(state.range(0));
  const RasterView view = fitted(torus.scene, 8192, 8192);
  benchmark::DoNotOptimize(torv::render::rasterize(torus.scene, view, 8192, 8192, shadedWithEdges()));
  for (auto _ : state) {
    RasterImage image = torv::render::rasterize(torus.scene, view, 8192, 8192, shadedWithEdges());
    benchmark::DoNotOptimize(image.pixels.data());
  }
  report(state, torus.triangles, 8192, 8192);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {10'000, 100'000, 1'000'000})
    for (std::int64_t threads : {1, 0}) b->Args({n, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SecondRender)->Apply(sizes);
BENCHMARK(BM_FirstRender)->Apply(sizes);
BENCHMARK(BM_Silhouettes)
    ->ArgsProduct({{100'000, 1'000'000}, {1, 2, 4, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Render8192)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
