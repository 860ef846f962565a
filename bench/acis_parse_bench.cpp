/*
 * Builds one ACIS text model per record count, along with its binary form, then times four
 * operations on it: parsing the text, parsing the binary, converting text to binary, and parsing
 * the binary, moving it and writing it back. acisBenchData caches each model in a static map keyed
 * by the count, so the four benchmarks at one argument share the same lines and bytes, and
 * building them stays outside the timed loops. acisRecord makes record i from i and the count
 * alone. acisReport turns the iteration count into a byte rate and adds the peak resident memory.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench_memory.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/acis.hpp"

// The ACIS parsers, the SAT-to-SAB converter and the transform rewriter over
// generated data of 10k, 100k and 1M records: one body without a transform,
// then faces, loops, coedges, edges, vertices, points, lines and planes in
// equal shares. The rate should stay flat from the small data to the large.
namespace {

namespace acis = torv::geom::acis;

// lines holds the text records; sab holds their binary form, or nothing if conversion failed;
// satBytes counts the text plus one newline per line.
struct AcisBenchData {
  std::vector<std::string> lines;
  std::vector<std::uint8_t> sab;
  std::size_t satBytes = 0;
};

// A reference to record i, written as " $" and its index, so record 1 becomes " $1".
std::string acisRef(std::int64_t i) { return " $" + torv::core::integerText(i); }

std::string acisNum(double v) { return " " + torv::core::numberText(v); }

// Links point to the neighbouring records and wrap around the count. With a count of 10, record 9
// links next to 0 (the body) and back to 8, and record 1 links back to 0.
std::string acisRecord(std::int64_t i, std::int64_t count) {
  const std::int64_t next = (i + 1) % count;
  const std::int64_t back = (i + count - 1) % count;
  // The coordinates come from residues of i, so the values vary between records yet are identical
  // on every run.
  const double x = double(i % 997) * 0.125;
  const double y = double(i % 389) * 0.5;
  const double z = double(i % 17) - 8.25;
  const std::string head = " $-1 -1 $-1";
  // The record type cycles on i mod 8. Record 1 is a loop and record 8 is a face, so every type
  // gets the same share.
  switch (i % 8) {
    case 0: return "face" + head + acisRef(next) + acisRef(back) + acisRef(1) + " $-1" + acisRef(next) + " forward single #";
    case 1: return "loop" + head + " $-1" + acisRef(next) + acisRef(back) + " #";
    case 2:
      return "coedge" + head + acisRef(next) + acisRef(back) + " $-1" + acisRef(next) + " reversed" + acisRef(back) +
             " $-1 #";
    case 3: return "edge" + head + acisRef(next) + acisNum(x) + acisRef(next) + acisNum(y) + acisRef(back) + acisRef(next) + " forward @7 unknown #";
    case 4: return "vertex" + head + acisRef(back) + acisRef(next) + " #";
    case 5: return "point" + head + acisNum(x) + acisNum(y) + acisNum(z) + " #";
    case 6: return "straight-curve" + head + acisNum(x) + acisNum(y) + acisNum(z) + " 0 0.6 0.8 I F" + acisNum(y) + " #";
    default: return "plane-surface" + head + acisNum(x) + acisNum(y) + acisNum(z) + " 0 0 1 1 0 0 forward_v I I I I #";
  }
}

const AcisBenchData& acisBenchData(std::int64_t records) {
  static std::map<std::int64_t, AcisBenchData> made;
  AcisBenchData& d = made[records];
  if (!d.lines.empty()) return d;
  // Three header lines come before the body, which is record 0; records are counted from it, so "
  // $0" means the body.
  d.lines = {"21200 0 1 0", "16 Quorvane bench 12 ACIS 21.0 NT 24 Thu Dec 17 00:00:00 2026",
             "1 9.9999999999999995e-07 1e-10", "body $-1 -1 $-1 $1 $-1 $-1 #"};
  // The loop starts at 1 because the body already fills record 0, which makes `records` the total
  // record count.
  for (std::int64_t i = 1; i < records; ++i) d.lines.push_back(acisRecord(i, records));
  d.lines.push_back("End-of-ACIS-data");
  // The extra 1 counts the newline each line would end with in a text file.
  for (const auto& l : d.lines) d.satBytes += l.size() + 1;
  // If conversion fails, sab is left empty, and the binary benchmarks then skip with their error.
  d.sab = acis::satToSab(d.lines).value_or(std::vector<std::uint8_t>{});
  return d;
}

// The bytes processed are the iteration count times the size of one input; the benchmark library
// derives the rate from this.
void acisReport(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["peak_MiB"] = peakRssMiB();
}

void BM_AcisParseSat(benchmark::State& state) {
  const AcisBenchData& d = acisBenchData(state.range(0));
  for (auto _ : state) {
    acis::Model model;
    if (!acis::parseSat(model, d.lines)) state.SkipWithError("SAT does not parse");
    benchmark::DoNotOptimize(model.records.size());
  }
  acisReport(state, d.satBytes);
}

void BM_AcisParseSab(benchmark::State& state) {
  const AcisBenchData& d = acisBenchData(state.range(0));
  for (auto _ : state) {
    acis::Model model;
    if (!acis::parseSab(model, d.sab)) state.SkipWithError("SAB does not parse");
    benchmark::DoNotOptimize(model.records.size());
  }
  acisReport(state, d.sab.size());
}

void BM_AcisSatToSab(benchmark::State& state) {
  const AcisBenchData& d = acisBenchData(state.range(0));
  for (auto _ : state) {
    auto sab = acis::satToSab(d.lines);
    if (!sab) state.SkipWithError("SAT does not convert");
    benchmark::DoNotOptimize(sab);
  }
  acisReport(state, d.satBytes);
}

// Parse, move every body and write the bytes back: the engine's move of a solid.
void BM_AcisTransformRewrite(benchmark::State& state) {
  const AcisBenchData& d = acisBenchData(state.range(0));
  // The same translation by (1, 2, 3) is applied on every iteration to a freshly parsed model.
  const auto m = torv::math::Matrix4::translation({1, 2, 3});
  for (auto _ : state) {
    acis::Model model;
    // Because of the short-circuit, the transform is applied only when parsing succeeded.
    if (!acis::parseSab(model, d.sab) || !model.applyTransform(m)) state.SkipWithError("SAB does not move");
    benchmark::DoNotOptimize(model.sabBytes());
  }
  acisReport(state, d.sab.size());
}

// The three sizes, 10k, 100k and 1M records, let the rate be compared across a hundredfold growth.
BENCHMARK(BM_AcisParseSat)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcisParseSab)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcisSatToSab)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcisTransformRewrite)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
