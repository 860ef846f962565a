// A script of 300 quorvane.add_note calls on a drawing file of 500 and of
// 5,000 entities. Each call opens the file, adds one note and saves it, so
// its time should grow about linearly with the drawing's size and stay flat
// over the 300 calls: first_ms and last_ms are the mean times of the first
// and last 30 calls, first_kb and last_kb the file's mean size after them,
// and first_cpu_ms_per_mb and last_cpu_ms_per_mb the processor time of a
// call for each megabyte of file (the wall times also hold the waits for
// the disk, which a busy machine makes uneven). A note (its text with its
// record) takes about five times the bytes of a line, so 300 notes nearly
// quadruple the file of 500 lines and the time per call rises with it; the
// time per megabyte is what stays flat.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include "torv/drawing/drawing_file.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/script/module_entry.hpp"
#include "torv/script/script_host.hpp"

static pybind11::detail::embedded_module quorvaneEntry("quorvane", PyInit_quorvane);

namespace {

namespace py = pybind11;
namespace drawing = torv::kest::drawing;
namespace script = torv::kest::script;

constexpr int kNotes = 300;

// An A3 sheet holding `count` short lines, saved as the file at `path`.
void writeDrawingOf(int count, const std::filesystem::path& path) {
  auto made = drawing::DrawingFile::create(drawing::Standard::iso, {{"Sheet1", "A3", true}});
  if (torv::core::isError(made)) throw std::runtime_error(torv::core::errorOf(made).message);
  auto& file = std::get<0>(made);
  auto* sheet = file.drawing().layouts.findByName("Sheet1");
  for (int i = 0; i < count; ++i) {
    const double x = 20 + (i % 100) * 3.5;
    const double y = 20 + (i / 100) * 0.05;
    sheet->add(std::make_unique<torv::engine::LineEntity>(torv::math::Vector2{x, y}, torv::math::Vector2{x + 2, y}));
  }
  const auto saved = file.save(path);
  if (torv::core::isError(saved)) throw std::runtime_error(torv::core::errorOf(saved).message);
}

constexpr const char* kScript =
    "import os, time\n"
    "times = []\n"
    "cpus = []\n"
    "sizes = []\n"
    "for i in range(300):\n"
    "    start = time.perf_counter()\n"
    "    cpu = time.process_time()\n"
    "    q.add_note(path, 'NOTE %d' % i, (30 + i % 50 * 7, 250 + i // 50 * 5))\n"
    "    times.append(time.perf_counter() - start)\n"
    "    cpus.append(time.process_time() - cpu)\n"
    "    sizes.append(os.path.getsize(path))\n";

void addNotes(benchmark::State& state) {
  if (!script::scriptHost().start()) {
    state.SkipWithError(script::scriptHost().lastError().c_str());
    return;
  }
  const auto folder = std::filesystem::temp_directory_path() / "quorvane-bench-script-notes";
  std::filesystem::create_directories(folder);
  const auto base = folder / "base.kxcad";
  const auto work = folder / "work.kxcad";
  writeDrawingOf(static_cast<int>(state.range(0)), base);
  py::dict scope;
  scope["q"] = py::module_::import("quorvane");
  scope["path"] = work.string();
  py::module_ builtins = py::module_::import("builtins");
  py::object code = builtins.attr("compile")(kScript, "<bench>", "exec");
  py::object exec = builtins.attr("exec");
  double all = 0;
  double first = 0;
  double last = 0;
  double firstCpu = 0;
  double lastCpu = 0;
  double firstBytes = 0;
  double lastBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(base, work, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    exec(code, scope);
    const auto times = scope["times"].cast<std::vector<double>>();
    const auto cpus = scope["cpus"].cast<std::vector<double>>();
    const auto sizes = scope["sizes"].cast<std::vector<double>>();
    for (const double t : times) all += t;
    for (int i = 0; i < 30; ++i) {
      first += times[i];
      last += times[kNotes - 1 - i];
      firstCpu += cpus[i];
      lastCpu += cpus[kNotes - 1 - i];
      firstBytes += sizes[i];
      lastBytes += sizes[kNotes - 1 - i];
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ms_per_call"] = all / kNotes / runs * 1e3;
  state.counters["first_ms"] = first / 30 / runs * 1e3;
  state.counters["last_ms"] = last / 30 / runs * 1e3;
  state.counters["first_kb"] = firstBytes / 30 / runs / 1e3;
  state.counters["last_kb"] = lastBytes / 30 / runs / 1e3;
  state.counters["first_cpu_ms_per_mb"] = firstCpu / firstBytes * 1e9;
  state.counters["last_cpu_ms_per_mb"] = lastCpu / lastBytes * 1e9;
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(addNotes)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
