#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "torv/dwg/field_writers.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/utf16.hpp"
#include "torv/dwg/xdata.hpp"

namespace {

using namespace kdraw::dwg;

// What an entity record typically carries besides its geometry: an
// application's extended data and a couple of texts.
struct RecordInput {
  std::vector<DwgEed> eed;
  std::vector<std::uint16_t> text;
  std::vector<std::uint16_t> layer;
  double x, y, z;
};

std::vector<RecordInput> makeInputs(std::size_t count) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-1e4, 1e4);
  std::vector<kdraw::XdataItem> items(4);
  items[0].code = 1000;
  items[1].code = 1070;
  items[2].code = 1040;
  items[3].code = 1005;
  std::vector<RecordInput> inputs(count);
  for (std::size_t i = 0; i < count; ++i) {
    items[0].text = "note " + std::to_string(i);
    items[1].integer = static_cast<std::int32_t>(i % 30000);
    items[2].real = coordinate(random);
    items[3].text = "1F" + std::to_string(i % 97);
    RecordInput& in = inputs[i];
    in.eed.resize(1);
    in.eed[0].appHandle = 0x12 + i % 5;
    in.eed[0].bytes = encodeXdataItems(items, true, {});
    in.text = utf8ToUtf16("Text " + std::string(8 + i % 24, 'x'));
    in.layer = utf8ToUtf16("Layer " + std::to_string(i % 40));
    in.x = coordinate(random);
    in.y = coordinate(random);
    in.z = 0;
  }
  return inputs;
}

void encodeInto(std::vector<std::uint8_t>& stream, const RecordInput& in, std::uint64_t handle) {
  ObjectWriter writer;
  writer.isR2013OrLater = true;
  writer.data.writeHandle(0, handle);
  writeEed(writer.data, in.eed);
  writePoint3(writer.data, {in.x, in.y, in.z});
  writeThickness(writer.data, 0.0);
  writeExtrusion(writer.data, 0, 0, 1);
  writeText(writer, in.text);
  writeText(writer, in.layer);
  writer.handles.writeHandle(4, handle - 1);
  writer.handles.writeHandle(5, 0x10);
  const std::vector<std::uint8_t> bytes = serializeObjectRecord(finishObjectRecord(writer, 1, 0, true));
  stream.insert(stream.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> encodeAll(const std::vector<RecordInput>& inputs, std::vector<std::size_t>* offsets) {
  std::vector<std::uint8_t> stream;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (offsets) offsets->push_back(stream.size());
    encodeInto(stream, inputs[i], 0x100 + i);
  }
  return stream;
}

bool decodeOne(const std::vector<std::uint8_t>& stream, std::size_t offset, std::vector<DwgEed>& eed,
               std::vector<std::uint16_t>& text) {
  const ObjectRecord record = decodeObjectRecord(stream.data(), stream.size(), offset);
  if (!record.crcOk) return false;
  ObjectReader reader(record, true);
  reader.readDataHandle();
  reader.readEed(eed);
  benchmark::DoNotOptimize(reader.readPoint3());
  reader.dataCursor.readBit();  // thickness
  reader.dataCursor.readBit();  // extrusion
  reader.readStringStreamText(text);
  reader.readStringStreamText(text);
  reader.readHandle();
  reader.readHandle();
  return reader.consumedExactly();
}

// Writing: fill the writer, finish, serialise into the objects stream.
void BM_EncodeRecords(benchmark::State& state) {
  const auto inputs = makeInputs(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::uint8_t> stream = encodeAll(inputs, nullptr);
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reading: frame, check the CRC, read the fields, ask for exact consumption.
void BM_DecodeRecords(benchmark::State& state) {
  std::vector<std::size_t> offsets;
  const std::vector<std::uint8_t> stream = encodeAll(makeInputs(static_cast<std::size_t>(state.range(0))), &offsets);
  std::vector<DwgEed> eed;
  std::vector<std::uint16_t> text;
  for (auto _ : state) {
    std::size_t accepted = 0;
    for (std::size_t offset : offsets) accepted += decodeOne(stream, offset, eed, text);
    if (accepted != offsets.size()) state.SkipWithError("a record was not read back exactly");
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Crc16(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
  std::mt19937 random(3);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (auto _ : state) benchmark::DoNotOptimize(crc16(bytes.data(), bytes.size(), 0xC0C1));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16)->RangeMultiplier(16)->Range(256, 1 << 20);

}  // namespace
