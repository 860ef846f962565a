/*
 * Builds the inputs for two benchmarks. entityAt picks each entity's kind from its index, and spot
 * places it on the sheet. PdfBenchDrawing adds the entities to one layout, adds a block reference
 * carrying a shaded view record, and installs a shading callback that pdfOf can call for the
 * picture. BM_HatchNearLineLimit builds a loop of spline edges itself and calls
 * hatchPatternSegments directly.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/hatch_lines.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

// BM_PdfOf: pdfOf of one A0 landscape sheet holding N entities, a quarter
// each lines, 20-vertex polylines, circles and texts, with 1% of them
// replaced by ANSI31 hatches of a square with a circular island, plus one
// shaded view of 2000 x 1500 pixels. Bytes of PDF per second; the rate
// should stay about flat as N grows.
// BM_HatchNearLineLimit: the pieces of one hatch of about 900,000 pattern
// lines whose boundary is 200 spline edges; the edge-test budget stops it.
namespace {

using torv::math::Vector2;
namespace drawing = torv::kest::drawing;
namespace engine = torv::engine;

constexpr double kPi = std::numbers::pi;

// A spot on the A0 sheet, inside its frame.
Vector2 spot(std::int64_t i) {
  // Multiplying by large constants and taking the remainder scatters neighbouring indices: i = 1
  // gives (30 + 79, 20 + 729) = (109, 749). x always stays within 30 to 1149 and y within 20 to
  // 819.
  return {30 + static_cast<double>((i * 7919) % 1120), 20 + static_cast<double>((i * 104729) % 800)};
}

engine::HatchLoop islandHatchLoop(Vector2 centre, double radius) {
  engine::HatchLoop loop;
  // Two vertices on opposite sides of the centre, each edge with bulge 1, close a circle of the
  // given radius.
  loop.vertices = {centre + Vector2{radius, 0}, centre - Vector2{radius, 0}};
  loop.bulges = {1, 1};
  return loop;
}

std::unique_ptr<engine::Entity> entityAt(std::int64_t i) {
  const Vector2 p = spot(i);
  // Indices 99, 199, 299 and so on become hatches. Since 100 is a multiple of 4, each of them has
  // i % 4 == 3, so hatches only ever replace texts.
  if (i % 100 == 99) {
    engine::HatchLoop square;
    square.vertices = {p, p + Vector2{20, 0}, p + Vector2{20, 20}, p + Vector2{0, 20}};
    return std::make_unique<engine::HatchEntity>(
        std::vector<engine::HatchLoop>{square, islandHatchLoop(p + Vector2{10, 10}, 4)}, 1, "ANSI31");
  }
  switch (i % 4) {
    case 0: return std::make_unique<engine::LineEntity>(p, p + Vector2{15, 7});
    case 1: {
      std::vector<Vector2> points;
      for (int k = 0; k < 20; ++k) points.push_back(p + Vector2{k * 1.0, std::sin(k * 0.5) * 3});
      return std::make_unique<engine::PolylineEntity>(std::move(points), false);
    }
    // Case 2 only sees even i, so i % 10 is 0, 2, 4, 6 or 8, and the radius is 2, 4, 6, 8 or 10.
    case 2: return std::make_unique<engine::CircleEntity>(p, 2 + static_cast<double>(i % 10));
    default: return std::make_unique<engine::TextEntity>(p, 2.5, 0, "Part 42 (M8x20)");
  }
}

struct PdfBenchDrawing {
  drawing::DrawingFile file;
  drawing::PdfOptions options;

  explicit PdfBenchDrawing(std::int64_t count) {
    auto made = drawing::DrawingFile::create(drawing::Standard::iso, {{"Sheet1", "A0", true}});
    file = std::move(std::get<drawing::DrawingFile>(made));
    // This is the sheet named in create above; the N entities go onto it in index order.
    auto* layout = file.drawing().layouts.findByName("Sheet1");
    for (std::int64_t i = 0; i < count; ++i) layout->add(entityAt(i));
    // The block reference is added after all the entities; its record asks for the shaded style
    // and sets the name field to Front.
    auto* view = layout->add(std::make_unique<engine::BlockReferenceEntity>());
    drawing::ViewLink link;
    link.definition = R"({"style": "shaded"})";
    auto record = drawing::detail::viewRecord(link);
    record.fields["name"] = std::string("Front");
    drawing::detail::writeAppRecord(file.drawing(), *view, record);
    // The callback ignores the view it is given and builds a new 2000 by 1500 picture on each
    // call, so filling three million pixels falls inside whatever pdfOf time includes the call.
    options.paint.shading = [](const drawing::PlacedView&) -> std::optional<drawing::ShadedPicture> {
      drawing::ShadedPicture picture{2000, 1500, {}, {100, 100}, {500, 400}};
      picture.pixels.resize(2000 * 1500);
      for (std::size_t k = 0; k < picture.pixels.size(); ++k) {
        // The alpha byte is forced to FF, and the mask keeps each of the low three bytes at 0x3F
        // or below.
        picture.pixels[k] = 0xFF000000u | static_cast<std::uint32_t>((k * 2654435761u) >> 8 & 0x3F3F3F);
      }
      return picture;
    };
  }
};

void BM_PdfOf(benchmark::State& state) {
  // The drawing is built once, before timing starts; only pdfOf runs inside the loop.
  const PdfBenchDrawing bench(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pdf = drawing::pdfOf(bench.file, bench.options);
    // On an error, the run is marked failed and left at once, so no byte rate is reported for it.
    if (torv::core::isError(pdf)) {
      state.SkipWithError(torv::core::errorOf(pdf).message.c_str());
      return;
    }
    bytes = torv::core::valueOf(pdf).size();
    benchmark::DoNotOptimize(bytes);
  }
  // The size comes from the last iteration and is multiplied by the iteration count, which assumes
  // each pass makes a PDF of the same size.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PdfOf)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_HatchNearLineLimit(benchmark::State& state) {
  engine::HatchLoop loop;
  constexpr int kEdges = 200;
  // The 200 edges go around a circle of radius 50 centred on (50, 50). Each edge is a quadratic
  // spline whose middle control point lies at radius 52 on the bisecting angle, so every edge
  // bulges slightly outward.
  for (int k = 0; k < kEdges; ++k) {
    const double a0 = 2 * kPi * k / kEdges, a1 = 2 * kPi * (k + 1) / kEdges;
    const Vector2 from{50 + 50 * std::cos(a0), 50 + 50 * std::sin(a0)};
    const Vector2 to{50 + 50 * std::cos(a1), 50 + 50 * std::sin(a1)};
    loop.vertices.push_back(from);
    engine::HatchSpline edge;
    edge.segment = static_cast<std::uint64_t>(k);
    edge.degree = 2;
    edge.controlPoints = {from, Vector2{50 + 52 * std::cos((a0 + a1) / 2), 50 + 52 * std::sin((a0 + a1) / 2)}, to};
    // Clamped knots make each quadratic spline start exactly at from and end at to, so
    // neighbouring edges meet at the shared vertices.
    edge.knots = {0, 0, 0, 1, 1, 1};
    loop.splines.push_back(edge);
  }
  engine::HatchEntity hatch({loop}, 2, "_USER");
  hatch.patternScale = 1.12e-4;  // about 893,000 lines over the 100 x 100 box
  const engine::HatchPattern pattern = engine::userHatchPattern(1, false);
  std::size_t pieces = 0;
  for (auto _ : state) {
    // The hatch is cut again on every iteration; pieces keeps the count from the last one.
    pieces = engine::hatchPatternSegments(hatch, pattern, hatch.patternScale, 1'000'000).size();
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_HatchNearLineLimit)->Unit(benchmark::kMillisecond);

}  // namespace
