#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "bench_memory.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"

// The DXF reader over texts of 10 MB and 100 MB: LINE, ARC, TEXT,
// LWPOLYLINE and HATCH entities in equal shares on a few layers, and one
// block that every fiftieth entity references. The rate should stay flat
// from the small text to the large one.
namespace {

using torv::io::dxf::testing::DxfTextWriter;

void writeTables(DxfTextWriter& out) {
  out.section("TABLES").pair(0, "TABLE").pair(2, "LAYER");
  for (const char* name : {"0", "walls", "doors", "hatch"}) out.pair(0, "LAYER").pair(2, name).pair(70, 0).pair(62, 7);
  out.pair(0, "ENDTAB").endSection();
  out.section("BLOCKS").pair(0, "BLOCK").pair(2, "mark").pair(70, 0).pair(10, 0.0).pair(20, 0.0);
  out.pair(0, "CIRCLE").pair(8, "0").pair(10, 0.0).pair(20, 0.0).pair(40, 1.0);
  out.pair(0, "ENDBLK").endSection();
}

void writeEntity(DxfTextWriter& out, std::int64_t i) {
  static const char* const kLayers[] = {"0", "walls", "doors", "hatch"};
  const double x = static_cast<double>(i % 1000);
  const double y = static_cast<double>(i / 1000);
  const char* layer = kLayers[i % 4];
  if (i % 50 == 49) {
    out.pair(0, "INSERT").pair(8, layer).pair(2, "mark").pair(10, x).pair(20, y);
    return;
  }
  switch (i % 5) {
    case 0: out.pair(0, "LINE").pair(8, layer).pair(10, x).pair(20, y).pair(11, x + 1.5).pair(21, y + 0.5); break;
    case 1:
      out.pair(0, "ARC").pair(8, layer).pair(10, x).pair(20, y).pair(40, 0.75).pair(50, 10.0).pair(51, 170.0);
      break;
    case 2: out.pair(0, "TEXT").pair(8, layer).pair(10, x).pair(20, y).pair(40, 2.5).pair(1, "Room 101 north"); break;
    case 3:
      out.pair(0, "LWPOLYLINE").pair(8, layer).pair(90, 4).pair(70, 1);
      out.pair(10, x).pair(20, y).pair(10, x + 1).pair(20, y).pair(42, 0.25).pair(10, x + 1).pair(20, y + 1).pair(10, x).pair(20, y + 1);
      break;
    default:
      out.pair(0, "HATCH").pair(8, layer).pair(2, "SOLID").pair(70, 1).pair(71, 0).pair(91, 1);
      out.pair(92, 3).pair(72, 0).pair(73, 1).pair(93, 4);
      out.pair(10, x).pair(20, y).pair(10, x + 1).pair(20, y).pair(10, x + 1).pair(20, y + 1).pair(10, x).pair(20, y + 1);
      out.pair(97, 0).pair(75, 0).pair(76, 1).pair(98, 0);
      break;
  }
}

std::string benchText(std::size_t bytes) {
  DxfTextWriter out;
  writeTables(out);
  out.section("ENTITIES");
  for (std::int64_t i = 0; out.text().size() < bytes; ++i) writeEntity(out, i);
  out.endSection().endOfFile();
  return out.text();
}

void BM_DxfReadStream(benchmark::State& state) {
  const std::string text = benchText(static_cast<std::size_t>(state.range(0)) * 1000 * 1000);
  for (auto _ : state) {
    torv::engine::Drawing drawing;
    std::istringstream in(text);
    const std::string refusal = torv::io::dxf::loadDxfStream(drawing, in, text.size(), {});
    if (!refusal.empty()) state.SkipWithError(refusal.c_str());
    benchmark::DoNotOptimize(drawing.entities().size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DxfReadStream)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
