#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench_memory.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/acis_wireframe.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/primitives.hpp"

// A body through the ACIS writer and back: SAT lines, SAB bytes, the parsed
// model, the body read again and its wireframe at density 4. Models: a plate
// 200 x 200 x 10 with 100 and with 400 holes of radius 3 (made with the
// booleans), and one face on a 64 x 64-pole cubic B-spline surface. Every
// stage should grow about linearly with the faces: 400 holes about four
// times 100.
namespace {

namespace acis = torv::geom::acis;
using torv::geom::Body;

// 0: the spline face; otherwise the number of holes (a square grid).
Body plateWithHoles(int holes) {
  const int side = static_cast<int>(std::lround(std::sqrt(holes)));
  const double pitch = 200.0 / side;
  const Body plate = std::get<Body>(torv::geom::makeBox(torv::geom::Frame{}, 200, 200, 10));
  std::vector<Body> tools;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) {
      const torv::geom::Frame at{{pitch * (i + 0.5), pitch * (j + 0.5), -1}, {0, 0, 1}, {1, 0, 0}};
      tools.push_back(std::get<Body>(torv::geom::makeCylinder(at, 3, 12)));
    }
  return std::get<torv::geom::BooleanResult>(torv::geom::subtract(plate, tools, {})).body;
}

Body splineFace() {
  constexpr int poles = 64;
  constexpr int degree = 3;
  TColgp_Array2OfPnt net(1, poles, 1, poles);
  for (int i = 1; i <= poles; ++i)
    for (int j = 1; j <= poles; ++j) net(i, j) = gp_Pnt(i * 3.0, j * 3.0, 4 * std::sin(i * 0.3) * std::cos(j * 0.2));
  const int spans = poles - degree;
  TColStd_Array1OfReal knots(1, spans + 1);
  TColStd_Array1OfInteger mults(1, spans + 1);
  for (int k = 1; k <= spans + 1; ++k) {
    knots(k) = k - 1;
    mults(k) = k == 1 || k == spans + 1 ? degree + 1 : 1;
  }
  const Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(net, knots, knots, mults, mults, degree, degree);
  return Body(BRepBuilderAPI_MakeFace(s, 1e-7).Shape());
}

struct Stages {
  Body body;
  std::vector<std::string> lines;
  std::vector<std::uint8_t> sab;
};

const Stages& stagesOf(int model) {
  static std::map<int, Stages> made;
  Stages& s = made[model];
  if (s.lines.empty()) {
    s.body = model == 0 ? splineFace() : plateWithHoles(model);
    s.lines = std::get<std::vector<std::string>>(acis::fromBody(s.body));
    s.sab = acis::satToSab(s.lines).value_or(std::vector<std::uint8_t>{});
  }
  return s;
}

void finish(benchmark::State& state, const Stages& s) {
  state.counters["faces"] = s.body.faceCount();
  state.counters["records"] = static_cast<double>(s.lines.size() - 3);
  state.counters["peak_rss_mib"] = peakRssMiB();
}

void fromBody(benchmark::State& state) {
  const Stages& s = stagesOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(acis::fromBody(s.body));
  finish(state, s);
}

void satToSab(benchmark::State& state) {
  const Stages& s = stagesOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(acis::satToSab(s.lines));
  finish(state, s);
}

void parseSab(benchmark::State& state) {
  const Stages& s = stagesOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    acis::Model model;
    benchmark::DoNotOptimize(acis::parseSab(model, s.sab));
  }
  finish(state, s);
}

void toBody(benchmark::State& state) {
  const Stages& s = stagesOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(acis::toBody(s.sab, {}));
  finish(state, s);
}

void wireframe(benchmark::State& state) {
  const Stages& s = stagesOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(acis::extractWireframe(s.sab, {}, 4));
  finish(state, s);
}

}  // namespace

// Model: holes in the plate, or 0 for the spline face.
BENCHMARK(fromBody)->Arg(100)->Arg(400)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(satToSab)->Arg(100)->Arg(400)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(parseSab)->Arg(100)->Arg(400)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(toBody)->Arg(100)->Arg(400)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(wireframe)->Arg(100)->Arg(400)->Arg(0)->Unit(benchmark::kMillisecond);
