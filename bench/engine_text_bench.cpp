/*
 * Benchmarks MText layout on seeded pseudo-random contents, and a big SHX font that is built in
 * memory, parsed and then asked for its glyphs from one or more threads. benchContent and
 * benchColumns fix the text and the three-column layout, so every run lays out the same input.
 * benchBigFont writes a header, an index and the shape bodies into one string, and parseShxFont
 * reads that string. askEveryGlyph then has each thread request every shape number, either on a
 * freshly parsed font or on one whose glyphs have already been requested.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "torv/engine/mtext_layout.hpp"
#include "torv/engine/shx_font.hpp"
#include "torv/engine/text_metrics.hpp"

// (a) MText layout: 1k and 10k contents of about 200 words each with tabs,
// stacks and three static columns; and one content from 50 to 3200 words,
// whose time per word should stay flat.
// (b) A synthetic big font of 20 000 shapes: every glyph asked from 1 and 8
// threads on a fresh font (each built once), then again on the built font,
// where a request is one hash lookup under the font's mutex.
namespace {

using torv::engine::MTextLayoutParams;

std::string benchContent(std::mt19937& random, int words) {
  // Each word has 1 to 9 letters.
  std::uniform_int_distribution<int> length(1, 9);
  std::uniform_int_distribution<int> pick(0, 99);
  std::string s;
  for (int w = 0; w < words; ++w) {
    // With p from 0 to 99: p < 3 puts a stack before the word, p == 3 puts a paragraph break
    // before it, and p < 10 ends the word with a tab instead of a space. For example, p = 2 gives
    // a stack, the word and then a tab.
    const int p = pick(random);
    if (p < 3) s += "\\S1/2;";
    else if (p < 4) s += "\\P";
    // The letter cycles with the word index: word 0 is all 'a' and word 27 is all 'b'.
    s += std::string(static_cast<std::size_t>(length(random)), static_cast<char>('a' + w % 26));
    s += p < 10 ? '\t' : ' ';
  }
  return s;
}

MTextLayoutParams benchColumns() {
  MTextLayoutParams p;
  p.height = 2.5;
  p.columnWidth = 60;
  p.columnGutter = 5;
  p.columnHeight = 120;
  p.columnCount = 3;
  return p;
}

void BM_MTextLayoutContents(benchmark::State& state) {
  // A fixed seed makes the contents the same on every run.
  std::mt19937 random(7);
  std::vector<std::string> contents;
  for (std::int64_t i = 0; i < state.range(0); ++i) contents.push_back(benchContent(random, 200));
  const auto measure = torv::engine::mtextMeasureFor({"txt.shx", "", 1.0, 0});
  const MTextLayoutParams params = benchColumns();
  for (auto _ : state)
    for (const auto& c : contents) benchmark::DoNotOptimize(torv::engine::layoutMText(c, params, measure));
  // Each content has 200 words, so the items counted are words.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 200);  // words
}
BENCHMARK(BM_MTextLayoutContents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MTextLayoutWords(benchmark::State& state) {
  std::mt19937 random(11);
  const std::string content = benchContent(random, static_cast<int>(state.range(0)));
  const auto measure = torv::engine::mtextMeasureFor({"txt.shx", "", 1.0, 0});
  const MTextLayoutParams params = benchColumns();
  for (auto _ : state) benchmark::DoNotOptimize(torv::engine::layoutMText(content, params, measure));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// A multiplier of 4 gives 50, 200, 800 and 3200 words.
BENCHMARK(BM_MTextLayoutWords)->RangeMultiplier(4)->Range(50, 3200);

constexpr unsigned kBenchShapes = 20000;

void benchPut16(std::string& s, unsigned v) {
  // This writes a 16-bit value with its low byte first.
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Shape numbers 0x8100 upwards under the lead bytes 0x81-0xD0; each draws a
// few vectors, an octant arc and a bulge, and calls the previous shape.
std::string benchBigFont() {
  std::vector<std::string> defs;
  defs.push_back(std::string("bench\0\10\0\0\10", 10));
  for (unsigned i = 0; i < kBenchShapes; ++i) {
    std::string d(1, '\0');
    for (const int c : {0x24, 0x12, 10, 3, 0x12, 12, 4, 0, 90, 0x38}) d.push_back(static_cast<char>(c));
    if (i > 0) {
      // Shape i calls shape 0x8100 + i - 1, so i = 1 calls 0x8100. The first shape calls nothing,
      // and each later shape leads down a chain to 0x8100.
      const unsigned previous = 0x8100 + i - 1;
      for (const unsigned c : {7u, previous >> 8, previous & 0xFF}) d.push_back(static_cast<char>(c));
    }
    d.push_back('\0');
    defs.push_back(std::move(d));
  }
  std::string s = "AutoCAD-86 bigfont 1.0\r\n\x1A";
  benchPut16(s, 0);
  // The count is kBenchShapes + 1 = 20001, which includes the leading definition.
  benchPut16(s, static_cast<unsigned>(defs.size()));
  benchPut16(s, 1);
  benchPut16(s, 0x81);
  benchPut16(s, 0xD0);
  // Each index entry is 8 bytes (four 16-bit fields), so the bodies start right after the header
  // and the 8 × 20001 index bytes.
  std::size_t at = s.size() + 8 * defs.size();
  std::string body;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    // Entry 0 has key 0, and entry i has key 0x8100 + i - 1, which are the numbers askEveryGlyph
    // requests.
    benchPut16(s, i == 0 ? 0 : 0x8100 + static_cast<unsigned>(i - 1));
    benchPut16(s, static_cast<unsigned>(defs[i].size()));
    // The absolute offset is split into its low and high 16-bit halves.
    const auto offset = static_cast<std::uint32_t>(at + body.size());
    benchPut16(s, offset & 0xFFFF);
    benchPut16(s, offset >> 16);
    body += defs[i];
  }
  return s + body;
}

void askEveryGlyph(const torv::engine::ShxFont& font, int threads) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&font] {
      // Each thread asks for all 20000 shapes, so 8 threads make 160000 requests.
      for (unsigned i = 0; i < kBenchShapes; ++i) benchmark::DoNotOptimize(font.glyph(0x8100 + i));
    });
  for (auto& t : pool) t.join();
}

void BM_ShxGlyphsFirstPass(benchmark::State& state) {
  const std::string bytes = benchBigFont();
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Parsing runs outside the timing, and a fresh font on each iteration means every timed
    // request finds no glyph built yet.
    auto font = torv::engine::parseShxFont(bytes);
    state.ResumeTiming();
    askEveryGlyph(*font, threads);
    state.PauseTiming();
    font.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBenchShapes * threads);
}
// Real time is used because the requests run on other threads.
BENCHMARK(BM_ShxGlyphsFirstPass)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShxGlyphsSecondPass(benchmark::State& state) {
  const auto font = torv::engine::parseShxFont(benchBigFont());
  // This untimed pass builds every glyph, so the timed passes only look up glyphs that are already
  // built.
  askEveryGlyph(*font, 1);
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) askEveryGlyph(*font, threads);
  state.SetItemsProcessed(state.iterations() * kBenchShapes * threads);
}
BENCHMARK(BM_ShxGlyphsSecondPass)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShxParse(benchmark::State& state) {
  const std::string bytes = benchBigFont();
  // The parsed font is destroyed inside the loop, so the time includes freeing it.
  for (auto _ : state) benchmark::DoNotOptimize(torv::engine::parseShxFont(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ShxParse)->Unit(benchmark::kMillisecond);

}  // namespace
