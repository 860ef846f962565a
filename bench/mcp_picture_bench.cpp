#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_memory.hpp"
#include "torv/geom/occt.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/mcp/base64.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/model/design.hpp"

// One render_image call on a box at N by N pixels (argument: N), through to
// the answer line, as the server makes it. The picture, its PNG, the Base64
// text and the line each grow with the pixels; the peak resident set, taken
// afresh for each size, shows how many of them are alive at once. Counters:
// the answer line and the peak in MiB, and the peak as a multiple of the line.
namespace {

using Json = nlohmann::ordered_json;

const bool kKernelQuiet = [] {
  torv::geom::occt::quietKernelMessages();
  torv::geom::occt::catchKernelSignals();
  return true;
}();

// Linux lets a process restart its peak resident set this way; elsewhere the
// peak is that of the whole run so far.
void restartPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_RenderImageAnswer(benchmark::State& state) {
  const auto side = state.range(0);
  torv::kest::headless::McpSession session(nullptr);
  const auto box = torv::geom::makeBox(torv::geom::Frame{}, 10, 20, 30);
  (void)session.design->addBody(session.design->root, torv::core::valueOf(box), "Box");
  const Json args{{"width", side}, {"height", side}};
  restartPeakMemory();
  std::size_t answerBytes = 0;
  for (auto _ : state) {
    const std::string line =
        torv::kest::headless::resultResponse(1, torv::kest::headless::callTool(session, "render_image", args));
    answerBytes = line.size();
    benchmark::DoNotOptimize(line.data());
  }
  const double answerMiB = double(answerBytes) / (1024.0 * 1024.0);
  const double peak = peakRssMiB();
  state.counters["answer_MiB"] = answerMiB;
  state.counters["peak_MiB"] = peak;
  state.counters["peak_per_answer"] = answerMiB > 0 ? peak / answerMiB : 0;
}
BENCHMARK(BM_RenderImageAnswer)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// A plain part's picture compresses to little, so the answer's own share is
// measured apart: PNG bytes that do not compress at all, as many as the raw
// pixels of an N by N picture, through Base64, the image item and the answer
// line. The peak counts from what the process held before.
void BM_ImageAnswerLine(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0));
  std::string png(side * side * 4, '\0');
  std::uint32_t noise = 12345;
  for (char& c : png) c = static_cast<char>((noise = noise * 1664525u + 1013904223u) >> 24);
  restartPeakMemory();
  const double before = peakRssMiB();
  std::size_t answerBytes = 0;
  for (auto _ : state) {
    Json item = Json::object();
    item["type"] = "image";
    item["data"] = torv::kest::headless::base64Encode(png);
    item["mimeType"] = "image/png";
    Json content = Json::array();
    content.push_back(std::move(item));
    Json result = Json::object();
    result["content"] = std::move(content);
    const std::string line = torv::kest::headless::resultResponse(1, std::move(result));
    answerBytes = line.size();
    benchmark::DoNotOptimize(line.data());
  }
  const double answerMiB = double(answerBytes) / (1024.0 * 1024.0);
  const double grown = peakRssMiB() - before;
  state.counters["answer_MiB"] = answerMiB;
  state.counters["peak_growth_MiB"] = grown;
  state.counters["growth_per_answer"] = answerMiB > 0 ? grown / answerMiB : 0;
}
BENCHMARK(BM_ImageAnswerLine)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
