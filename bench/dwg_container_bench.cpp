/*
 * Measures three R2004 readers on inputs of a given number of MiB: decompressing a made-up
 * compressed stream, reading one stored section out of a container that the test builder makes,
 * and reading bit-coded fields. Inputs are prepared outside the timed loop, and each benchmark
 * reports throughput from the bytes it counts per iteration.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dwg_file_builder.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/bit_writer.hpp"
#include "torv/dwg/r2004_container.hpp"

namespace {

using namespace kdraw::dwg;

constexpr std::uint64_t kMiB = 1024 * 1024;

// A compressed stream for `size` bytes: a literal run, then back references
// of 14 bytes each followed by three literals.
std::vector<std::uint8_t> compressedStream(std::uint64_t size) {
  std::vector<std::uint8_t> out = {0x0F - 3 + 3};  // 15 + 3 literals
  for (int i = 0; i < 18; ++i) out.push_back(static_cast<std::uint8_t>('a' + i));
  // Each step yields 14 copied bytes plus three literals, 17 in all, after the 18 literals of the
  // opening run.
  for (std::uint64_t written = 18; written < size; written += 17) {
    out.push_back(0xF3);  // copy 14, three literals
    out.push_back(4);     // offset 16
    out.push_back('x');
    out.push_back('y');
    // The last literal follows the low byte of the count, so the literals are not all the same.
    out.push_back(static_cast<std::uint8_t>(written));
  }
  out.push_back(0x11);
  return out;
}

void BM_DecompressR2004(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * kMiB;
  const std::vector<std::uint8_t> source = compressedStream(size);
  std::vector<std::uint8_t> out(size);
  for (auto _ : state) {
    if (!decompressR2004(source.data(), source.size(), out.data(), out.size())) state.SkipWithError("failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_DecompressR2004)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_StoredSection(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * kMiB;
  testing::R2004FileBuilder builder;
  const std::vector<std::uint8_t> file =
      builder.build({{"AcDb:AcDbObjects", std::vector<std::uint8_t>(size, 0x5A), false, 0x7400}});
  for (auto _ : state) {
    // The container is parsed anew in every iteration, so its cost is timed along with the section
    // read.
    R2004Container container = readR2004Container(file.data(), file.size());
    const std::vector<std::uint8_t> section = readR2004Section(file.data(), file.size(), container, "AcDb:AcDbObjects");
    if (section.size() != size) state.SkipWithError("failed");
    benchmark::DoNotOptimize(section.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_StoredSection)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

// Mixed BS, BL and BD fields, in all their forms, over `size` bytes.
void BM_BitFields(benchmark::State& state) {
  const std::uint64_t size = static_cast<std::uint64_t>(state.range(0)) * kMiB;
  BitWriter bits;
  std::uint32_t n = 0;
  // Fields are written in whole triples until at least size bytes are filled, so the reader below,
  // which reads triples until its position reaches the end, never starts on a partial one.
  while (bits.bitCount < 8 * size) {
    bits.writeBitShort(static_cast<std::uint16_t>(n % 600));
    // The multiplier spreads n over the 32 bits, wrapping modulo 2^32.
    bits.writeBitLong(n * 2654435761u);
    bits.writeBitDouble(n % 3 == 0 ? 1.0 : n * 0.25);
    ++n;
  }
  for (auto _ : state) {
    BitReader r(bits.bytes.data(), bits.bitCount);
    double sum = 0;
    while (r.position < r.size) {
      sum += r.readBitShort();
      sum += r.readBitLong();
      sum += r.readBitDouble();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bits.bytes.size()));
}
BENCHMARK(BM_BitFields)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
