/*
 * Round-trips object fields through ObjectWriter and ObjectReader, or checks the exact bits a
 * writer emits. Covered are CmColor values whose names travel in the separate string stream,
 * string-stream text with its length cut, the one-bit forms of extrusion and thickness, and the
 * byte-sharing codes of a defaulted double. Points, fixed byte runs and EED lists with their
 * limits are covered too. readBack turns a writer into a full object record, checks its CRC and
 * returns a reader over it, so a round trip can end with consumedExactly to show every written bit
 * was read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/dwg/field_writers.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/xdata.hpp"

namespace kdraw::dwg {
namespace {

using testing::bitsOf;
using testing::bitString;
using testing::bytesOf;

// Finishes the writer as an R2010 record and reads it back through the codec.
ObjectReader readBack(const ObjectWriter& writer) {
  const std::vector<std::uint8_t> bytes = serializeObjectRecord(finishObjectRecord(writer, 500, 1, true));
  const ObjectRecord record = decodeObjectRecord(bytes.data(), bytes.size(), 0);
  EXPECT_TRUE(record.crcOk);
  return ObjectReader(record, writer.isR2013OrLater);
}

// Runs one write function on an empty BitWriter and returns its bits as a string of 0 and 1.
std::string bitsWritten(void (*write)(BitWriter&)) {
  BitWriter w;
  write(w);
  return bitString(w);
}

TEST(CmColor, RoundTripsWithNamesThroughTheStringStream) {
  // Flags 3 send the name and the book name to the string stream, which sets stringsUsed.
  CmColor color;
  color.index = -2;
  color.rgb = 0xC2336699;
  color.flags = 3;
  color.name = {'R', 'e', 'd'};
  color.bookName = {0x00E9};
  ObjectWriter writer;
  writeCmColor(writer, color);
  // The handle is read back after the colour so that every stream is consumed.
  writer.handles.writeHandle(5, 1);
  EXPECT_TRUE(writer.stringsUsed);

  ObjectReader reader = readBack(writer);
  CmColor back;
  // The stale name must be replaced, not appended to.
  back.name = {'x'};
  reader.readCmColor(back);
  EXPECT_EQ(back.index, -2);
  EXPECT_EQ(back.rgb, 0xC2336699u);
  EXPECT_EQ(back.flags, 3);
  EXPECT_EQ(back.name, color.name);
  EXPECT_EQ(back.bookName, color.bookName);
  reader.readHandle();
  EXPECT_TRUE(reader.consumedExactly());
}

TEST(CmColor, WithoutFlagsLeavesTheStringStreamAlone) {
  CmColor color;
  color.index = 7;
  color.name = {'i', 'g', 'n', 'o', 'r', 'e', 'd'};  // not written: flag 0 is clear
  ObjectWriter writer;
  writeCmColor(writer, color);
  // With flags 0 nothing goes to the string stream, so the data stream holds only index, rgb and
  // flags.
  EXPECT_FALSE(writer.stringsUsed);
  EXPECT_EQ(writer.strings.bitCount, 0u);
  EXPECT_EQ(bitString(writer.data), "01" "00000111"  // BS 7
                                    "10"             // BL 0
                                    "00000000");     // RC flags
  ObjectReader reader = readBack(writer);
  CmColor back;
  // Reading flags 0 clears the stale name and leaves the string cursor at 0.
  back.name = {'x'};
  reader.readCmColor(back);
  EXPECT_TRUE(back.name.empty());
  EXPECT_EQ(reader.stringCursor.position, 0u);
  EXPECT_TRUE(reader.consumedExactly());
}

TEST(CmColor, TrueColourTakesTheBitLongForms) {
  // The bit-long rgb takes code 10 for zero, 01 plus one byte up to 255, and 00 plus four bytes,
  // lowest first, beyond that. It comes after the bit-short index 0 (code 10) and before the flags
  // byte.
  const struct {
    std::uint32_t rgb;
    const char* bits;
  } cases[] = {
      {0, "10"},
      {255, "01" "11111111"},
      {256, "00" "00000000" "00000001" "00000000" "00000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgb);
    ObjectWriter writer;
    CmColor color;
    color.rgb = c.rgb;
    writeCmColor(writer, color);
    EXPECT_EQ(bitString(writer.data), std::string("10") + c.bits + "00000000");
  }
}

TEST(StringStreamText, KeepsZeroUnitsAndReadsNothingForACountBelowOne) {
  ObjectWriter writer;
  // The zero unit inside is kept as text. An empty text is written as count 0 and reads back as
  // nothing.
  writeText(writer, {'a', 0, 'b'});
  writeText(writer, {});
  EXPECT_TRUE(writer.stringsUsed);
  ObjectReader reader = readBack(writer);
  std::vector<std::uint16_t> units;
  reader.readStringStreamText(units);
  EXPECT_EQ(units, (std::vector<std::uint16_t>{'a', 0, 'b'}));
  reader.readStringStreamText(units);
  EXPECT_TRUE(units.empty());
  EXPECT_TRUE(reader.consumedExactly());

  ObjectRecord negative;  // a count of -1 (0xFFFF) in a string stream of 18 bits
  negative.data = bitsOf({"00", "11111111", "11111111", "00010010", "00000000", "1"});
  ObjectReader other(negative, false);
  // The count is consumed and the cursor ends at 18, but no units are read.
  other.readStringStreamText(units);
  EXPECT_TRUE(units.empty());
  EXPECT_EQ(other.stringCursor.position, 18u);
}

TEST(StringStreamText, TooLongTextIsCutWhereACountCanSayIt) {
  // The text is cut to 0x7FFE units, so the surrogate pair at 0x7FFE and 0x7FFF is left out whole
  // rather than split.
  std::vector<std::uint16_t> units(40000, 'x');
  units[0x7FFE] = 0xD83D;  // a pair across the cut
  units[0x7FFF] = 0xDE00;
  ObjectWriter writer;
  writeText(writer, units);
  writer.data.writeBitShort(1234);  // the field after the text must stay in place
  ObjectReader reader = readBack(writer);
  std::vector<std::uint16_t> back;
  reader.readStringStreamText(back);
  EXPECT_EQ(back, std::vector<std::uint16_t>(units.begin(), units.begin() + 0x7FFE));
  EXPECT_EQ(reader.dataCursor.readBitShort(), 1234);
  EXPECT_TRUE(reader.consumedExactly());
}

TEST(Extrusion, UnitZIsOneBit) {
  // Only the exact unit Z vector takes one bit, with either zero sign in x. (0,0,-1) takes the
  // flag bit, two two-bit bit-doubles for the zeros and one full 66-bit bit-double.
  EXPECT_EQ(bitsWritten([](BitWriter& w) { writeExtrusion(w, 0, 0, 1); }), "1");
  EXPECT_EQ(bitsWritten([](BitWriter& w) { writeExtrusion(w, -0.0, 0, 1); }), "1");
  EXPECT_EQ(bitsWritten([](BitWriter& w) { writeExtrusion(w, 0, 0, -1); }).size(), 1u + 2 + 2 + 66);
}

TEST(Thickness, OnlyPlusZeroIsOneBit) {
  // Unlike extrusion, -0.0 is not the default here. It takes flag bit 0 and a full bit-double, 67
  // bits, while 1.0 uses the two-bit code 01.
  EXPECT_EQ(bitsWritten([](BitWriter& w) { writeThickness(w, 0.0); }), "1");
  const std::string negativeZero = bitsWritten([](BitWriter& w) { writeThickness(w, -0.0); });
  EXPECT_EQ(negativeZero.substr(0, 3), "000");  // 0, then BD code 00 and the raw value
  EXPECT_EQ(negativeZero.size(), 67u);
  EXPECT_EQ(bitsWritten([](BitWriter& w) { writeThickness(w, 1.0); }), "001");
}

TEST(DefaultedDouble, CodesBySharedLeadingBytes) {
  // Equal values give 00. Values differing only in bytes 0 to 3 give 01 and those four bytes.
  // Values sharing the top two bytes give 10 with bytes 4 and 5, then bytes 0 to 3. Anything else
  // gives 11 and all 64 bits.
  const auto bitsOfDd = [](std::uint64_t value, std::uint64_t defaultValue) {
    BitWriter w;
    writeDefaultedDouble(w, std::bit_cast<double>(value), std::bit_cast<double>(defaultValue));
    return bitString(w);
  };
  EXPECT_EQ(bitsOfDd(0x3FF0000000000000, 0x3FF0000000000000), "00");
  EXPECT_EQ(bitsOfDd(0x3FF0000000000001, 0x3FF0000000000000),
            "01" "00000001" "00000000" "00000000" "00000000");  // bytes 0 to 3, lowest first
  // This value shares 0x3F and 0xF0 with the default, so bytes 4 and 5 are 0x34 and 0x12, followed
  // by 0xBC, 0x9A, 0x78 and 0x56.
  EXPECT_EQ(bitsOfDd(0x3FF0123456789ABC, 0x3FF0000000000000),
            "10" "00110100" "00010010"                         // bytes 4 and 5
            "10111100" "10011010" "01111000" "01010110");      // bytes 0 to 3
  // The top byte differs, so all eight bytes follow code 11, making 66 bits in all.
  const std::string full = bitsOfDd(0x4000000000000000, 0x3FF0000000000000);
  EXPECT_EQ(full.substr(0, 2), "11");
  EXPECT_EQ(full.size(), 66u);
}

TEST(Point3AndRawPair, RoundTrip) {
  ObjectWriter writer;
  // 1.0 and 0.0 take the short codes 01 and 10, while -7.25 needs the full form.
  writePoint3(writer.data, Point3{1.0, 0.0, -7.25});
  writeRawDoublePair(writer.data, 0.0, 3.5);
  EXPECT_EQ(bitString(writer.data).substr(0, 4), "0110");  // BD 1.0 and BD 0.0 take two bits each
  ObjectReader reader = readBack(writer);
  const Point3 point = reader.readPoint3();
  EXPECT_EQ(point.x, 1.0);
  EXPECT_EQ(point.y, 0.0);
  EXPECT_EQ(point.z, -7.25);
  const auto pair = reader.readRawDoublePair();
  EXPECT_EQ(pair[0], 0.0);
  EXPECT_EQ(pair[1], 3.5);
  EXPECT_TRUE(reader.consumedExactly());
}

// A bit-double code of 11 also reads as 0.0, although the writer above uses 10 for zero.
TEST(Point3, BitDoubleCode11ReadsZero) {
  ObjectRecord record;
  record.data = bitsOf({"11", "10", "01", "0"});  // 0.0, 0.0, 1.0, no strings
  ObjectReader reader(record, false);
  const Point3 point = reader.readPoint3();
  EXPECT_EQ(point.x, 0.0);
  EXPECT_EQ(point.y, 0.0);
  EXPECT_EQ(point.z, 1.0);
  EXPECT_TRUE(reader.consumedExactly());
}

TEST(FixedBytes, PadsWithZerosAndCutsToTheCount) {
  BitWriter w;
  // Short input is padded with zeros to the count and long input is cut, so exactly the given
  // number of bytes is written.
  writeFixedBytes(w, bytesOf({1, 2}), 4);
  writeFixedBytes(w, bytesOf({9, 9, 9}), 1);
  EXPECT_EQ(w.bytes, bytesOf({1, 2, 0, 0, 9}));
}

TEST(Eed, RoundTripsAndSkipsRecordsWithoutBytes) {
  // The empty record is skipped on write, and the 300-byte one shows that a size above 255
  // round-trips.
  std::vector<DwgEed> eed(3);
  eed[0].appHandle = 0x12;
  eed[0].bytes = bytesOf({70, 1, 0});
  eed[1].appHandle = 0x13;  // no bytes: not written
  eed[2].appCode = 4;
  eed[2].appHandle = 0x1F4;
  eed[2].bytes.assign(300, 0xAB);
  ObjectWriter writer;
  writeEed(writer.data, eed);
  // The trailing bit shows that reading stops at the list's end mark.
  writer.data.writeBit(true);  // a field after the list
  ObjectReader reader = readBack(writer);
  // The preset element is replaced. eed[0], whose appCode was never set, reads back with code 5.
  std::vector<DwgEed> back(1);
  reader.readEed(back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].appCode, 5);
  EXPECT_EQ(back[0].appHandle, 0x12u);
  EXPECT_EQ(back[0].bytes, eed[0].bytes);
  EXPECT_EQ(back[1].appCode, 4);
  EXPECT_EQ(back[1].appHandle, 0x1F4u);
  EXPECT_EQ(back[1].bytes, eed[2].bytes);
  EXPECT_EQ(reader.dataCursor.readBit(), 1);
  EXPECT_TRUE(reader.consumedExactly());
}

TEST(Eed, ApplicationWithOnlyUnencodedCodesWritesNoRecord) {
  XdataItem name;
  name.code = 1001;
  XdataItem other;
  other.code = 1006;
  std::vector<DwgEed> eed(1);
  // Codes 1001 and 1006 produce no bytes here, so the record is skipped like an empty one and only
  // the end mark 10 remains.
  eed[0].bytes = encodeXdataItems({name, other}, true, {});
  BitWriter w;
  writeEed(w, eed);
  EXPECT_EQ(bitString(w), "10");
}

TEST(Eed, EmptyListIsTheEndMarkAlone) {
  // The end mark is a bit-short size of 0, code 10.
  EXPECT_EQ(bitsWritten([](BitWriter& w) { writeEed(w, {}); }), "10");
  std::vector<DwgEed> tooLong(1);
  tooLong[0].bytes.assign(0x8000, 1);  // a size field cannot hold it
  BitWriter w;
  writeEed(w, tooLong);
  EXPECT_EQ(bitString(w), "10");
}

TEST(Eed, ReadingStopsAfter4096Records) {
  // Writes 4097 one-byte records, each byte being the low eight bits of its index.
  std::vector<DwgEed> eed(4097);
  for (std::size_t i = 0; i < eed.size(); ++i) eed[i].bytes = {static_cast<std::uint8_t>(i)};
  ObjectWriter writer;
  writeEed(writer.data, eed);
  ObjectReader reader = readBack(writer);
  std::vector<DwgEed> back;
  // Reading takes 4096 records and stops, so the last one read is index 4095, byte 0xFF.
  reader.readEed(back);
  ASSERT_EQ(back.size(), 4096u);
  EXPECT_EQ(back.back().bytes, bytesOf({4095 & 0xFF}));
  EXPECT_FALSE(reader.consumedExactly());  // the 4097th record is left
}

TEST(Eed, SizeBeyondTheDataMarksTheRecordMalformed) {
  ObjectRecord record;
  record.data = bitsOf({"00", "00000000", "00000001",  // BS 256 bytes claimed
                        "0101", "0001", "00010010",    // H 5.0x12
                        "01000001", "0"});              // one byte there, no strings
  ObjectReader reader(record, false);
  std::vector<DwgEed> eed;
  // A size of 256 with only one byte present adds nothing to eed and sets malformed.
  reader.readEed(eed);
  EXPECT_TRUE(eed.empty());
  EXPECT_TRUE(reader.malformed);
  EXPECT_FALSE(reader.consumedExactly());
}

}  // namespace
}  // namespace kdraw::dwg
