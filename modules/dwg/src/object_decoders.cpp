/*
 * Decodes the bodies of vport, sun, material, multileader-style, visual-style, section-settings
 * and block-header records from an ObjectReader, which keeps separate data, string and handle
 * cursors. Each read method takes fields in the fixed order the record stores them. It starts with
 * readObjectCommon on the data stream and calls readObjectHandles when the handle stream's turn
 * comes. Counts read from the data (reactors, owned entities, inserts) later decide how many
 * handles are taken. Text goes through the string cursor and references through the handle cursor,
 * so only the order of calls within each stream matters. The decode functions hand a filling
 * callback to detail::decodeWholeRecord and return its result.
 */
#include "torv/dwg/object_decoders.hpp"

#include "decode_fields.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

using detail::bitDoubleOf;
using detail::countFitsStream;
using detail::signedLongOf;
using detail::signedShortOf;

// Fills handles with count references from the handle stream, but only when countFitsStream
// accepts count against the handle bits left at 8 bits a reference. Otherwise handles keeps its
// previous contents and no bits are taken.
void readCountedHandles(ObjectReader& reader, std::vector<HandleRef>& handles, std::int64_t count) {
  if (!countFitsStream(reader, count, detail::handleBitsLeft(reader), 8)) return;
  handles.assign(static_cast<std::size_t>(count), HandleRef{});
  for (HandleRef& handle : handles) handle = reader.readHandle();
}

}  // namespace

// Reads the prefix every object shares, all from the data stream. The own handle lies in the data
// stream, hence readDataHandle; EED, the reactor count and the missing-xdictionary bit follow,
// plus the data-store bit from R2013 on. It must run before readObjectHandles, which relies on
// reactorCount and xdictionaryMissing.
void ObjectReader::readObjectCommon(ObjectCommon& common) {
  common.handle = readDataHandle();
  readEed(common.eed);
  common.reactorCount = signedLongOf(dataCursor);
  common.xdictionaryMissing = dataCursor.readBit() != 0;
  if (isR2013OrLater) common.hasDsData = dataCursor.readBit() != 0;
}

// Reads the shared references from the handle stream: the owner, then reactorCount reactors, then
// the xdictionary only when the data said it is present. For example, reactorCount 2 with
// xdictionaryMissing false takes four handles.
void ObjectReader::readObjectHandles(ObjectCommon& common) {
  common.owner = readHandle();
  readCountedHandles(*this, common.reactors, common.reactorCount);
  if (!common.xdictionaryMissing) common.xdictionary = readHandle();
}

// The name comes from the string stream and both flags from the data stream, so this interleaves
// two cursors without disturbing the order of either.
void ObjectReader::readTableEntryName(TableEntryName& entry) {
  readStringStreamText(entry.name);
  entry.referenced = dataCursor.readBit() != 0;
  entry.xrefDependent = dataCursor.readBit() != 0;
}

// Appends one TypedValue per kind and fills the element at nextIndex, which the caller shares
// across calls so several kind lists fill one vector in order. Kinds: 0 bit, 1 signed short, 2
// signed long, 3 bit double, 4 raw char, 5 two raw doubles into x and y, 6 three-component point,
// 7 string-stream text, 8 colour. Any other kind appends an empty value and consumes no bits.
void ObjectReader::readTypedValues(std::vector<TypedValue>& values, std::uint64_t& nextIndex,
                                   const std::vector<std::int32_t>& kinds) {
  for (const std::int32_t kind : kinds) {
    values.emplace_back();
    const std::uint64_t i = nextIndex++;
    if (i >= values.size()) continue;  // an index the caller let run ahead reads nothing
    TypedValue& value = values[static_cast<std::size_t>(i)];
    switch (kind) {
      case 0: value.integer = dataCursor.readBit(); break;
      case 1: value.integer = signedShortOf(dataCursor); break;
      case 2: value.integer = signedLongOf(dataCursor); break;
      case 3: value.real = bitDoubleOf(dataCursor); break;
      case 4: value.integer = dataCursor.readRawChar(); break;
      case 5: {
        const auto pair = readRawDoublePair();
        value.point.x = pair[0];
        value.point.y = pair[1];
        break;
      }
      case 6: value.point = readPoint3(); break;
      case 7: readStringStreamText(value.text); break;
      case 8: readCmColor(value.color); break;
      default: break;
    }
  }
}

