/*
 * Decodes block, layer, text style, linetype and dimension-style table records, as well as
 * application IDs, from object data. decodeTableRecord reads the frame and maps its type to a
 * kind. It then takes either the string-stream path, where the name is the first text, or the
 * R2000 path, where the name sits in the data stream. Both paths end in readRecordBody, which
 * reads the common data, the entry flags and the kind's fields, then compares the cursor with the
 * expected end. References are read only when the two match. Readers that meet a count too large
 * for the bits left exhaust the cursor, so the record fails that check.
 */
#include "torv/dwg/table_record_decoders.hpp"

#include <utility>

#include "torv/dwg/dim_style_decoder.hpp"
#include "torv/dwg/text_fields.hpp"

namespace kdraw::dwg {
namespace {

constexpr std::uint32_t kAppIdType = 67;
constexpr std::uint32_t kLayerType = 51;
// At most this many insert-count bytes are read, even when no zero byte ends them.
constexpr unsigned kMaxInsertCountBytes = 8193;
constexpr std::uint32_t kMaxPreviewBytes = 0xFFFFF;
// The least a dash takes: BD, BS, two RD, BD, BD, BS.
constexpr std::uint64_t kLeastDashBits = 2 + 2 + 64 + 64 + 2 + 2 + 2;
// References after those every table record starts with: owner, reactors,
// extension dictionary, external-reference block, plot style.
constexpr std::size_t kLayerLinetypeAfterLinks = 3;

// Any type other than 49, 51, 53, 57 or 69 maps to none, and decodeTableRecord then returns the
// record undecoded.
std::int32_t tableKindOfType(std::uint32_t type) {
  switch (type) {
    case 49: return tablekind::block;
    case 51: return tablekind::layer;
    case 53: return tablekind::textStyle;
    case 57: return tablekind::linetype;
    case 69: return tablekind::dimStyle;
    default: return tablekind::none;
  }
}

// Gives zero when the cursor already sits at or beyond the end, so the subtraction never wraps.
std::uint64_t tableBitsLeft(const BitReader& data) { return data.position < data.size ? data.size - data.position : 0; }

// Sends the cursor to its end: what a read past the record's data does, so
// the end check refuses the record without the read being made.
void exhaustRecord(BitReader& data) { data.position = data.size; }

// A skip longer than what is left exhausts the record instead of moving past its end.
void passOverBits(BitReader& data, std::uint64_t bits) {
  if (bits > tableBitsLeft(data)) {
    exhaustRecord(data);
    return;
  }
  data.position += bits;
}

// Counts the reactors, treating a negative count as none, plus one extension dictionary unless it
// is missing. So 2 reactors with a dictionary give 3.
std::uint64_t tableRecordLinks(const CommonObjectData& common) {
  return static_cast<std::uint64_t>(common.reactorCount > 0 ? common.reactorCount : 0) +
         (common.xdictionaryMissing ? 0 : 1);
}

// The shape-file styles of the dashes: the last references, one per dash.
void readDashStyleHandles(const std::vector<HandleRef>& refs, DecodedTableRecord& record) {
  // With 8 references and 3 dashes, refs[5] to refs[7] are taken. Fewer references than dashes
  // yield no style handles at all.
  const std::size_t count = record.dashes.size();
  if (count == 0 || refs.size() < count) return;
  for (std::size_t i = refs.size() - count; i < refs.size(); ++i) record.shapeStyleHandles.push_back(refs[i].value);
}

// From R2007 a decoded dimension style names its style and blocks at fixed
// places before the three linetypes that end the list.
void readDimStyleRecordHandles(const std::vector<HandleRef>& refs, DecodedTableRecord& record) {
  const std::size_t n = refs.size();
  // With 12 references, the text style is refs[4], and the leader, arrow, first-arrow and
  // second-arrow blocks are refs[5] to refs[8].
  if (n < 10) return;
  record.textStyleHandle = refs[n - 8].value;
  record.leaderBlockHandle = refs[n - 7].value;
  record.arrowBlockHandle = refs[n - 6].value;
  record.arrowBlock1Handle = refs[n - 5].value;
  record.arrowBlock2Handle = refs[n - 4].value;
}

void readDimStyleFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record,
                        const ReleaseFlags& flags) {
  record.dimPost = readObjectText(texts);
  record.dimAPost = readObjectText(texts);
  readDimStyleValues(data, texts, record.values, flags.r2007Plus, flags.r2010Plus, flags.r2004Plus);
}

void readLinetypeFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record,
                        const ReleaseFlags& flags) {
  record.description = readObjectText(texts);
  record.patternLength = data.readBitDouble();
  data.readRawChar();  // alignment
  readLinetypeDashes(data, record, flags);
}

void readKindFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record, const ReleaseFlags& flags) {
  switch (record.kind) {
    case tablekind::block: readBlockHeaderFields(data, texts, record, flags); break;
    case tablekind::layer: readLayerFields(data, texts, record, flags); break;
    case tablekind::textStyle: readTextStyleFields(data, texts, record, flags); break;
    case tablekind::linetype: readLinetypeFields(data, texts, record, flags); break;
    case tablekind::dimStyle: readDimStyleFields(data, texts, record, flags); break;
    default: break;
  }
}

// From the common object data to the end check and the references; the
// name is read before (R2007) or here from the data stream (`nameInData`).
DecodedTableRecord readRecordBody(ObjectCursors& c, DecodedTableRecord record, bool nameInData) {
  const ReleaseFlags flags = releaseFlagsOf(c.source.version);
  // The common data is read first, and its handle is also what readHandleList receives below.
  record.handle = c.readCommon().handle;
  // Only the R2000 path reads the name here, because the string-stream path has already read it.
  if (nameInData) record.name = readText(c.data);
  skipTableEntryFlags(c.data, c.source.version);
  readKindFields(c.data, c.texts(), record, flags);
  const ObjectSource& s = c.source;
  record.dataEnd = c.data.position;
  record.expectedEnd = expectedDataEnd(s.bytes, s.size, s.offset, c.frame);
  // A text style that is a shape file counts as named even when its name is empty.
  const bool named = !record.name.empty() || (record.kind == tablekind::textStyle && record.isShapeFile);
  // If the cursor ends anywhere else, or the record has no name, the record returns without
  // references and with ok left as it was.
  if (record.dataEnd != record.expectedEnd || !named) return record;
  const std::vector<HandleRef> refs = readHandleList(s.bytes, s.size, s.offset, c.frame, record.handle);
  if (record.kind == tablekind::linetype) readDashStyleHandles(refs, record);
  // Dimension-style references are read only from R2007 on.
  if (record.kind == tablekind::dimStyle && flags.r2007Plus) readDimStyleRecordHandles(refs, record);
  record.ok = true;
  return record;
}

// The colour of an R2004-and-later layer: a true colour when the value says
// so, or when it holds more than a colour number without being one.
void readLayerColorValue(BitReader& data, const TextSource& texts, DecodedTableRecord& record) {
  data.readBitShort();  // the colour number, superseded by the value
  const std::uint32_t value = data.readBitLong();
  // Bits 1 and 2 each mark a colour text that is read and dropped, which keeps the later texts in
  // step.
  const std::uint8_t names = data.readRawChar();
  if (names & 1) (void)readObjectText(texts);
  if (names & 2) (void)readObjectText(texts);
  const std::uint32_t method = value >> 24;
  const std::uint32_t rgb = value & 0xFFFFFF;
  // For example, 0xC2FF8000 and 0x00FF8000 both give the true colour 0xFF8000, while 0xC3000005
  // and 0x00000005 both give index 5.
  if (method == 0xC2 || (method != 0xC3 && rgb > 255)) {
    record.isTrueColor = true;
    record.trueColor = rgb;
    return;
  }
  // Only the low byte is kept as the index, and 0 is stored as 7.
  const std::int32_t index = static_cast<std::int32_t>(value & 0xFF);
  record.colorIndex = index == 0 ? 7 : index;
}

}  // namespace

