// Parts lists of bills of materials of 500 and 2,000 rows: adding one sorted
// by a text column and renumbered, and making it again when its view is
// brought up to date. Both should grow as n log n.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_memory.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace {

using namespace torv;

// An A0 sheet with one empty view "Front".
kest::drawing::DrawingFile framedDrawing() {
  auto made = kest::drawing::DrawingFile::create(kest::drawing::Standard::iso, {{"Sheet1", "A0", true}});
  kest::drawing::DrawingFile file = std::move(core::valueOf(made));
  (void)kest::drawing::placeView(file, "Sheet1", "Front", {}, {}, {200, 200}, {});
  return file;
}

struct PartsListBench {
  kest::model::FeatureRegistry registry;
  kest::model::Design design{registry};
  kest::drawing::DrawingFile file;

  explicit PartsListBench(int parts) {
    for (int i = 0; i < parts; ++i) {
      auto placed = design.addComponent(design.root, "Part " + std::to_string(i), {});
      const auto component = design.findOccurrence(core::valueOf(placed))->component;
      // Scrambled part numbers, so the sort has work to do.
      const int scrambled = static_cast<int>((static_cast<long long>(i) * 7919) % 10007);
      design.setComponentProperties(component, {"PN-" + std::to_string(scrambled), "", {}});
      design.setComponentMaterial(component, i % 2 == 0 ? "Steel" : "Brass");
    }
    file = framedDrawing();
  }

  kest::drawing::PartsListSpec spec() const {
    kest::drawing::PartsListSpec spec;
    spec.view = "Front";
    spec.sortBy = "part_number";
    spec.renumber = true;
    return spec;
  }
};

void BM_AddSortedPartsList(benchmark::State& state) {
  PartsListBench bench(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    kest::drawing::DrawingFile file = framedDrawing();
    state.ResumeTiming();
    auto id = kest::drawing::addPartsList(file, bench.design, bench.spec());
    benchmark::DoNotOptimize(id);
  }
  state.SetComplexityN(state.range(0));
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_AddSortedPartsList)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RefreshPartsList(benchmark::State& state) {
  PartsListBench bench(static_cast<int>(state.range(0)));
  (void)kest::drawing::addPartsList(bench.file, bench.design, bench.spec());
  for (auto _ : state) kest::drawing::refreshPartsLists(bench.file, bench.design, "Front");
  state.SetComplexityN(state.range(0));
  state.counters["peak_MiB"] = peakRssMiB();
}
BENCHMARK(BM_RefreshPartsList)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