void ObjectReader::readBlockHeader(BlockHeaderData& block) {
  // Caps the zero-terminated insert-count list, so a stream that never yields a zero byte stops
  // after 65536 reads.
  constexpr int kMaxInsertCountReads = 65536;
  readObjectCommon(block);
  readTableEntryName(block.entry);
  block.anonymous = dataCursor.readBit() != 0;
  block.hasAttributes = dataCursor.readBit() != 0;
  block.isXref = dataCursor.readBit() != 0;
  block.isOverlaidXref = dataCursor.readBit() != 0;
  block.xrefLoaded = dataCursor.readBit() != 0;
  // Read from the data now, but used only later to decide how many owned-entity handles follow the
  // block entity in the handle stream.
  block.ownedCount = signedLongOf(dataCursor);
  block.basePoint = readPoint3();
  readStringStreamText(block.xrefPath);
  // Each nonzero raw char is one insert count, and their sum is the number of insert handles read
  // at the end. For example, bytes 3, 2, 0 give insertCounts {3, 2} and insertTotal 5.
  std::int64_t insertTotal = 0;
  for (int read = 0; read < kMaxInsertCountReads; ++read) {
    const std::uint8_t count = dataCursor.readRawChar();
    if (count == 0) break;
    block.insertCounts.push_back(count);
    insertTotal += count;
  }
  readStringStreamText(block.description);
  // The preview is cleared first, so it stays empty and no bytes are read for it when
  // countFitsStream rejects previewSize against the data bits left.
  const std::int64_t previewSize = signedLongOf(dataCursor);
  block.preview.clear();
  if (countFitsStream(*this, previewSize, detail::dataBitsLeft(*this), 8))
    readBytes(block.preview, static_cast<std::size_t>(previewSize));
  block.insertUnits = static_cast<std::int16_t>(dataCursor.readBitShort());
  block.explodable = dataCursor.readBit() != 0;
  block.blockScaling = dataCursor.readRawChar();
  // From here every read except none comes from the handle stream, in its stored order: the common
  // references, xref block, block entity, owned entities, end-block entity, inserts and layout.
  readObjectHandles(block);
  block.xrefBlock = readHandle();
  block.blockEntity = readHandle();
  readCountedHandles(*this, block.ownedEntities, block.ownedCount);
  block.endBlockEntity = readHandle();
  readCountedHandles(*this, block.inserts, insertTotal);
  block.layout = readHandle();
}

void ObjectReader::readVport(VportData& vport) {
  // Kind lists for readTypedValues, read back to back into one values vector: 9 + 10 + 7 + 8 + 7 +
  // 2 = 43 values for each vport.
  static const std::vector<std::vector<std::int32_t>> kKindLists = {
      {3, 3, 5, 6, 6, 3, 3, 3, 3},        // view size, centre, target, direction, twist, lens, clipping
      {0, 0, 0, 0, 4, 0, 4, 3, 3, 8},     // view mode, render mode, lighting, brightness, contrast, ambient
      {5, 5, 0, 1, 0, 0, 0},              // corners, UCS follow, circle zoom, fast zoom, UCS icon
      {0, 5, 0, 0, 1, 3, 5, 5},           // grid and snap
      {0, 0, 6, 6, 6, 3, 1},              // UCS
      {1, 1},                             // grid flags, major grid lines
  };
  readObjectCommon(vport);
  readTableEntryName(vport.entry);
  // One index shared by all six lists, so each list carries on where the previous one stopped.
  std::uint64_t next = 0;
  for (const auto& kinds : kKindLists) readTypedValues(vport.values, next, kinds);
  readObjectHandles(vport);
  vport.xrefBlock = readHandle();
  vport.background = readHandle();
  vport.visualStyle = readHandle();
  vport.sun = readHandle();
  vport.namedUcs = readHandle();
  vport.baseUcs = readHandle();
}

