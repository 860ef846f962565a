/*
 * Reads a table-style object from its bit stream in this order: the common object and handle
 * parts, the style's own fields, the table's own cell style, and then a counted list of named
 * cell-style entries. Each cell style carries a content format and a counted list of cell borders.
 * Every list count is checked against the data bits left before any list is sized to it.
 * decodeTableStyle runs readTableStyle over a whole record through decodeWholeRecord.
 */
#include <algorithm>

#include "decode_fields.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/table_style_records.hpp"

namespace kdraw::dwg {
namespace {

using detail::bitDoubleOf;
using detail::signedLongOf;

// Caps every list count, so no list is sized past this many entries even when the stream would
// seem long enough.
constexpr std::int64_t kMaxStyleListCount = 1048576;
// The fewest data bits a listed element can take: a border is one BL, a
// cell-style entry four BL and a BS.
constexpr unsigned kLeastBorderBits = 2;
constexpr unsigned kLeastCellStyleEntryBits = 10;

// A list count clamped to 0 .. 1048576; a negative count or one that the
// data stream cannot hold also marks the reader malformed. Returns whether
// the list may be sized to the (clamped) count.
bool styleListCountFits(ObjectReader& reader, std::int64_t& count, unsigned leastBits) {
  const bool negative = count < 0;
  count = std::clamp<std::int64_t>(count, 0, kMaxStyleListCount);
  if (negative) reader.malformed = true;
  // The count is clamped before the stream check, so a negative count is checked as 0 while the
  // reader stays marked malformed.
  return detail::countFitsStream(reader, count, detail::dataBitsLeft(reader), leastBits);
}

void readCellBorder(ObjectReader& reader, CellBorderData& border) {
  BitReader& in = reader.dataCursor;
  border.edgeFlags = signedLongOf(in);
  // A zero edge flag means no further border fields are in the stream.
  if (border.edgeFlags == 0) return;
  border.propertyOverrides = signedLongOf(in);
  border.borderType = signedLongOf(in);
  reader.readCmColor(border.color);
  border.lineweight = signedLongOf(in);
  border.linetypeHandle = reader.readHandle();
  border.invisibility = signedLongOf(in);
  border.doubleLineSpacing = bitDoubleOf(in);
}

}  // namespace

void ObjectReader::readContentFormat(ContentFormatData& format) {
  BitReader& in = dataCursor;
  format.propertyOverrideFlags = signedLongOf(in);
  format.propertyFlags = signedLongOf(in);
  format.valueDataType = signedLongOf(in);
  format.valueUnitType = signedLongOf(in);
  readStringStreamText(format.valueFormat);
  format.rotation = bitDoubleOf(in);
  format.blockScale = bitDoubleOf(in);
  format.alignment = signedLongOf(in);
  readCmColor(format.textColor);
  format.textStyleHandle = readHandle();
  format.textHeight = bitDoubleOf(in);
}

void ObjectReader::readCellStyle(CellStyleData& style) {
  BitReader& in = dataCursor;
  style.type = signedLongOf(in);
  style.dataFlags = detail::signedShortOf(in);
  // With no data flags the cell style ends after its type and flags, and none of the fields below
  // are in the stream.
  if (style.dataFlags == 0) return;
  style.propertyOverrides = signedLongOf(in);
  style.mergeFlags = signedLongOf(in);
  readCmColor(style.backgroundColor);
  style.contentLayout = signedLongOf(in);
  readContentFormat(style.contentFormat);
  style.marginOverrides = detail::signedShortOf(in);
  // Bit 1 of the margin overrides means every margin is present, read in the array's order.
  if (style.marginOverrides & 1)
    for (double& margin : style.margins) margin = bitDoubleOf(in);
  std::int64_t count = signedLongOf(in);
  // When the count does not fit, the borders stay empty and reading of this cell style stops. The
  // caller still goes on to read the fields that follow it.
  if (!styleListCountFits(*this, count, kLeastBorderBits)) return;
  style.borders.resize(static_cast<std::size_t>(count));
  for (CellBorderData& border : style.borders) readCellBorder(*this, border);
}

void ObjectReader::readTableStyle(TableStyleData& style) {
  BitReader& in = dataCursor;
  readObjectCommon(style);
  readObjectHandles(style);
  style.flags = in.readRawChar();
  readStringStreamText(style.description);
  style.value1 = signedLongOf(in);
  style.value2 = signedLongOf(in);
  style.styleHandle = readHandle();
  CellStyleEntry& own = style.tableCellStyle;
  readCellStyle(own.cellStyle);
  own.id = signedLongOf(in);
  own.styleClass = signedLongOf(in);
  readStringStreamText(own.name);
  std::int64_t count = signedLongOf(in);
  // A failed count leaves cellStyles empty, while the fields read so far stay in style.
  if (!styleListCountFits(*this, count, kLeastCellStyleEntryBits)) return;
  style.cellStyles.resize(static_cast<std::size_t>(count));
  for (CellStyleEntry& entry : style.cellStyles) {
    // Each listed entry starts with an id that the table's own entry lacks.
    entry.leadingId = signedLongOf(in);
    readCellStyle(entry.cellStyle);
    entry.id = signedLongOf(in);
    entry.styleClass = signedLongOf(in);
    readStringStreamText(entry.name);
  }
}

bool decodeTableStyle(const ObjectRecord& record, bool isR2013OrLater, TableStyleData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readTableStyle(out); });
}

}  // namespace kdraw::dwg
