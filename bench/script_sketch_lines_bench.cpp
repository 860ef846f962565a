// What drawing costs a script: 2,000 Sketch.add_line calls made one by one
// (each its own undo step, with its own snapshot and settling) against the
// same inside one `with d.transaction()`, into an empty sketch and into one
// that already holds 2,000 lines. Reports the time per call, the undo list's
// length afterwards and the process's peak memory.
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include "bench_memory.hpp"
#include "torv/model/design.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/module_entry.hpp"
#include "torv/script/script_host.hpp"
#include "wrappers.hpp"

static pybind11::detail::embedded_module quorvaneEntry("quorvane", PyInit_quorvane);

namespace {

namespace py = pybind11;
namespace model = torv::kest::model;
namespace script = torv::kest::script;

constexpr int kLines = 2000;

const char* kOneByOne =
    "for i in range(2000):\n"
    "    s.add_line((i, 0), (i, 1))\n";
const char* kInOneTransaction =
    "with d.transaction('Lines'):\n"
    "    for i in range(2000):\n"
    "        s.add_line((i, 0), (i, 1))\n";

// A design with one sketch on the XY plane, holding `lines` lines already.
struct SketchOf {
  model::Design design{*script::scriptRegistry()};
  script::Ref ref = std::make_shared<script::DesignRef>();
  model::FeatureId sketch;

  explicit SketchOf(int lines) {
    ref->design = &design;
    const std::uint64_t xy = design.findComponent(design.root)->origin[0];
    sketch = std::get<0>(design.addSketch(design.root, xy, "Sketch1"));
    auto drawn = design.editSketch(sketch, [&](torv::kest::sketch::Sketch& s) -> torv::core::Result<bool> {
      for (int i = 0; i < lines; ++i) {
        auto id = s.addEntity(torv::kest::sketch::Line{{double(i), 10}, {double(i), 11}}, false);
        if (torv::core::isError(id)) return torv::core::errorOf(id);
      }
      return true;
    });
    if (torv::core::isError(drawn)) throw std::runtime_error(torv::core::errorOf(drawn).message);
    design.clearHistory();
  }
};

void runDrawing(benchmark::State& state, const char* loop) {
  if (!script::scriptHost().start()) {
    state.SkipWithError(script::scriptHost().lastError().c_str());
    return;
  }
  py::module_::import("quorvane");
  py::module_ builtins = py::module_::import("builtins");
  py::object code = builtins.attr("compile")(loop, "<bench>", "exec");
  py::object exec = builtins.attr("exec");
  std::size_t undoSteps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto drawn = std::make_unique<SketchOf>(static_cast<int>(state.range(0)));
    py::dict scope;
    scope["s"] = py::cast(script::PySketch{drawn->ref, drawn->sketch});
    scope["d"] = py::cast(script::PyDesign{drawn->ref});
    state.ResumeTiming();
    exec(code, scope);
    state.PauseTiming();
    undoSteps = drawn->design.undoNames().size();
    scope.clear();
    drawn.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_call"] = benchmark::Counter(
      kLines / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["undo_steps"] = static_cast<double>(undoSteps);
  state.counters["peak_MiB"] = peakRssMiB();
}

void addLineOneByOne(benchmark::State& state) { runDrawing(state, kOneByOne); }
void addLineInOneTransaction(benchmark::State& state) { runDrawing(state, kInOneTransaction); }

}  // namespace

BENCHMARK(addLineOneByOne)->Arg(0)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(addLineInOneTransaction)->Arg(0)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(3);