// A sun has no table-entry name: the common prefix, then its data fields, then the shared handles.
void ObjectReader::readSun(SunData& sun) {
  readObjectCommon(sun);
  sun.version = signedLongOf(dataCursor);
  sun.on = dataCursor.readBit() != 0;
  readCmColor(sun.color);
  sun.intensity = bitDoubleOf(dataCursor);
  sun.hasShadow = dataCursor.readBit() != 0;
  sun.julianDay = signedLongOf(dataCursor);
  sun.milliseconds = signedLongOf(dataCursor);
  sun.daylightSaving = dataCursor.readBit() != 0;
  sun.shadowType = signedLongOf(dataCursor);
  sun.shadowMapSize = signedShortOf(dataCursor);
  sun.shadowSoftness = dataCursor.readRawChar();
  readObjectHandles(sun);
}

// The value is read only when method is 1; for any other method it keeps whatever it held before.
void ObjectReader::readMaterialColor(MaterialColorData& color) {
  color.method = dataCursor.readRawChar();
  color.factor = bitDoubleOf(dataCursor);
  if (color.method == 1) color.value = dataCursor.readBitLong();
}

// The matrix is filled element by element with bit doubles, so its declared size fixes how many
// are read. The file name comes from the string stream only when source is 1.
void ObjectReader::readMaterialMap(MaterialMapData& map) {
  map.blendFactor = bitDoubleOf(dataCursor);
  map.projection = dataCursor.readRawChar();
  map.tiling = dataCursor.readRawChar();
  map.autoTransform = dataCursor.readRawChar();
  for (double& element : map.matrix) element = bitDoubleOf(dataCursor);
  map.source = dataCursor.readRawChar();
  if (map.source == 1) readStringStreamText(map.fileName);
}

// The name and description come straight from the string stream, without the flag bits
// readTableEntryName would take. The colour and map reads alternate in a fixed order that must
// match the stored record.
void ObjectReader::readMaterial(MaterialData& material) {
  readObjectCommon(material);
  readStringStreamText(material.name);
  readStringStreamText(material.description);
  readMaterialColor(material.ambientColor);
  readMaterialColor(material.diffuseColor);
  readMaterialMap(material.diffuseMap);
  readMaterialColor(material.specularColor);
  readMaterialMap(material.specularMap);
  material.specularGloss = bitDoubleOf(dataCursor);
  readMaterialMap(material.reflectionMap);
  material.opacity = bitDoubleOf(dataCursor);
  readMaterialMap(material.opacityMap);
  readMaterialMap(material.bumpMap);
  material.refractionIndex = bitDoubleOf(dataCursor);
  readMaterialMap(material.refractionMap);
  material.translucence = bitDoubleOf(dataCursor);
  material.selfIllumination = bitDoubleOf(dataCursor);
  material.reflectivity = bitDoubleOf(dataCursor);
  material.illuminationModel = signedLongOf(dataCursor);
  material.channelFlags = signedLongOf(dataCursor);
  material.mode = signedShortOf(dataCursor);
  readObjectHandles(material);
}

