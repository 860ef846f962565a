/*
 * Tests for table-style decoding. Helpers write cell styles field by field into an ObjectWriter,
 * with values in its data stream and handles in its handle stream. Each test then reads the record
 * back through ObjectReader::readCellStyle or decodeTableStyle and checks the fields. Most tests
 * also check that the reader consumed exactly the bits written. The writes follow the order the
 * decoder reads in, so moving or dropping one write shifts every later field and breaks the
 * exact-consumption checks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "object_writing.hpp"
#include "torv/dwg/table_style_records.hpp"

namespace kdraw::dwg {
namespace {

using testing::finishedRecord;
using testing::unitsOf;
using testing::writeObjectLinks;
using testing::writeObjectStart;
using testing::writeRawChar;

// Writes a content format with fixed values except the text height. The style handle goes to the
// handle stream as 0x11, which the margin test checks as textStyleHandle; everything else goes to
// the data stream.
void writeContentFormat(ObjectWriter& w, double textHeight) {
  w.data.writeBitLong(1);          // propertyOverrideFlags
  w.data.writeBitLong(2);          // propertyFlags
  w.data.writeBitLong(4);          // valueDataType
  w.data.writeBitLong(0);          // valueUnitType
  writeText(w, unitsOf("%lu2"));   // valueFormat
  w.data.writeBitDouble(0.0);      // rotation
  w.data.writeBitDouble(1.0);      // blockScale
  w.data.writeBitLong(5);          // alignment
  writeCmColor(w, CmColor{1, 0, 0, {}, {}});  // textColor
  w.handles.writeHandle(5, 0x11);  // textStyleHandle
  w.data.writeBitDouble(textHeight);  // textHeight
}

// A full cell style: margins when `marginOverrides` has bit 0, then the
// borders by their edge flags.
void writeFullCellStyle(ObjectWriter& w, std::uint16_t marginOverrides, const std::vector<std::uint32_t>& edges) {
  w.data.writeBitLong(2);          // type
  w.data.writeBitShort(3);         // dataFlags
  w.data.writeBitLong(0);          // propertyOverrides
  w.data.writeBitLong(0x10000);    // mergeFlags
  writeCmColor(w, CmColor{7, 0, 0, {}, {}});  // backgroundColor
  w.data.writeBitLong(4);          // contentLayout
  writeContentFormat(w, 0.25);     // contentFormat
  w.data.writeBitShort(marginOverrides);  // marginOverrides
  // Only bit 0 switches the six margins on. They are written as 0.1 to 0.6, so margins[0] reads
  // 0.1 and margins[1] reads 0.2. A value of 2 (bit 1 only) writes no margins at all.
  if (marginOverrides & 1)
    for (int i = 1; i <= 6; ++i) w.data.writeBitDouble(i * 0.1);  // margins
  w.data.writeBitLong(static_cast<std::uint32_t>(edges.size()));  // border count
  for (std::uint32_t edge : edges) {
    w.data.writeBitLong(edge);     // edgeFlags
    // An edge flag of 0 ends that border's data. The decoder still adds an entry for it, and the
    // entry keeps its default values.
    if (edge == 0) continue;
    w.data.writeBitLong(1);        // propertyOverrides
    w.data.writeBitLong(2);        // borderType
    writeCmColor(w, CmColor{3, 0, 0, {}, {}});  // color
    w.data.writeBitLong(35);       // lineweight
    w.handles.writeHandle(5, 0x16);  // linetypeHandle
    w.data.writeBitLong(1);        // invisibility
    w.data.writeBitDouble(0.5);    // doubleLineSpacing
  }
}

// With dataFlags 0 the decoder must stop after type and dataFlags. Every other field keeps its
// default: contentLayout 1, blockScale 1.0 and no borders.
TEST(TableStyleDecoder, CellStyleWithoutDataIsTwoFieldsLong) {
  ObjectWriter w;
  w.data.writeBitLong(3);   // type
  w.data.writeBitShort(0);  // dataFlags: nothing follows
  ObjectReader reader(finishedRecord(w), false);
  CellStyleData style;
  reader.readCellStyle(style);
  // Fails if the decoder read any field past dataFlags.
  EXPECT_TRUE(reader.consumedExactly());
  EXPECT_EQ(style.type, 3);
  EXPECT_EQ(style.contentLayout, 1);
  EXPECT_EQ(style.contentFormat.blockScale, 1.0);
  EXPECT_TRUE(style.borders.empty());
}

TEST(TableStyleDecoder, MarginsAndBordersFollowTheirSwitches) {
  struct Case {
    std::uint16_t marginOverrides;
    double firstMargin;
  };
  // Case 1 writes the margins, so margins[0] = 1 × 0.1. Case 2 writes none, so margins[0] stays at
  // its default of 0.0.
  for (const Case c : {Case{1, 0.1}, Case{2, 0.0}}) {
    SCOPED_TRACE(c.marginOverrides);
    ObjectWriter w;
    // Edges {0, 4}: one border with no data, then one full border.
    writeFullCellStyle(w, c.marginOverrides, {0, 4});
    ObjectReader reader(finishedRecord(w), false);
    CellStyleData style;
    reader.readCellStyle(style);
    EXPECT_TRUE(reader.consumedExactly());
    EXPECT_EQ(style.margins[0], c.firstMargin);
    EXPECT_EQ(style.mergeFlags, 0x10000);
    EXPECT_EQ(style.contentFormat.valueFormat, unitsOf("%lu2"));
    EXPECT_EQ(style.contentFormat.textHeight, 0.25);
    EXPECT_EQ(style.contentFormat.textStyleHandle.value, 0x11u);
    ASSERT_EQ(style.borders.size(), 2u);
    EXPECT_EQ(style.borders[0].borderType, 1);  // edge flags 0: one BL only
    EXPECT_EQ(style.borders[1].edgeFlags, 4);
    EXPECT_EQ(style.borders[1].borderType, 2);
    EXPECT_EQ(style.borders[1].lineweight, 35);
    EXPECT_EQ(style.borders[1].linetypeHandle.value, 0x16u);
    EXPECT_EQ(style.borders[1].doubleLineSpacing, 0.5);
  }
}

TEST(TableStyleDecoder, BorderCountsThatCannotBeThereAreRefused) {
  for (std::uint32_t count : {0xFFFFFFFBu, 2000000u, 0x7FFFFFFFu}) {  // -5, above the clamp, far beyond the record
    SCOPED_TRACE(count);
    ObjectWriter w;
    w.data.writeBitLong(1);    // type
    w.data.writeBitShort(1);   // dataFlags
    w.data.writeBitLong(0);    // propertyOverrides
    w.data.writeBitLong(0);    // mergeFlags
    writeCmColor(w, CmColor{});  // backgroundColor
    w.data.writeBitLong(1);    // contentLayout
    writeContentFormat(w, 0);  // contentFormat
    w.data.writeBitShort(0);   // marginOverrides
    // No border data follows this count, so each count must be refused before any border is read.
    w.data.writeBitLong(count);  // border count
    ObjectReader reader(finishedRecord(w), false);
    CellStyleData style;
    reader.readCellStyle(style);
    // A refused count marks the reader as malformed and adds no borders.
    EXPECT_TRUE(reader.malformed);
    EXPECT_FALSE(reader.consumedExactly());
    EXPECT_TRUE(style.borders.empty());
  }
}

// Builds a whole table-style object. The same flag is set on the writer and, in the test, passed
// to decodeTableStyle, so writer and decoder always agree on the release.
ObjectRecord tableStyleRecord(bool isR2013OrLater) {
  ObjectWriter w;
  w.isR2013OrLater = isR2013OrLater;
  writeObjectStart(w, 0xA0);
  writeObjectLinks(w, 0xC);
  writeRawChar(w.data, 0);             // flags
  writeText(w, unitsOf("Standard"));   // description
  w.data.writeBitLong(0);              // value1
  w.data.writeBitLong(0);              // value2
  w.handles.writeHandle(5, 0);         // styleHandle
  // Margins are on (bit 0), so the test sees margins[1] = 0.2. Edges 1 and 2 are both nonzero and
  // get full border data. Because no leading id is written, leadingId must decode as 0.
  writeFullCellStyle(w, 1, {1, 2});    // the table's own cell style, no leading id
  w.data.writeBitLong(100);            // id
  w.data.writeBitLong(1);              // styleClass
  writeText(w, unitsOf("Table"));      // name
  w.data.writeBitLong(3);              // cell-style count
  const char* names[] = {"_TITLE", "_HEADER", "_DATA"};
  for (int i = 0; i < 3; ++i) {
    // The three row styles get leading ids 50, 51, 52 and ids 101, 102, 103, so _DATA at index 2
    // carries 52 and 103.
    w.data.writeBitLong(50 + i);       // leadingId
    // Edge flags 63 are nonzero, so this writes one full border, which the test reads back as
    // edgeFlags 63.
    writeFullCellStyle(w, 0, {63});    // cellStyle
    w.data.writeBitLong(101 + i);      // id
    w.data.writeBitLong(2);            // styleClass
    writeText(w, unitsOf(names[i]));   // name
  }
  return finishedRecord(w);
}

TEST(TableStyleDecoder, TableStyleWithThreeRowStyles) {
  for (bool r2013 : {false, true}) {
    SCOPED_TRACE(r2013);
    TableStyleData style;
    // ASSERT stops the case if decoding fails, so no field is read from a partial result.
    ASSERT_TRUE(decodeTableStyle(tableStyleRecord(r2013), r2013, style));
    EXPECT_EQ(style.description, unitsOf("Standard"));
    EXPECT_EQ(style.tableCellStyle.leadingId, 0);
    EXPECT_EQ(style.tableCellStyle.id, 100);
    EXPECT_EQ(style.tableCellStyle.name, unitsOf("Table"));
    EXPECT_EQ(style.tableCellStyle.cellStyle.margins[1], 0.2);
    ASSERT_EQ(style.cellStyles.size(), 3u);
    EXPECT_EQ(style.cellStyles[2].leadingId, 52);
    EXPECT_EQ(style.cellStyles[2].id, 103);
    EXPECT_EQ(style.cellStyles[2].name, unitsOf("_DATA"));
    EXPECT_EQ(style.cellStyles[0].cellStyle.borders.at(0).edgeFlags, 63);
  }
}

}  // namespace
}  // namespace kdraw::dwg
