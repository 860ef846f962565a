/*
 * Times the DWG object-record layer in isolation: records are built with ObjectWriter, serialised
 * into one byte stream, then framed at saved offsets, checked by CRC and read back. An entity-like
 * record with extended data, a point, thickness, extrusion and two texts is timed in both
 * directions. CRC-16 is timed alone over random buffers, and the viewport, material, table style
 * and ACSH sweep node decoders each run over a stream of one kind. Each hand-written encoder must
 * emit fields in exactly the order its decoder reads them, or the record is rejected. Inputs come
 * from fixed seeds and are built before the timed loop, so every run measures the same bytes.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "torv/dwg/acsh_records.hpp"
#include "torv/dwg/field_writers.hpp"
#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/table_style_records.hpp"
#include "torv/dwg/utf16.hpp"
#include "torv/dwg/xdata.hpp"

namespace {

using namespace kdraw::dwg;

// What an entity record typically carries besides its geometry: an
// application's extended data and a couple of texts.
struct RecordInput {
  // One entry whose bytes are the four xdata items that makeInputs encodes for this input.
  std::vector<DwgEed> eed;
  // Both texts are UTF-16 code units, ready for writeText without conversion inside the timed
  // loop.
  std::vector<std::uint16_t> text;
  std::vector<std::uint16_t> layer;
  double x, y, z;
};

// The seed 7 makes the inputs identical across runs. The four items are reused for every input and
// only their values change: 1000 and 1005 carry text, 1070 an integer and 1040 a random real.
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
    // The modulo keeps the value below 30000, inside a signed 16-bit range; for example i = 30005
    // gives 5.
    items[1].integer = static_cast<std::int32_t>(i % 30000);
    items[2].real = coordinate(random);
    // For example i = 100 gives "1F3", since 100 % 97 is 3.
    items[3].text = "1F" + std::to_string(i % 97);
    RecordInput& in = inputs[i];
    in.eed.resize(1);
    // Cycles through the five values 0x12 to 0x16.
    in.eed[0].appHandle = 0x12 + i % 5;
    in.eed[0].bytes = encodeXdataItems(items, true, {});
    // "Text " plus 8 to 31 x's, so the text is 13 to 36 units long and the string lengths vary
    // between records.
    in.text = utf8ToUtf16("Text " + std::string(8 + i % 24, 'x'));
    // Only 40 distinct layer names repeat across the inputs.
    in.layer = utf8ToUtf16("Layer " + std::to_string(i % 40));
    in.x = coordinate(random);
    in.y = coordinate(random);
    in.z = 0;
  }
  return inputs;
}

// Data fields go in the order handle, extended data, point, thickness, extrusion, then the two
// texts. After them come two handles in the handle stream. decodeOne reads the record back in
// exactly this order.
void encodeInto(std::vector<std::uint8_t>& stream, const RecordInput& in, std::uint64_t handle) {
  ObjectWriter writer;
  // Kept in step with decodeOne, which reads both texts with readStringStreamText and constructs
  // its reader with true.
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

// Record i gets handle 0x100 + i. Offsets are recorded only when asked for, so the encode
// benchmark, which passes nullptr, pays no push_back cost.
std::vector<std::uint8_t> encodeAll(const std::vector<RecordInput>& inputs, std::vector<std::size_t>* offsets) {
  std::vector<std::uint8_t> stream;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (offsets) offsets->push_back(stream.size());
    encodeInto(stream, inputs[i], 0x100 + i);
  }
  return stream;
}

// Returns false on a CRC failure before reading any field. The eed and text buffers belong to the
// caller so that one set of buffers serves every record.
bool decodeOne(const std::vector<std::uint8_t>& stream, std::size_t offset, std::vector<DwgEed>& eed,
               std::vector<std::uint16_t>& text) {
  const ObjectRecord record = decodeObjectRecord(stream.data(), stream.size(), offset);
  if (!record.crcOk) return false;
  ObjectReader reader(record, true);
  reader.readDataHandle();
  reader.readEed(eed);
  benchmark::DoNotOptimize(reader.readPoint3());
  // Thickness 0 and extrusion (0, 0, 1) are read here as a single bit each, which matches the
  // short forms the writer is expected to emit for those defaults.
  reader.dataCursor.readBit();  // thickness
  reader.dataCursor.readBit();  // extrusion
  reader.readStringStreamText(text);
  reader.readStringStreamText(text);
  reader.readHandle();
  reader.readHandle();
  // A record counts only if every field was read and nothing is left over, so one field read out
  // of order fails it.
  return reader.consumedExactly();
}

// Writing: fill the writer, finish, serialise into the objects stream.
void BM_EncodeRecords(benchmark::State& state) {
  // Only the encoding is timed: the inputs, including their xdata encoding and UTF-16 conversion,
  // are built once beforehand.
  const auto inputs = makeInputs(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The stream starts empty each iteration, so the cost of its growth is included.
    std::vector<std::uint8_t> stream = encodeAll(inputs, nullptr);
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reading: frame, check the CRC, read the fields, ask for exact consumption.
void BM_DecodeRecords(benchmark::State& state) {
  std::vector<std::size_t> offsets;
  // The stream is encoded once and decoded many times; the offsets locate each record's first
  // byte.
  const std::vector<std::uint8_t> stream = encodeAll(makeInputs(static_cast<std::size_t>(state.range(0))), &offsets);
  std::vector<DwgEed> eed;
  std::vector<std::uint16_t> text;
  for (auto _ : state) {
    std::size_t accepted = 0;
    // The bool adds 0 or 1, so accepted ends up as the count of records read back exactly.
    for (std::size_t offset : offsets) accepted += decodeOne(stream, offset, eed, text);
    if (accepted != offsets.size()) state.SkipWithError("a record was not read back exactly");
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Crc16(benchmark::State& state) {
  // The buffer holds random bytes from seed 3. Range with multiplier 16 gives the sizes 256, 4096,
  // 65536 and 1048576 bytes.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)));
  std::mt19937 random(3);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (auto _ : state) benchmark::DoNotOptimize(crc16(bytes.data(), bytes.size(), 0xC0C1));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc16)->RangeMultiplier(16)->Range(256, 1 << 20);

// The object decoders: one kind of record, N of them in an objects stream,
// each framed and decoded into a fresh record.

void writeCommonStart(ObjectWriter& w, std::uint64_t handle) {
  // Every record from encodeKind starts with this prefix, so each decoder first meets handle
  // 0x1000 + i and an object with none of the optional parts.
  w.data.writeHandle(0, handle);
  w.data.writeBitShort(0);  // no extended data
  w.data.writeBitLong(0);   // no reactors
  w.data.writeBit(true);    // no extension dictionary
  w.data.writeBit(false);   // no DS data
}

// The owner goes into the handle stream before any kind-specific handles, which encodeKind
// guarantees by calling this before the data encoder.
void writeCommonLinks(ObjectWriter& w, std::uint64_t owner) { w.handles.writeHandle(4, owner); }

// A raw 8-bit char written at the current bit position, which need not be byte-aligned.
void writeRc(BitWriter& out, std::uint8_t value) { out.writeBits(value, 8); }

void encodeVport(ObjectWriter& w, std::uint64_t i) {
  // Each number picks the writer for one field in the switch below, and the six lists are read as
  // one sequence of 43 fields. 0 is a bit that is true for odd i, 1 is a short i % 300, 3 is a
  // double v, 4 is the raw char 3, 5 is the pair (v, -v) and 6 is the point (v, 0, 1). Any other
  // kind, here 8, writes a colour.
  static const std::vector<std::vector<int>> kinds = {{3, 3, 5, 6, 6, 3, 3, 3, 3}, {0, 0, 0, 0, 4, 0, 4, 3, 3, 8},
                                                      {5, 5, 0, 1, 0, 0, 0},       {0, 5, 0, 0, 1, 3, 5, 5},
                                                      {0, 0, 6, 6, 6, 3, 1},       {1, 1}};
  writeText(w, utf8ToUtf16("*Active"));
  w.data.writeBit(false);
  w.data.writeBit(false);
  // For example i = 1234 gives v = 234.5.
  const double v = static_cast<double>(i % 1000) + 0.5;
  for (const auto& list : kinds)
    for (int kind : list) {
      switch (kind) {
        case 0: w.data.writeBit(i % 2 != 0); break;
        case 1: w.data.writeBitShort(static_cast<std::uint16_t>(i % 300)); break;
        case 3: w.data.writeBitDouble(v); break;
        case 4: writeRc(w.data, 3); break;
        case 5: writeRawDoublePair(w.data, v, -v); break;
        case 6: writePoint3(w.data, {v, 0, 1}); break;
        default: writeCmColor(w, CmColor{7, 0, 0, {}, {}}); break;
      }
    }
}

void encodeVportLinks(ObjectWriter& w, std::uint64_t) {
  // Six handles in the order decodeVport reads them: the first and the last two are null.
  for (std::uint64_t h : {0, 0x30, 0x31, 0x32, 0, 0}) w.handles.writeHandle(5, h);
}

void encodeMaterial(ObjectWriter& w, std::uint64_t i) {
  // Writes a double, three raw chars, 16 doubles that are 1.0 at k = 0, 5, 10 and 15 (the diagonal
  // of a 4 x 4 matrix), then a flag char. Only when that flag is set does a file name follow.
  const auto map = [&w](bool file) {
    w.data.writeBitDouble(1.0);
    for (int k = 0; k < 3; ++k) writeRc(w.data, 1);
    for (int k = 0; k < 16; ++k) w.data.writeBitDouble(k % 5 == 0 ? 1.0 : 0.0);
    writeRc(w.data, file ? 1 : 0);
    if (file) writeText(w, utf8ToUtf16("textures/wood.png"));
  };
  // The long that follows the double is written only for an overridden colour.
  const auto color = [&w](bool overridden) {
    writeRc(w.data, overridden ? 1 : 0);
    w.data.writeBitDouble(1.0);
    if (overridden) w.data.writeBitLong(0xC2808080u);
  };
  writeText(w, utf8ToUtf16("Material " + std::to_string(i % 100)));
  writeText(w, {});
  // The order of colour and map blocks and the doubles between them must match decodeMaterial, and
  // only the first map carries a file name.
  color(false);
  color(true);
  map(true);
  color(false);
  map(false);
  w.data.writeBitDouble(0.5);
  map(false);
  w.data.writeBitDouble(1.0);
  map(false);
  map(false);
  w.data.writeBitDouble(1.0);
  map(false);
  for (int k = 0; k < 3; ++k) w.data.writeBitDouble(0.0);
  w.data.writeBitLong(0);
  w.data.writeBitLong(127);
  w.data.writeBitShort(0);
}

// Writes to both streams, so its handles fall in the handle stream in the same order as the data
// fields that precede them.
void encodeCellStyle(ObjectWriter& w) {
  w.data.writeBitLong(1);      // type
  w.data.writeBitShort(1);     // dataFlags
  w.data.writeBitLong(0);      // propertyOverrides
  w.data.writeBitLong(0);      // mergeFlags
  writeCmColor(w, CmColor{7, 0, 0, {}, {}});
  w.data.writeBitLong(1);      // contentLayout
  w.data.writeBitLong(0);      // content format: override flags, flags, data type, unit type
  w.data.writeBitLong(0);
  w.data.writeBitLong(4);
  w.data.writeBitLong(0);
  writeText(w, {});            // value format
  w.data.writeBitDouble(0.0);  // rotation
  w.data.writeBitDouble(1.0);  // block scale
  w.data.writeBitLong(5);      // alignment
  writeCmColor(w, CmColor{0, 0, 0, {}, {}});
  w.handles.writeHandle(5, 0x11);
  w.data.writeBitDouble(0.18);  // text height
  w.data.writeBitShort(1);      // margins follow
  for (int k = 0; k < 6; ++k) w.data.writeBitDouble(0.06);
  w.data.writeBitLong(6);       // borders
  // edge takes the values 1, 2, 4, 8, 16 and 32, which gives the six borders announced just above;
  // each border adds one handle.
  for (std::uint32_t edge = 1; edge <= 32; edge <<= 1) {
    w.data.writeBitLong(edge);
    w.data.writeBitLong(0);
    w.data.writeBitLong(1);
    writeCmColor(w, CmColor{0, 0, 0, {}, {}});
    w.data.writeBitLong(25);
    w.handles.writeHandle(5, 0x14);
    w.data.writeBitLong(0);
    w.data.writeBitDouble(0.0);
  }
}

// Writes one base cell style and then three named ones. With seven handles per cell style, plus
// the null one and the owner, each record carries 30 handles.
void encodeTableStyle(ObjectWriter& w, std::uint64_t i) {
  writeRc(w.data, 0);
  writeText(w, utf8ToUtf16("Style " + std::to_string(i % 50)));
  w.data.writeBitLong(0);
  w.data.writeBitLong(0);
  w.handles.writeHandle(5, 0);
  encodeCellStyle(w);
  w.data.writeBitLong(100);
  w.data.writeBitLong(1);
  writeText(w, utf8ToUtf16("Table"));
  w.data.writeBitLong(3);
  for (const char* name : {"_TITLE", "_HEADER", "_DATA"}) {
    w.data.writeBitLong(1);
    encodeCellStyle(w);
    w.data.writeBitLong(101);
    w.data.writeBitLong(2);
    writeText(w, utf8ToUtf16(name));
  }
}

void encodeSweepNode(ObjectWriter& w, std::uint64_t i) {
  w.data.writeBitLong(0xFFFFFFFFu);
  w.data.writeBitLong(33);
  w.data.writeBitLong(427);
  w.data.writeBitShort(0xD8F1);
  w.data.writeBitLong(1);
  w.data.writeBitLong(33);
  w.data.writeBitLong(427);
  // The doubles at k = 0, 5, 10 and 15 are 1.0, which forms an identity 4 x 4 matrix.
  for (int k = 0; k < 16; ++k) w.data.writeBitDouble(k % 5 == 0 ? 1.0 : 0.0);
  writeCmColor(w, CmColor{0, 0, 0, {}, {}});
  w.data.writeBitLong(1);
  w.data.writeBitLong(33);  // the sweep part
  w.data.writeBitLong(427);
  writePoint3(w.data, {0, 0, static_cast<double>(i % 100) + 1});
  for (double v : {0.0, 0.0, 0.0, 0.0, 1.0, 0.0}) w.data.writeBitDouble(v);
  w.data.writeBit(true);
  w.data.writeBitShort(2);
  w.data.writeBitShort(2);
  for (int k = 0; k < 4; ++k) w.data.writeBit(true);
  writePoint3(w.data, {1, 1, 1});
  w.data.writeBit(true);
  // k % 16 restarts the pattern, so the 32 doubles are two identity matrices in a row.
  for (int k = 0; k < 32; ++k) w.data.writeBitDouble(k % 16 % 5 == 0 ? 1.0 : 0.0);
  w.data.writeBitLong(77);  // a profile of 400 bits
  w.data.writeBitLong(400);
  // 50 raw chars make the 400 bits announced above; the cast keeps the low byte, so k = 49 and i =
  // 300 give 643, which is stored as 131.
  for (int k = 0; k < 50; ++k) writeRc(w.data, static_cast<std::uint8_t>(k * 7 + i));
  w.data.writeBitLong(0);   // no path
}

void encodeNodeMaterial(ObjectWriter& w, std::uint64_t) { w.handles.writeHandle(5, 0x40); }

using Encoder = void (*)(ObjectWriter&, std::uint64_t);

// The stream of n records of one kind, with the offset of each.
std::vector<std::uint8_t> encodeKind(std::size_t n, Encoder data, Encoder links, std::vector<std::size_t>& offsets) {
  // Each record is laid out as the common prefix, the owner handle, the kind's data, then its
  // optional trailing handles. Record i gets handle 0x1000 + i.
  std::vector<std::uint8_t> stream;
  for (std::size_t i = 0; i < n; ++i) {
    ObjectWriter w;
    w.isR2013OrLater = true;
    writeCommonStart(w, 0x1000 + i);
    writeCommonLinks(w, 0xC);  // the streams are independent: the owner leads the handles
    data(w, i);
    if (links) links(w, i);  // handles that follow all the data
    // Taken before the append, so it is the offset of the record's first byte.
    offsets.push_back(stream.size());
    const std::vector<std::uint8_t> bytes = serializeObjectRecord(finishObjectRecord(w, 500, 1, true));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  return stream;
}

template <typename Data, typename Decode>
void runDecodeBench(benchmark::State& state, Encoder data, Encoder links, Decode decode) {
  std::vector<std::size_t> offsets;
  const std::vector<std::uint8_t> stream = encodeKind(static_cast<std::size_t>(state.range(0)), data, links, offsets);
  for (auto _ : state) {
    std::size_t accepted = 0;
    for (std::size_t offset : offsets) {
      const ObjectRecord record = decodeObjectRecord(stream.data(), stream.size(), offset);
      Data out;
      // The && skips decoding a record whose CRC failed, and that record does not count as
      // accepted.
      accepted += record.crcOk && decode(record, out);
      benchmark::DoNotOptimize(out);
    }
    if (accepted != offsets.size()) state.SkipWithError("a record was not decoded exactly");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DecodeVport(benchmark::State& state) {
  runDecodeBench<VportData>(state, encodeVport, encodeVportLinks,
                            [](const ObjectRecord& r, VportData& out) { return decodeVport(r, true, out); });
}

void BM_DecodeMaterial(benchmark::State& state) {
  runDecodeBench<MaterialData>(state, encodeMaterial, nullptr,
                               [](const ObjectRecord& r, MaterialData& out) { return decodeMaterial(r, true, out); });
}

void BM_DecodeTableStyle(benchmark::State& state) {
  runDecodeBench<TableStyleData>(
      state, encodeTableStyle, nullptr,
      [](const ObjectRecord& r, TableStyleData& out) { return decodeTableStyle(r, true, out); });
}

void BM_DecodeAcshSweepNode(benchmark::State& state) {
  runDecodeBench<AcshNodeData>(state, encodeSweepNode, encodeNodeMaterial, [](const ObjectRecord& r, AcshNodeData& out) {
    // Set on every fresh output because runDecodeBench default-constructs out for each record.
    out.className = "ACSH_SWEEP_CLASS";
    return decodeAcshNode(r, true, out);
  });
}

// Each decoder runs over 10,000, 100,000 and 1,000,000 records of its kind.
BENCHMARK(BM_DecodeVport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMaterial)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTableStyle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAcshSweepNode)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