// Here the shared handles come before the data fields. Because readHandle uses the handle cursor,
// the handles read between data fields below (linetype, arrow block, text style, block) simply
// follow the owner, reactors and xdictionary in the handle stream.
void ObjectReader::readMLeaderStyle(MLeaderStyleData& style) {
  BitReader& in = dataCursor;
  readObjectCommon(style);
  readObjectHandles(style);
  style.version = signedShortOf(in);
  style.contentType = signedShortOf(in);
  style.drawMLeaderOrder = signedShortOf(in);
  style.drawLeaderOrder = signedShortOf(in);
  style.maxLeaderPoints = signedLongOf(in);
  style.firstSegmentAngle = bitDoubleOf(in);
  style.secondSegmentAngle = bitDoubleOf(in);
  style.leaderLineType = signedShortOf(in);
  readCmColor(style.leaderColor);
  style.leaderLinetypeHandle = readHandle();
  style.leaderLineweight = signedLongOf(in);
  style.hasLanding = in.readBit() != 0;
  style.landingGap = bitDoubleOf(in);
  style.hasDogleg = in.readBit() != 0;
  style.landingDistance = bitDoubleOf(in);
  readStringStreamText(style.description);
  style.arrowBlockHandle = readHandle();
  style.arrowSize = bitDoubleOf(in);
  readStringStreamText(style.defaultText);
  style.textStyleHandle = readHandle();
  style.textLeftAttachment = signedShortOf(in);
  style.textRightAttachment = signedShortOf(in);
  style.textAngleType = signedShortOf(in);
  style.textAlignment = signedShortOf(in);
  readCmColor(style.textColor);
  style.textHeight = bitDoubleOf(in);
  style.textFrame = in.readBit() != 0;
  style.textAlignAlwaysLeft = in.readBit() != 0;
  style.alignSpace = bitDoubleOf(in);
  style.blockHandle = readHandle();
  readCmColor(style.blockColor);
  style.blockScale = readPoint3();
  style.blockScaleEnabled = in.readBit() != 0;
  style.blockRotation = bitDoubleOf(in);
  style.blockRotationEnabled = in.readBit() != 0;
  style.blockConnection = signedShortOf(in);
  style.scaleFactor = bitDoubleOf(in);
  // Annotative comes before the override flag here, the other way round
  // from the style's own members.
  style.annotative = in.readBit() != 0;
  style.overwritePropertyValue = in.readBit() != 0;
  style.breakGapSize = bitDoubleOf(in);
  style.textAttachmentDirection = signedShortOf(in);
  style.bottomTextAttachment = signedShortOf(in);
  style.topTextAttachment = signedShortOf(in);
  // Only R2013 and later records carry this final bit.
  if (isR2013OrLater) style.extendLeaderToText = in.readBit() != 0;
}

// The properties must already be sized, with each kind set, before the call. For each property
// this reads a value by kind (0 long, 1 bit double, 2 colour, 3 bit, 4 string-stream text) and
// then an op short; an unknown kind reads no value but still reads its op.
void ObjectReader::readVisualStyle(VisualStyleData& style) {
  readObjectCommon(style);
  readStringStreamText(style.name);
  style.type = signedShortOf(dataCursor);
  style.value177 = signedShortOf(dataCursor);
  style.internalUseOnly = dataCursor.readBit() != 0;
  for (VisualStylePropData& property : style.properties) {
    switch (property.kind) {
      case 0: property.integer = signedLongOf(dataCursor); break;
      case 1: property.real = bitDoubleOf(dataCursor); break;
      case 2: readCmColor(property.color); break;
      case 3: property.integer = dataCursor.readBit(); break;
      case 4: readStringStreamText(property.text); break;
      default: break;
    }
    property.op = signedShortOf(dataCursor);
  }
  readObjectHandles(style);
}

// Runs readVport through detail::decodeWholeRecord and returns its result; the other decode
// functions below follow the same pattern.
bool decodeVport(const ObjectRecord& record, bool isR2013OrLater, VportData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readVport(out); });
}

bool decodeSun(const ObjectRecord& record, bool isR2013OrLater, SunData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readSun(out); });
}

bool decodeMaterial(const ObjectRecord& record, bool isR2013OrLater, MaterialData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readMaterial(out); });
}

bool decodeMLeaderStyle(const ObjectRecord& record, bool isR2013OrLater, MLeaderStyleData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readMLeaderStyle(out); });
}

bool decodeVisualStyle(const ObjectRecord& record, bool isR2013OrLater, VisualStyleData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readVisualStyle(out); });
}

// typeSettingsCount is only stored; no per-type settings are read between it and the handles.
bool decodeSectionSettings(const ObjectRecord& record, bool isR2013OrLater, SectionSettingsData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) {
    reader.readObjectCommon(out);
    out.sectionType = signedLongOf(reader.dataCursor);
    out.typeSettingsCount = signedLongOf(reader.dataCursor);
    reader.readObjectHandles(out);
  });
}

}  // namespace kdraw::dwg
