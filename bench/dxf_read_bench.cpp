#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "bench_memory.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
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

// The same mix with a handle on every entity, the block records of both
// spaces and a LAYOUT object that owns paper space; with a share of 1 every
// fifth entity is in paper space (67 = 1), every kind in its share, and
// moves into that layout after the sections. Both texts hold the same pairs but the 67s, so their rates
// should stay within a tenth of each other.
void writeLayoutTables(DxfTextWriter& out) {
  out.section("TABLES").pair(0, "TABLE").pair(2, "BLOCK_RECORD");
  out.pair(0, "BLOCK_RECORD").pair(5, "1F").pair(2, "*Model_Space");
  out.pair(0, "BLOCK_RECORD").pair(5, "1E").pair(2, "*Paper_Space");
  out.pair(0, "ENDTAB").pair(0, "TABLE").pair(2, "LAYER");
  for (const char* name : {"0", "walls", "doors", "hatch"}) out.pair(0, "LAYER").pair(2, name).pair(70, 0).pair(62, 7);
  out.pair(0, "ENDTAB").endSection();
  out.section("BLOCKS").pair(0, "BLOCK").pair(2, "mark").pair(70, 0).pair(10, 0.0).pair(20, 0.0);
  out.pair(0, "CIRCLE").pair(8, "0").pair(10, 0.0).pair(20, 0.0).pair(40, 1.0);
  out.pair(0, "ENDBLK").endSection();
}

void writeLayoutObjects(DxfTextWriter& out) {
  out.section("OBJECTS");
  out.pair(0, "LAYOUT").pair(5, "40").pair(100, "AcDbPlotSettings").pair(1, "").pair(142, 1.0);
  out.pair(100, "AcDbLayout").pair(1, "Sheet A").pair(71, 1).pair(330, "1E");
  out.endSection();
}

// The entity's pairs from `writeEntity` with a handle after its type and,
// for paper space, 67 = 1 after that.
void writeHandledEntity(DxfTextWriter& out, std::int64_t i, bool paperSpace) {
  DxfTextWriter entity;
  writeEntity(entity, i);
  const std::string& text = entity.text();
  const std::size_t afterType = text.find('\n', text.find('\n') + 1) + 1;
  char handle[24];
  std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(0x100 + i));
  out.line(std::string_view(text).substr(0, afterType - 1));
  out.pair(5, handle);
  if (paperSpace) out.pair(67, 1);
  out.line(std::string_view(text).substr(afterType, text.size() - afterType - 1));
}

std::string layoutBenchText(std::size_t bytes, bool paperFifth) {
  DxfTextWriter out;
  writeLayoutTables(out);
  out.section("ENTITIES");
  for (std::int64_t i = 0; out.text().size() < bytes; ++i) writeHandledEntity(out, i, paperFifth && i % 5 == (i / 5) % 5);
  out.endSection();
  writeLayoutObjects(out);
  out.endOfFile();
  return out.text();
}

void BM_DxfReadPaperSpaceShare(benchmark::State& state) {
  const bool paperFifth = state.range(1) != 0;
  const std::string text = layoutBenchText(static_cast<std::size_t>(state.range(0)) * 1000 * 1000, paperFifth);
  std::size_t paperEntities = 0;
  for (auto _ : state) {
    auto drawing = std::make_unique<torv::engine::Drawing>();
    std::istringstream in(text);
    const std::string refusal = torv::io::dxf::loadDxfStream(*drawing, in, text.size(), {});
    if (!refusal.empty()) state.SkipWithError(refusal.c_str());
    benchmark::DoNotOptimize(drawing->entities().size());
    // Only the read is measured: freeing a layout's entities and the draw
    // positions they left behind is no part of it.
    state.PauseTiming();
    const torv::engine::Layout* sheet = drawing->layouts.findByName("Sheet A");
    paperEntities = sheet != nullptr ? sheet->entities().size() : 0;
    drawing.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["paper_entities"] = static_cast<double>(paperEntities);
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_DxfReadPaperSpaceShare)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
