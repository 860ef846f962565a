// What reading a sketch's regions costs a script: Sketch.profiles on
// sketches of 25, 50, 100 and 200 separate rectangles, then the area of every
// profile it gave. Each area read finds its region again by rebuilding the
// sketch's profiles, so the loop is expected to cost about the number of
// profiles times one Sketch.profiles call. Reports the time per profiles
// call or per area read and the number of profiles.
#include <cstdint>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include "torv/model/design.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/script/module_entry.hpp"
#include "torv/script/script_host.hpp"
#include "torv/sketch/shape_edits.hpp"
#include "wrappers.hpp"

static pybind11::detail::embedded_module quorvaneEntry("quorvane", PyInit_quorvane);

namespace {

namespace py = pybind11;
namespace model = torv::kest::model;
namespace script = torv::kest::script;
namespace sketch = torv::kest::sketch;

// A design with one sketch of `count` rectangles 10 by 5 in rows of ten.
struct RectanglesSketch {
  model::Design design{*script::scriptRegistry()};
  script::Ref ref = std::make_shared<script::DesignRef>();
  model::FeatureId sketchId;

  explicit RectanglesSketch(int count) {
    ref->design = &design;
    const std::uint64_t xy = design.findComponent(design.root)->origin[0];
    sketchId = std::get<0>(design.addSketch(design.root, xy, "Sketch1"));
    auto drawn = design.editSketch(sketchId, [&](sketch::Sketch& s) -> torv::core::Result<bool> {
      for (int i = 0; i < count; ++i) {
        const double x = 20.0 * (i % 10);
        const double y = 10.0 * (i / 10);
        auto made = sketch::rectangleByCorners(s, {x, y}, {x + 10, y + 5});
        if (torv::core::isError(made)) return torv::core::errorOf(made);
      }
      return true;
    });
    if (torv::core::isError(drawn)) throw std::runtime_error(torv::core::errorOf(drawn).message);
    design.clearHistory();
  }
};

bool startHost(benchmark::State& state) {
  if (script::scriptHost().start()) {
    py::module_::import("quorvane");
    return true;
  }
  state.SkipWithError(script::scriptHost().lastError().c_str());
  return false;
}

void readProfiles(benchmark::State& state) {
  if (!startHost(state)) return;
  RectanglesSketch drawn(static_cast<int>(state.range(0)));
  py::dict scope;
  scope["s"] = py::cast(script::PySketch{drawn.ref, drawn.sketchId});
  py::object profiles = py::eval("lambda: s.profiles", scope);
  std::size_t found = 0;
  for (auto _ : state) found = py::len(profiles());
  state.counters["profiles"] = static_cast<double>(found);
}

void readEveryArea(benchmark::State& state) {
  if (!startHost(state)) return;
  RectanglesSketch drawn(static_cast<int>(state.range(0)));
  py::dict scope;
  scope["s"] = py::cast(script::PySketch{drawn.ref, drawn.sketchId});
  py::exec("ps = s.profiles", scope);
  py::object areas = py::eval("lambda: sum(p.area for p in ps)", scope);
  const auto count = py::len(scope["ps"]);
  double total = 0;
  for (auto _ : state) total = areas().cast<double>();
  state.counters["profiles"] = static_cast<double>(count);
  state.counters["area_sum"] = total;
  state.counters["ms_per_area"] = benchmark::Counter(
      static_cast<double>(count) / 1e3,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(readProfiles)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(readEveryArea)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
