/*
 * Times writing a double with numberText and reading it back with parseNumber, over 8, 64, 512 and
 * 4096 values. The values are drawn uniformly from -1e6 to 1e6 with a fixed seed, so every run
 * sees the same values, and one item is counted per value per iteration.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "torv/core/number_text.hpp"

namespace {

std::vector<double> sampleValues(std::size_t n) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> values(-1e6, 1e6);
  std::vector<double> out(n);
  for (double& v : out) v = values(random);
  return out;
}

void BM_NumberTextRoundTrip(benchmark::State& state) {
  const auto values = sampleValues(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (double v : values) {
      std::string text = torv::core::numberText(v);
      benchmark::DoNotOptimize(torv::core::parseNumber(text));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Range from 8 to 8 << 9 (4096) with multiplier 8 gives the four sizes 8, 64, 512 and 4096.
BENCHMARK(BM_NumberTextRoundTrip)->RangeMultiplier(8)->Range(8, 8 << 9);

}  // namespace
