// What a line of text costs a script and what it costs afterwards:
// Sketch.add_text of 25, 50 and 100 characters into an empty sketch, then
// the sketch's profiles (the regions of the outlines), then one add_line
// into the sketch the text filled. Each reports the entities in the sketch,
// so the times can be read against them: every step should grow about
// linearly with the entities the text made.
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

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

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// `length` letters with round and straight outlines alike, no spaces.
std::string textOf(std::int64_t length) {
  static const std::string letters = "QuorvaneSketchText";
  std::string text;
  for (std::int64_t i = 0; i < length; ++i) text += letters[static_cast<std::size_t>(i) % letters.size()];
  return text;
}

// A design with one empty sketch on the XY plane, lent to scripts as `s`.
struct EmptySketch {
  model::Design design{*script::scriptRegistry()};
  script::Ref ref = std::make_shared<script::DesignRef>();
  model::FeatureId sketch;
  py::dict scope;

  EmptySketch() {
    ref->design = &design;
    const std::uint64_t xy = design.findComponent(design.root)->origin[0];
    sketch = std::get<0>(design.addSketch(design.root, xy, "Sketch1"));
    design.clearHistory();
    scope["s"] = py::cast(script::PySketch{ref, sketch});
    scope["font"] = kFont;
  }
  ~EmptySketch() { scope.clear(); }
  void run(const std::string& code) { py::exec(code, scope); }
  [[nodiscard]] double entities() const { return static_cast<double>(design.findSketch(sketch)->entities.size()); }
};

std::string addTextCall(std::int64_t length) { return "s.add_text('" + textOf(length) + "', 5, font=font)"; }

bool started(benchmark::State& state) {
  if (script::scriptHost().start()) return true;
  state.SkipWithError(script::scriptHost().lastError().c_str());
  return false;
}

void addTextToEmptySketch(benchmark::State& state) {
  if (!started(state)) return;
  const auto call = addTextCall(state.range(0));
  double entities = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<EmptySketch>();
    state.ResumeTiming();
    fresh->run(call);
    state.PauseTiming();
    entities = fresh->entities();
    fresh.reset();
    state.ResumeTiming();
  }
  state.counters["entities"] = entities;
}

void profilesOfText(benchmark::State& state) {
  if (!started(state)) return;
  EmptySketch filled;
  filled.run(addTextCall(state.range(0)));
  py::object profiles = py::eval("lambda: s.profiles", filled.scope);
  std::size_t regions = 0;
  for (auto _ : state) {
    py::list got = profiles();
    regions = got.size();
    benchmark::DoNotOptimize(regions);
  }
  state.counters["entities"] = filled.entities();
  state.counters["regions"] = static_cast<double>(regions);
}

void addLineAfterText(benchmark::State& state) {
  if (!started(state)) return;
  const auto call = addTextCall(state.range(0));
  double entities = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto filled = std::make_unique<EmptySketch>();
    filled->run(call);
    state.ResumeTiming();
    filled->run("s.add_line((0, -20), (50, -20))");
    state.PauseTiming();
    entities = filled->entities();
    filled.reset();
    state.ResumeTiming();
  }
  state.counters["entities"] = entities;
}

}  // namespace

BENCHMARK(addTextToEmptySketch)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(profilesOfText)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(addLineAfterText)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
