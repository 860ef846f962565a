// Feeds arbitrary bytes to the DWG library's record framing, its per-object
// reader, the object decoders, the extended-data decoder and the UTF
// converters, and checks the round trips that must hold for any input.
//
// Input: byte 0 holds flags (bit 0: the reader is for R2013 or later, bit 1:
// extended-data texts are UTF-16), byte 1 picks the record's offset in the
// rest, which is the objects stream, the extended-data bytes and the text.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/acsh_records.hpp"
#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/table_style_records.hpp"
#include "torv/dwg/utf16.hpp"
#include "torv/dwg/visual_style.hpp"
#include "torv/dwg/xdata.hpp"

namespace {

using namespace kdraw::dwg;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

bool sameBits(const BitWriter& a, const BitWriter& b) { return a.bitCount == b.bitCount && a.bytes == b.bytes; }

// A record whose CRC matched serialises to bytes that decode to it again.
void checkRecordRoundTrip(const ObjectRecord& record) {
  const std::vector<std::uint8_t> bytes = serializeObjectRecord(record);
  const ObjectRecord back = decodeObjectRecord(bytes.data(), bytes.size(), 0);
  require(back.crcOk);
  require(back.type == record.type && back.typeForm == record.typeForm);
  require(sameBits(back.data, record.data) && sameBits(back.handles, record.handles));
}

// Reads every kind of field the way a decoder would, then asks for the
// verdict; the cursors must stay inside their buffers whatever the bits say.
void readFields(const ObjectRecord& record, bool isR2013OrLater) {
  ObjectReader reader(record, isR2013OrLater);
  std::vector<DwgEed> eed;
  reader.readDataHandle();
  reader.readEed(eed);
  CmColor color;
  reader.readCmColor(color);
  std::vector<std::uint16_t> text;
  reader.readStringStreamText(text);
  reader.readPoint3();
  reader.readRawDoublePair();
  std::vector<std::uint8_t> bytes;
  reader.readBytes(bytes, reader.dataCursor.readBitShort());
  for (std::uint64_t i = 0; i < reader.handleBits / 8 + 1; ++i) reader.readHandle();
  const ObjectReader copy = reader;
  require(copy.consumedExactly() == reader.consumedExactly());
  require(reader.dataCursor.position <= reader.dataCursor.size);
  require(reader.stringCursor.position <= reader.stringCursor.size);
  require(reader.handleCursor.position <= reader.handleCursor.size);
  require(reader.dataEnd <= reader.stringEnd && reader.stringEnd <= reader.data.bitCount);
}

// Every object decoder over the record, for one release flag: none may
// crash, hang or size a list beyond what the record can hold.
void runDecoders(const ObjectRecord& record, bool isR2013OrLater) {
  VportData vport;
  (void)decodeVport(record, isR2013OrLater, vport);
  SunData sun;
  (void)decodeSun(record, isR2013OrLater, sun);
  MaterialData material;
  (void)decodeMaterial(record, isR2013OrLater, material);
  MLeaderStyleData mleaderStyle;
  (void)decodeMLeaderStyle(record, isR2013OrLater, mleaderStyle);
  VisualStyleData visualStyle;
  for (int n = 0; n < (isR2013OrLater ? 58 : 28); ++n) {
    VisualStylePropData property;
    property.kind = kdraw::visualStylePropKind(n);
    visualStyle.properties.push_back(property);
  }
  (void)decodeVisualStyle(record, isR2013OrLater, visualStyle);
  SectionSettingsData sectionSettings;
  (void)decodeSectionSettings(record, isR2013OrLater, sectionSettings);
  TableStyleData tableStyle;
  (void)decodeTableStyle(record, isR2013OrLater, tableStyle);
  AcshHistoryData history;
  (void)decodeAcshHistory(record, isR2013OrLater, history);
  EvaluationGraphData graph;
  (void)decodeEvaluationGraph(record, isR2013OrLater, graph);
  for (const char* className : {"ACSH_PYRAMID_CLASS", "ACSH_SWEEP_CLASS", "ACSH_REVOLVE_CLASS", "ACSH_LOFT_CLASS"}) {
    AcshNodeData node;
    node.className = className;
    (void)decodeAcshNode(record, isR2013OrLater, node);
  }
  ObjectReader reader(record, isR2013OrLater);
  BlockHeaderData block;
  reader.readBlockHeader(block);
  require(block.inserts.size() <= reader.handleBits / 8);
  require(block.ownedEntities.size() <= reader.handleBits / 8);
}

bool sameItems(const std::vector<kdraw::XdataItem>& a, const std::vector<kdraw::XdataItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto bitsOf = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    if (a[i].code != b[i].code || a[i].text != b[i].text || a[i].binary != b[i].binary ||
        a[i].integer != b[i].integer || bitsOf(a[i].x) != bitsOf(b[i].x) || bitsOf(a[i].y) != bitsOf(b[i].y) ||
        bitsOf(a[i].z) != bitsOf(b[i].z) || bitsOf(a[i].real) != bitsOf(b[i].real))
      return false;
  }
  return true;
}

// Decoding what was encoded from decoded items gives the same items.
void checkXdata(const std::vector<std::uint8_t>& bytes, bool unicode) {
  XdataDecodeContext named;
  named.layerName = [](std::uint64_t handle) { return std::to_string(handle); };
  (void)decodeXdataItems(bytes, unicode, named);
  const std::vector<kdraw::XdataItem> items = decodeXdataItems(bytes, unicode, {});
  const std::vector<std::uint8_t> again = encodeXdataItems(items, unicode, {});
  require(sameItems(decodeXdataItems(again, unicode, {}), items));
}

bool isWellFormedUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = 0;
    std::uint32_t c = 0;
    if (b < 0x80) {
      n = 1, c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4, c = b & 0x07;
    } else {
      return false;
    }
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// UTF-16 to UTF-8 gives well-formed UTF-8 that converts back to the units up
// to the first zero, lone surrogates replaced.
void checkUtf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint16_t> units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));
  std::vector<std::uint16_t> expected;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    const std::uint16_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      expected.push_back(u);
      expected.push_back(units[++i]);
    } else {
      expected.push_back(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
  }
  const std::string text = utf16ToUtf8(units);
  require(isWellFormedUtf8(text));
  require(utf8ToUtf16(text) == expected);

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  require(isWellFormedUtf8(utf16ToUtf8(utf8ToUtf16(bytes))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool isR2013OrLater = (data[0] & 1) != 0;
  const bool unicode = (data[0] & 2) != 0;
  const std::uint8_t* rest = data + 2;
  const std::size_t length = size - 2;
  const std::size_t offset = length == 0 ? 0 : data[1] % length;

  const ObjectRecord record = decodeObjectRecord(rest, length, offset);
  if (record.crcOk) checkRecordRoundTrip(record);
  readFields(record, isR2013OrLater);
  runDecoders(record, false);
  runDecoders(record, true);
  checkXdata(std::vector<std::uint8_t>(rest, rest + length), unicode);
  checkUtf(rest, length);
  return 0;
}
