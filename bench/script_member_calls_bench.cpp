// What a member call costs a script: Feature.ok finds its feature again in
// the design at every call, Design.identifier resolves only the design. Each
// run makes 100,000 calls in one Python loop; ns_per_call includes the loop,
// whose own cost the empty loop shows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/module_entry.hpp"
#include "torv/script/script_host.hpp"
#include "wrappers.hpp"

static pybind11::detail::embedded_module quorvaneEntry("quorvane", PyInit_quorvane);

namespace {

namespace py = pybind11;
namespace model = torv::kest::model;
namespace script = torv::kest::script;

constexpr int kCalls = 100000;

// A design of `count` work planes offset from the XY plane, computed.
struct TimelineOf {
  model::Design design{*script::scriptRegistry()};
  script::Ref ref = std::make_shared<script::DesignRef>();
  model::FeatureId last;

  explicit TimelineOf(int count) {
    ref->design = &design;
    const std::uint64_t xy = design.findComponent(design.root)->origin[0];
    for (int i = 0; i < count; ++i) {
      auto added = design.addFeature("work_plane", design.root,
                                     {{"method", std::string("offset")},
                                      {"planes", std::vector<std::uint64_t>{xy}},
                                      {"distance", std::to_string(i + 1) + " mm"}},
                                     "");
      if (torv::core::isError(added)) throw std::runtime_error(torv::core::errorOf(added).message);
      last = std::get<0>(added);
    }
    (void)model::regenerate(design);
  }
};

void runLoop(benchmark::State& state, const char* loop) {
  if (!script::scriptHost().start()) {
    state.SkipWithError(script::scriptHost().lastError().c_str());
    return;
  }
  py::module_::import("quorvane");
  TimelineOf timeline(static_cast<int>(state.range(0)));
  py::dict scope;
  // The last feature of the timeline: the farthest for a lookup to go.
  scope["f"] = py::cast(script::PyFeature{timeline.ref, timeline.last});
  scope["d"] = py::cast(script::PyDesign{timeline.ref});
  py::module_ builtins = py::module_::import("builtins");
  py::object code = builtins.attr("compile")(loop, "<bench>", "exec");
  py::object exec = builtins.attr("exec");
  for (auto _ : state) exec(code, scope);
  state.counters["ns_per_call"] =
      benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  scope.clear();
}

void featureOk(benchmark::State& state) { runLoop(state, "for _ in range(100000):\n    f.ok\n"); }
void designIdentifier(benchmark::State& state) { runLoop(state, "for _ in range(100000):\n    d.identifier\n"); }
void emptyLoop(benchmark::State& state) { runLoop(state, "for _ in range(100000):\n    pass\n"); }

}  // namespace

BENCHMARK(featureOk)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(designIdentifier)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(emptyLoop)->Arg(100)->Unit(benchmark::kMillisecond);