bool decodeAppId(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset, DwgVersion version,
                 std::uint64_t& handle, std::string& name) {
  ObjectCursors c;
  if (!openObject({buffer, size, offset, version, nullptr}, {kAppIdType, {}, true}, c)) return false;
  // With a string stream, the name comes from that stream and the handle from the data. Without
  // one, both come from the data, handle first.
  if (c.frame.hasStringStream) {
    name = readUnicodeText(c.strings);
    handle = readObjectHandleSkipEed(c.data, version);
  } else {
    handle = readObjectHandleSkipEed(c.data, version);
    name = readText(c.data);
  }
  // An empty name counts as failure even when the handle was read.
  return !name.empty();
}

DecodedTableRecord decodeTableRecord(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                     DwgVersion version) {
  DecodedTableRecord record;
  const ObjectFrame frame = readObjectFrame(buffer, size, offset, version);
  if (!frame.ok) return record;
  record.type = static_cast<std::int32_t>(frame.type);
  record.kind = tableKindOfType(frame.type);
  if (record.kind == tablekind::none) return record;
  // No string stream means the R2000 layout, with the name inside the data stream.
  if (!frame.hasStringStream) return decodeTableRecordR2000(buffer, size, offset, version, frame, std::move(record));
  ObjectCursors c;
  if (!openObject({buffer, size, offset, version, nullptr}, {frame.type, {}, true}, c)) return record;
  // The name is the string stream's first text; the others follow in the
  // order of the fields that own them.
  record.name = readUnicodeText(c.strings);
  // Only a text style may carry on with an empty name, and it is accepted later only if it is a
  // shape file.
  if (record.name.empty() && record.kind != tablekind::textStyle) return record;
  return readRecordBody(c, std::move(record), false);
}

DecodedTableRecord decodeTableRecordR2000(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                          DwgVersion version, const ObjectFrame& frame, DecodedTableRecord record) {
  ObjectCursors c;
  if (!openObject({buffer, size, offset, version, nullptr}, {frame.type, {}, false}, c)) return record;
  return readRecordBody(c, std::move(record), true);
}

LayerRefs readLayerHandles(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                           DwgVersion version) {
  LayerRefs refs;
  ObjectCursors c;
  if (!openObject({buffer, size, offset, version, nullptr}, {kLayerType, {}, false}, c)) return refs;
  CommonObjectData common = c.readCommon();
  const std::vector<HandleRef> list = readHandleList(buffer, size, offset, c.frame, common.handle);
  // Two reactors with a dictionary give h = 6. From R2007 the material is refs[6] and the linetype
  // refs[7]; before R2007 the linetype is refs[6]. An index past the list yields 0.
  const std::uint64_t h = tableRecordLinks(common) + kLayerLinetypeAfterLinks;
  const auto valueAt = [&list](std::uint64_t i) { return i < list.size() ? list[i].value : 0; };
  if (version >= DwgVersion::R2007) {
    refs.material = valueAt(h);
    refs.linetype = valueAt(h + 1);
  } else {
    refs.linetype = valueAt(h);
  }
  refs.eed = std::move(common.eed);
  return refs;
}

void readBlockHeaderFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record,
                           const ReleaseFlags& flags) {
  for (int i = 0; i < 5; ++i) data.readBit();  // anonymous, attributes, xref, overlaid, loaded
  // The owned-object count is present only from R2004 on.
  if (flags.r2004Plus) record.ownedCount = static_cast<std::int32_t>(data.readBitLong());
  record.basePoint = data.read3BitDouble();
  (void)readObjectText(texts);  // external-reference path
  // Insert counts, one byte per insert run, up to the zero that ends them.
  for (unsigned read = 0; read < kMaxInsertCountBytes; ++read) {
    // With fewer than 8 bits left the list cannot be finished, so the record is exhausted and
    // fails the end check.
    if (tableBitsLeft(data) < 8) {
      exhaustRecord(data);
      break;
    }
    if (data.readRawChar() == 0) break;
  }
  record.description = readObjectText(texts);
  const std::uint32_t previewBytes = data.readBitLong();
  // A preview size of 0, or one above 0xFFFFF, skips nothing. A skip that runs past the end
  // exhausts the record.
  if (previewBytes >= 1 && previewBytes <= kMaxPreviewBytes) passOverBits(data, std::uint64_t{previewBytes} * 8);
  if (flags.r2007Plus) {
    record.insertUnits = static_cast<std::int16_t>(data.readBitShort());
    data.readBit();      // explodable
    data.readRawChar();  // block scaling
  }
}

void readLayerFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record, const ReleaseFlags& flags) {
  // For example, bits 0x2A turn the layer off (bit 1), lock it (bit 3) and give lineweight index 1
  // from bits 5 to 9. Frozen and plottable both stay false.
  const std::uint16_t bits = data.readBitShort();
  record.frozen = (bits & 0x01) != 0;
  record.on = (bits & 0x02) == 0;
  record.locked = (bits & 0x08) != 0;
  record.plottable = (bits & 0x10) != 0;
  record.lineweight = lineweightFromIndex(static_cast<std::uint8_t>((bits >> 5) & 0x1F));
  if (flags.r2004Plus) {
    readLayerColorValue(data, texts, record);
    return;
  }
  const std::int32_t number = static_cast<std::int16_t>(data.readBitShort());
  // Before R2004 the sign is dropped and 0 stands for 7, so -3 gives 3.
  record.colorIndex = number == 0 ? 7 : (number < 0 ? -number : number);
}

void readTextStyleFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record,
                         const ReleaseFlags& /*flags*/) {
  record.isShapeFile = data.readBit() != 0;
  record.isVertical = data.readBit() != 0;
  record.fixedHeight = data.readBitDouble();
  record.widthFactor = data.readBitDouble();
  record.obliqueAngle = data.readBitDouble();
  record.generation = data.readRawChar();
  data.readBitDouble();  // last height used
  // The font and big-font names come from the text source, after every data-stream field of the
  // style.
  record.fontFile = readObjectText(texts);
  record.bigFontFile = readObjectText(texts);
}

void readLinetypeDashes(BitReader& data, DecodedTableRecord& record, const ReleaseFlags& flags) {
  const unsigned count = data.readRawChar();
  // Each dash takes at least kLeastDashBits (138) bits, so 10 dashes need 1380. A count that
  // cannot fit exhausts the record before any dash is read.
  if (std::uint64_t{count} * kLeastDashBits > tableBitsLeft(data)) {
    exhaustRecord(data);
    return;
  }
  bool holdsText = false;
  for (unsigned i = 0; i < count; ++i) {
    record.dashLengths.push_back(data.readBitDouble());
    LinetypeDash dash;
    dash.shapeCode = data.readBitShort();
    dash.xOffset = data.readRawDouble();
    dash.yOffset = data.readRawDouble();
    dash.scale = data.readBitDouble();
    dash.rotation = data.readBitDouble();
    dash.shapeFlags = data.readBitShort();
    // Any dash with flag value 2 set marks the record as holding text. From R2007 on, that decides
    // whether the strings area is present.
    holdsText = holdsText || (dash.shapeFlags & 2) != 0;
    record.dashes.push_back(dash);
  }
  // Before R2007 the area is always there; from R2007 only for texts, in UTF-16.
  const std::size_t areaBytes = flags.r2007Plus ? (holdsText ? 512 : 0) : 256;
  // An area larger than the bits left exhausts the record, and stringsArea is not read.
  if (std::uint64_t{areaBytes} * 8 > tableBitsLeft(data)) {
    exhaustRecord(data);
    return;
  }
  record.stringsArea.resize(areaBytes);
  for (std::uint8_t& byte : record.stringsArea) byte = data.readRawChar();
}

}  // namespace kdraw::dwg
