#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench_memory.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

// Saves DXF files of 25k, 50k and 100k entities in equal shares of lines,
// circles, arcs, 20-vertex polylines, texts, multi-line texts and
// references to 100 blocks with two attributes each, to tmpfs when there is
// one. MB/s should stay about flat as the count grows, the peak resident set
// within 3 x the file size, and a second write must give the same bytes
// (same_bytes = 1). peak_rss_MiB is the process's peak so far, the drawing
// included; write_peak_per_file is the write's own peak above the drawing.
namespace {

namespace fs = std::filesystem;
using namespace torv::engine;
using torv::math::Vector2;

constexpr int kBlocks = 100;

std::unique_ptr<Entity> writeBenchEntity(std::int64_t i) {
  const double x = double(i % 1000);
  const double y = double(i / 1000);
  switch (i % 7) {
    case 0: return std::make_unique<LineEntity>(Vector2{x, y}, Vector2{x + 0.5, y + 0.25});
    case 1: return std::make_unique<CircleEntity>(Vector2{x, y}, 0.3);
    case 2: return std::make_unique<ArcEntity>(Vector2{x, y}, 0.4, 0.25, 2.5);
    case 3: {
      std::vector<Vector2> vertices;
      for (int k = 0; k < 20; ++k) vertices.push_back({x + k * 0.01, y + (k % 2) * 0.01});
      return std::make_unique<PolylineEntity>(std::move(vertices), false);
    }
    case 4: return std::make_unique<TextEntity>(Vector2{x, y}, 2.5, 0.0, "Text " + std::to_string(i));
    case 5:
      return std::make_unique<MTextEntity>(Vector2{x, y}, 40, 2.5,
                                           "Note " + std::to_string(i) + "\\Pwith a {\\C1;red} second line");
    default: {
      auto reference = std::make_unique<BlockReferenceEntity>();
      reference->setBlockName("B" + std::to_string(i % kBlocks));
      reference->insertion = {x, y};
      for (const char* tag : {"NO", "NAME"}) {
        BlockAttribute attribute;
        attribute.tag = tag;
        attribute.value = std::string(tag) + " " + std::to_string(i);
        reference->addAttribute(attribute);
      }
      return reference;
    }
  }
}

std::unique_ptr<Drawing> writeBenchDrawing(std::int64_t n) {
  auto d = std::make_unique<Drawing>();
  for (int b = 0; b < kBlocks; ++b) {
    auto block = Block::make("B" + std::to_string(b));
    block->addEntity(std::make_unique<LineEntity>(Vector2{0, 0}, Vector2{1, 1}));
    block->addEntity(std::make_unique<CircleEntity>(Vector2{0.5, 0.5}, 0.5));
    (void)d->blocks.insert(std::move(block));
  }
  for (std::int64_t i = 0; i < n; ++i) d->addEntity(writeBenchEntity(i));
  return d;
}

fs::path writeBenchFile(const char* name) {
  const fs::path shm = "/dev/shm";
  std::error_code error;
  const fs::path folder = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
  return folder / (std::string(name) + "_" + std::to_string(::getpid()) + ".dxf");
}

// The resident set now, in MiB; 0 where procfs cannot tell.
double writeBenchRssMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Lowers the peak resident set to the current one, so that the peak that
// follows is the write's own; false where the kernel does not allow it.
bool writeBenchResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

std::string writeBenchBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_SaveDxf(benchmark::State& state) {
  const auto d = writeBenchDrawing(state.range(0));
  const fs::path file = writeBenchFile("dxf_write");
  const fs::path again = writeBenchFile("dxf_write_again");
  const bool reset = writeBenchResetPeak();
  const double before = writeBenchRssMiB();
  for (auto _ : state) {
    const std::string failure = torv::io::dxf::saveDxf(*d, file);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  const double size = double(fs::file_size(file));
  state.counters["file_MiB"] = size / (1 << 20);
  state.counters["peak_rss_MiB"] = peakRssMiB();
  // What the write adds above the drawing, against the file's size.
  if (reset) state.counters["write_peak_per_file"] = (peakRssMiB() - before) * (1 << 20) / size;
  state.SetBytesProcessed(state.iterations() * std::int64_t(size));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  const bool saved = torv::io::dxf::saveDxf(*d, again).empty();
  state.counters["same_bytes"] = saved && writeBenchBytes(file) == writeBenchBytes(again) ? 1 : 0;
  fs::remove(file);
  fs::remove(again);
}
BENCHMARK(BM_SaveDxf)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
