#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "torv/geom/primitives.hpp"
#include "torv/geom/step.hpp"

// A STEP file of N boxes, read back in this process (the file was just
// written here) and through the reader program (a copy under another name).
// The gap between the two is the program's start-up and the answer's
// saving and loading; real time, since the reading runs in another process.
namespace {

namespace fs = std::filesystem;
using namespace torv::geom;

class Files {
 public:
  explicit Files(std::int64_t boxes) {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(random()));
    fs::create_directories(folder_);
    step::Model model;
    for (std::int64_t i = 0; i < boxes; ++i) {
      const Frame frame{{20.0 * double(i), 0, 0}, {0, 0, 1}, {1, 0, 0}};
      model.parts.push_back({"Box " + std::to_string(i), std::get<Body>(makeBox(frame, 10, 10, 10)), 0xFF0000});
      step::Instance root;
      root.part = std::int32_t(i);
      model.roots.push_back(root);
    }
    written_ = folder_ / "written.step";
    outside_ = folder_ / "outside.step";
    ok_ = !torv::core::isError(step::write(written_, model, {}));
    fs::copy_file(written_, outside_);
  }
  ~Files() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const fs::path& written() const { return written_; }
  [[nodiscard]] const fs::path& outside() const { return outside_; }

 private:
  fs::path folder_, written_, outside_;
  bool ok_ = false;
};

void readEach(benchmark::State& state, bool outside) {
  const Files files(state.range(0));
  if (!files.ok()) {
    state.SkipWithError("the file could not be written");
    return;
  }
  const fs::path& file = outside ? files.outside() : files.written();
  for (auto _ : state) {
    auto model = step::read(file, {});
    if (torv::core::isError(model)) state.SkipWithError("the file could not be read");
    benchmark::DoNotOptimize(model);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(file)));
}

void BM_ReadJustWrittenInThisProcess(benchmark::State& state) { readEach(state, false); }
void BM_ReadThroughTheReaderProgram(benchmark::State& state) { readEach(state, true); }

BENCHMARK(BM_ReadJustWrittenInThisProcess)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadThroughTheReaderProgram)->RangeMultiplier(4)->Range(1, 64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
