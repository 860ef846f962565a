#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_memory.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/acis_wireframe.hpp"

// Wireframes of generated models: 100 and 1,000 cylinder faces each bounded
// by two circles, and one spline edge of 100,000 knots, at densities 4, 64
// and 2047, alone and as 8 concurrent calls. Time should grow about linearly
// with faces x density; 8 calls on 8 cores should take about as long as one;
// the long edge should stay within its sample limit.
namespace {

namespace acis = torv::geom::acis;

std::string wireRef(std::int64_t i) { return " $" + torv::core::integerText(i); }
std::string wireNum(double v) { return " " + torv::core::numberText(v); }

// One body, then per cylinder: surface, face, two loops, two coedges, two
// edges, two vertices, two points and two circles (14 records).
std::vector<std::string> cylinders(std::int64_t count) {
  std::vector<std::string> lines = {"700 0 1 0", "body $-1 -1 $1 $-1 $-1 #", "lump $-1 -1 $-1 $2 $0 #",
                                    "shell $-1 -1 $-1 $-1 $4 $-1 $1 #"};
  for (std::int64_t c = 0; c < count; ++c) {
    const std::int64_t b = 3 + 14 * c;
    const double x = double(c % 40) * 20;
    const double y = double(c / 40) * 20;
    const std::int64_t nextFace = c + 1 < count ? b + 14 + 1 : -1;
    lines.push_back("cone-surface $-1 -1" + wireNum(x) + wireNum(y) + " 0 0 0 1 5 0 0 1 I I 0 1 5 forward I I I I #");
    lines.push_back("face $-1 -1" + wireRef(nextFace) + wireRef(b + 2) + " $2 $-1" + wireRef(b) + " forward single #");
    for (int k = 0; k < 2; ++k)
      lines.push_back("loop $-1 -1" + wireRef(k == 0 ? b + 3 : -1) + wireRef(b + 4 + k) + wireRef(b + 1) + " #");
    for (int k = 0; k < 2; ++k)
      lines.push_back("coedge $-1 -1" + wireRef(b + 4 + k) + wireRef(b + 4 + k) + " $-1" + wireRef(b + 6 + k) +
                      " forward" + wireRef(b + 2 + k) + " $-1 #");
    for (int k = 0; k < 2; ++k)
      lines.push_back("edge $-1 -1" + wireRef(b + 8 + k) + " 0" + wireRef(b + 8 + k) + " 1" + wireRef(b + 4 + k) +
                      wireRef(b + 12 + k) + " forward #");
    for (int k = 0; k < 2; ++k) lines.push_back("vertex $-1 -1" + wireRef(b + 6 + k) + wireRef(b + 10 + k) + " #");
    for (int k = 0; k < 2; ++k)
      lines.push_back("point $-1 -1" + wireNum(x + 5) + wireNum(y) + wireNum(10.0 * k) + " #");
    for (int k = 0; k < 2; ++k)
      lines.push_back("ellipse-curve $-1 -1" + wireNum(x) + wireNum(y) + wireNum(10.0 * k) + " 0 0 1 5 0 0 1 I I #");
  }
  lines.push_back("End-of-ACIS-data");
  return lines;
}

// One edge on a degree 3 spline of 100,000 distinct knots, each of multiplicity 1.
std::vector<std::string> longSplineEdge() {
  constexpr int knots = 100000;
  std::string data = "intcurve-curve $-1 -1 forward { exactcur nubs 3 open " + torv::core::integerText(knots);
  for (int i = 0; i < knots; ++i) data += wireNum(i) + " 1";
  for (int i = 0; i < knots - 2; ++i) data += wireNum(i) + wireNum(i % 7) + " 0";
  data += " } I I #";
  return {"700 0 1 0",
          "body $-1 -1 $-1 $-1 $-1 #",
          "point $-1 -1 0 0 0 #",
          "point $-1 -1 99997 2 0 #",
          "vertex $-1 -1 $6 $1 #",
          "vertex $-1 -1 $6 $2 #",
          data,
          "edge $-1 -1 $3 0 $4 1 $-1 $5 forward #",
          "End-of-ACIS-data"};
}

struct WireBenchData {
  std::vector<std::string> lines;
  std::vector<std::uint8_t> sab;
};

// SAB when the lines convert; the wireframe falls back to the lines otherwise.
const WireBenchData& dataOf(int which) {
  static std::map<int, WireBenchData> made;
  auto& d = made[which];
  if (d.lines.empty()) {
    d.lines = which == 0 ? longSplineEdge() : cylinders(which);
    d.sab = acis::satToSab(d.lines).value_or(std::vector<std::uint8_t>{});
  }
  return d;
}

void wireframe(benchmark::State& state) {
  const WireBenchData& data = dataOf(int(state.range(0)));
  const int density = int(state.range(1));
  const int threads = int(state.range(2));
  std::size_t points = 0;
  for (auto _ : state) {
    std::vector<std::thread> workers;
    std::vector<std::size_t> counts(std::size_t(threads), 0);
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        for (const auto& line : acis::extractWireframe(data.sab, data.lines, density)) counts[std::size_t(t)] += line.size();
      });
    for (auto& w : workers) w.join();
    points = counts[0];
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = double(points);
  state.counters["sab"] = data.sab.empty() ? 0 : 1;
  state.counters["peak_rss_mib"] = peakRssMiB();
}

}  // namespace

// Model (faces, or 0 for the long spline edge), density, concurrent calls.
BENCHMARK(wireframe)
    ->ArgsProduct({{100, 1000, 0}, {4, 64, 2047}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
