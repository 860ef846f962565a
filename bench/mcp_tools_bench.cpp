#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "torv/geom/extrude.hpp"
#include "torv/geom/occt.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/tool_dispatch.hpp"

// The MCP tools as a client calls them, on designs made to measure:
// list_components of 50 and 500 boxes; query_subshapes of every face of a
// prism with 1,000 and 10,000 faces, and of the one face nearest a point;
// measure of two faces of the large prism. Items per second count bodies
// or faces, so a flat figure across sizes means linear time.
namespace {

namespace headless = torv::kest::headless;
namespace model = torv::kest::model;
namespace geom = torv::geom;
using Json = nlohmann::ordered_json;

const bool kQuietKernel = [] {
  geom::occt::quietKernelMessages();
  return true;
}();

template <class T>
T benchOk(torv::core::Result<T> r) {
  if (torv::core::isError(r)) throw std::runtime_error(torv::core::errorOf(r).message);
  return std::move(torv::core::valueOf(r));
}

// A prism over a regular polygon of faces - 2 sides: `faces` faces in all.
headless::McpSession prismSession(int faces) {
  headless::McpSession session(nullptr);
  geom::ProfileLoop loop;
  const int sides = faces - 2;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * std::numbers::pi * i / sides;
    loop.points.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  geom::Body prism = benchOk(geom::makeExtrudedProfile(geom::Frame{}, {loop}, 10));
  (void)benchOk(session.design->addBody(session.design->root, std::move(prism), "Prism"));
  return session;
}

void listComponents(benchmark::State& state) {
  headless::McpSession session(nullptr);
  for (int i = 0; i < state.range(0); ++i) {
    geom::Frame at;
    at.origin = {20.0 * i, 0, 0};
    (void)benchOk(session.design->addBody(session.design->root, benchOk(geom::makeBox(at, 10, 10, 10)), ""));
  }
  for (auto _ : state) benchmark::DoNotOptimize(headless::callTool(session, "list_components", Json::object()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bodies"] = static_cast<double>(state.range(0));
}

// Argument 1: 0 every face, 1 only the one nearest a point on the rim.
void querySubshapes(benchmark::State& state) {
  headless::McpSession session = prismSession(static_cast<int>(state.range(0)));
  Json args{{"body", "Prism"}, {"kind", "face"}};
  if (state.range(1)) args["nearest"] = Json::array({100, 0, 5});
  std::size_t found = 0;
  for (auto _ : state) {
    found = headless::callTool(session, "query_subshapes", args).dump().size();
    state.PauseTiming();
    session.handles.clear();  // handles only grow; keep the map the same size
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["faces"] = static_cast<double>(state.range(0));
}

void measureTwoFaces(benchmark::State& state) {
  headless::McpSession session = prismSession(static_cast<int>(state.range(0)));
  for (const Json& near : {Json::array({100, 0, 5}), Json::array({-100, 0, 5})})
    (void)headless::callTool(session, "query_subshapes", Json{{"body", "Prism"}, {"kind", "face"}, {"nearest", near}});
  const Json args{{"a", "s1"}, {"b", "s2"}};
  for (auto _ : state) benchmark::DoNotOptimize(headless::callTool(session, "measure", args));
  state.counters["faces"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(listComponents)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(querySubshapes)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(measureTwoFaces)->Arg(10000)->Unit(benchmark::kMillisecond);
