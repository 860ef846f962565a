/*
 * Tests the bit-level reader and writer for DWG data: the short, long and double encodings with a
 * two-bit prefix, raw little-endian values, modular chars, handles, and reads past the end. Writer
 * tests check exact bit strings and then read the value back with BitReader, so each encoding is
 * tested in both directions. bitsOf builds a writer from bit strings, most significant bit first,
 * and readerOver wraps that writer's bytes and bit count.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <cstdint>

#include "fixtures.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/bit_writer.hpp"

namespace kdraw::dwg {
namespace {

using testing::bitsOf;
using testing::bitString;

// The reader borrows the writer's buffer, so the writer must outlive it.
BitReader readerOver(const BitWriter& bits) { return BitReader(bits.bytes.data(), bits.bitCount); }

// The two-bit prefix picks the form: 00 is two bytes, low byte first; 01 is one unsigned byte; 10
// is zero; 11 is the constant 256. The reader ends exactly at size.
TEST(BitReader, BitShortCodes) {
  const BitWriter bits = bitsOf({
      "00", "00110100", "00010010",  // BS 00: two bytes, low first: 0x1234
      "01", "11111111",              // BS 01: one byte
      "10",                          // BS 10: 0
      "11",                          // BS 11: 256
  });
  BitReader r = readerOver(bits);
  EXPECT_EQ(r.readBitShort(), 0x1234);
  EXPECT_EQ(r.readBitShort(), 255);
  EXPECT_EQ(r.readBitShort(), 0);
  EXPECT_EQ(r.readBitShort(), 256);
  EXPECT_EQ(r.position, r.size);
}

// The long forms mirror the short ones except 11, which reads as 0; a one-byte 0x80 gives 128, not
// a negative value.
TEST(BitReader, BitLongAndRawDoubleAreLittleEndian) {
  BitWriter bits = bitsOf({
      "00", "01111000", "01010110", "00110100", "00010010",  // BL 00: 0x12345678
      "01", "10000000",                                      // BL 01: 128, no sign extension
      "11",                                                  // BL 11: 0, unlike BS
  });
  bits.writeRawDouble(-2.5);
  BitReader r = readerOver(bits);
  EXPECT_EQ(r.readBitLong(), 0x12345678u);
  EXPECT_EQ(r.readBitLong(), 128u);
  EXPECT_EQ(r.readBitLong(), 0u);
  EXPECT_EQ(r.readRawDouble(), -2.5);
}

// Reading past the end yields zero bits and the position stays at size; "101" read as a byte is
// 10100000, which is 0xA0.
TEST(BitReader, ReadsPastTheEndGiveZerosAndStopAtTheEnd) {
  const BitWriter bits = bitsOf({"101"});
  BitReader r = readerOver(bits);
  EXPECT_EQ(r.readRawChar(), 0xA0);  // the three bits on top, zeros after
  EXPECT_EQ(r.position, 3u);
  EXPECT_EQ(r.readBit(), 0);
  EXPECT_EQ(r.position, 3u);
  EXPECT_EQ(r.readBitLong(), 0u);

  const BitWriter five = bitsOf({"11011"});
  BitReader cut = readerOver(five);
  // Each byte of a multi-byte value is read by the same rule: the five bits
  // land on top of the lowest byte and the other bytes are zero.
  const double value = cut.readRawDouble();
  // 11011 followed by three zero bits is 0xD8, the lowest byte, and all higher bytes are zero.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0xD8u);
  EXPECT_EQ(cut.position, 5u);

  BitReader cutLong = readerOver(five);
  EXPECT_EQ(cutLong.readRawLong(), 0xD8u);
  EXPECT_EQ(cutLong.position, 5u);
}

// A code cut down to its single bit 1 is read as 10, so it gives 0.0 and leaves the position at
// size.
TEST(BitReader, BitDoubleCodes) {
  BitWriter bits = bitsOf({"00"});
  bits.writeRawDouble(-2.5);
  bits.appendBits(bitsOf({
      "01",  // 1.0, nothing further read
      "10",  // 0.0
      "11",  // 0.0, unlike BS
      "1",   // a code cut short by the end: 10
  }));
  BitReader r = readerOver(bits);
  EXPECT_EQ(r.readBitDouble(), -2.5);
  EXPECT_EQ(r.readBitDouble(), 1.0);
  EXPECT_EQ(r.readBitDouble(), 0.0);
  EXPECT_EQ(r.readBitDouble(), 0.0);
  EXPECT_EQ(r.readBitDouble(), 0.0);
  EXPECT_EQ(r.position, r.size);
}

TEST(BitReader, RawLongIsUnsignedLittleEndian) {
  const BitWriter bits = bitsOf({"11111110", "11111111", "11111111", "11111111"});
  BitReader r = readerOver(bits);
  EXPECT_EQ(r.readRawLong(), 0xFFFFFFFEu);
}

// Each byte gives its low seven bits, lowest group first, and bit 7 set means another group
// follows: 0x80 0x01 is 0 + 1 x 128 = 128.
TEST(BitReader, ModularCharTakesSevenBitsPerGroupLowestFirst) {
  const BitWriter bits = bitsOf({
      "10000000", "00000001",  // 0x80 0x01: 128
      "01111111",              // 127
      "11111111", "11111111", "11111111", "11111111", "10001111",  // five groups, the last has bit 7 set
      "00000101",              // not part of the previous value: five groups at most
  });
  BitReader r = readerOver(bits);
  EXPECT_EQ(r.readModularChar(), 128u);
  EXPECT_EQ(r.readModularChar(), 127u);
  // Four 0xFF bytes give 28 one bits; the fifth adds 0001111 at bit 28, and after cutting to 32
  // bits this fills the top four bits. Reading stops after five groups even though bit 7 is set.
  EXPECT_EQ(r.readModularChar(), 0xFFFFFFFFu);  // 35 bits cut to 32
  EXPECT_EQ(r.readModularChar(), 5u);
}

// A handle is a four-bit code, then a four-bit byte count, then that many bytes, most significant
// first.
TEST(BitReader, HandleIsCodeCountAndBigEndianBytes) {
  const BitWriter bits = bitsOf({
      "0100", "0010", "00000001", "11110100",  // code 4, two bytes: 0x1F4
      "0101", "0000",                          // code 5, no bytes: value 0
  });
  BitReader r = readerOver(bits);
  const HandleRef first = r.readHandle();
  EXPECT_EQ(first.code, 4);
  EXPECT_EQ(first.value, 0x1F4u);
  const HandleRef second = r.readHandle();
  EXPECT_EQ(second.code, 5);
  EXPECT_EQ(second.value, 0u);
}

TEST(BitWriter, FirstBitSetsTheTopOfANewByte) {
  BitWriter w;
  w.writeBit(true);
  EXPECT_EQ(w.bytes, testing::bytesOf({0x80}));
  EXPECT_EQ(w.bitCount, 1u);
}

// The writer picks the shortest form: 0 as "10", 1 to 255 as one byte, 256 as "11", and anything
// else as two little-endian bytes; -1 goes through as 0xFFFF.
TEST(BitWriter, BitShortAndBitLongForms) {
  const struct {
    int value;
    const char* bits;
  } shorts[] = {
      {0, "10"},  {1, "0100000001"}, {255, "0111111111"}, {256, "11"},
      {257, "00" "00000001" "00000001"}, {-1, "00" "11111111" "11111111"},
  };
  for (const auto& c : shorts) {
    SCOPED_TRACE(c.value);
    BitWriter w;
    w.writeBitShort(static_cast<std::uint16_t>(c.value));
    EXPECT_EQ(bitString(w), c.bits);
    BitReader r = readerOver(w);
    EXPECT_EQ(r.readBitShort(), static_cast<std::uint16_t>(c.value));
  }
  // Longs have no 256 shortcut, so 256 takes the full four bytes.
  const struct {
    std::uint32_t value;
    const char* bits;
  } longs[] = {
      {0, "10"},
      {255, "01" "11111111"},
      {256, "00" "00000000" "00000001" "00000000" "00000000"},
      {0xFFFFFFFF, "00" "11111111" "11111111" "11111111" "11111111"},
  };
  for (const auto& c : longs) {
    SCOPED_TRACE(c.value);
    BitWriter w;
    w.writeBitLong(c.value);
    EXPECT_EQ(bitString(w), c.bits);
    BitReader r = readerOver(w);
    EXPECT_EQ(r.readBitLong(), c.value);
  }
}

// Only +0.0 and 1.0 get the two-bit form; -0.0, 0.5 and NaN take 2 + 64 = 66 bits, so -0.0 is told
// apart from +0.0 by its bits, not by ==.
TEST(BitWriter, BitDoubleShortFormsOnlyForPlusZeroAndOne) {
  const struct {
    double value;
    std::uint64_t bits;
  } cases[] = {{0.0, 2}, {-0.0, 66}, {1.0, 2}, {0.5, 66}, {NAN, 66}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    BitWriter w;
    w.writeBitDouble(c.value);
    EXPECT_EQ(w.bitCount, c.bits);
  }
}

// The writer stores only the significant value bytes: 0 needs none (0x40 is code 4, count 0) and
// 0x1F4 needs two; a code above 15 keeps only its low four bits, and a full 64-bit value takes
// eight bytes.
TEST(BitWriter, HandleBytesAreTheSignificantOnes) {
  BitWriter zero;
  zero.writeHandle(4, 0);
  EXPECT_EQ(zero.bytes, testing::bytesOf({0x40}));
  BitWriter two;
  two.writeHandle(4, 0x1F4);
  EXPECT_EQ(two.bytes, testing::bytesOf({0x42, 0x01, 0xF4}));
  BitWriter full;
  full.writeHandle(0x1C, 0x8000000000000001u);  // only the code's low 4 bits
  BitReader r = readerOver(full);
  const HandleRef back = r.readHandle();
  EXPECT_EQ(back.code, 0xC);
  EXPECT_EQ(back.value, 0x8000000000000001u);
  EXPECT_EQ(full.bitCount, 8u + 64u);
}

// Covers every starting bit offset in the destination (lead 0 to 7) and in the source (first 0 to
// 8), checking the bits and that no spare trailing byte is left.
TEST(BitWriter, AppendBitRangeAtEveryAlignment) {
  const BitWriter source = testing::patternBits(70);
  const std::string sourceBits = bitString(source);
  for (unsigned lead = 0; lead < 8; ++lead) {
    for (unsigned first = 0; first < 9; ++first) {
      for (std::uint64_t count : {0u, 1u, 7u, 8u, 9u, 61u}) {
        SCOPED_TRACE("lead " + std::to_string(lead) + " first " + std::to_string(first) + " count " +
                     std::to_string(count));
        BitWriter w = bitsOf({std::string(lead, '1')});
        w.appendBitRange(source.bytes.data(), first, count);
        EXPECT_EQ(bitString(w), std::string(lead, '1') + sourceBits.substr(first, count));
        EXPECT_EQ(w.bytes.size(), (w.bitCount + 7) / 8);
      }
    }
  }
}

// Appending a writer to itself must copy its bits as they were before the append began.
TEST(BitWriter, AppendingItselfDoublesTheBits) {
  BitWriter w = bitsOf({"101"});
  w.appendBits(w);
  EXPECT_EQ(bitString(w), "101101");
}

}  // namespace
}  // namespace kdraw::dwg
