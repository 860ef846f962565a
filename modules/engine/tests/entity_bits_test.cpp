/*
 * Tests of the bit-level encoding used for embedded entities. EntityBitWriter appends bits from
 * the most significant bit of each byte and reports how many bits are valid. written wraps that
 * output in an EmbeddedEntity, and EntityBitReader reads it back up to that bit count. The reader
 * keeps an ok flag that clears on any overrun or invalid code, and reads that fail give zero. The
 * tests check code lengths, byte layout and these failure rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "torv/engine/entity_bits.hpp"

namespace torv::engine {
namespace {

// Carries the writer's exact bit count, so the reader stops at the last written bit rather than at
// the byte padding.
EmbeddedEntity written(const EntityBitWriter& out, std::int32_t type = 0) {
  return {type, static_cast<std::int32_t>(out.bitCount()), out.bytes()};
}

TEST(EntityBits, BitDoublesTakeTwoBitsForOneAndPlusZeroAndSixtySixOtherwise) {
  const struct {
    double value;
    std::size_t bits;
  } cases[] = {{1.0, 2}, {0.0, 2}, {-0.0, 66}, {2.5, 66}, {-1.0, 66}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EntityBitWriter out;
    out.bitDouble(c.value);
    EXPECT_EQ(out.bitCount(), c.bits);
    const EmbeddedEntity entity = written(out);
    EntityBitReader in(entity);
    const double back = in.bitDouble();
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(back, c.value);
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
  }
}

TEST(EntityBits, ShortsAndLongsTakeTheShortestCodeAndReadBack) {
  const struct {
    std::uint16_t value;
    std::size_t bits;
  } shorts[] = {{0, 2}, {256, 2}, {1, 10}, {255, 10}, {257, 18}, {65535, 18}};
  for (const auto& c : shorts) {
    SCOPED_TRACE(c.value);
    EntityBitWriter out;
    out.bitShort(c.value);
    EXPECT_EQ(out.bitCount(), c.bits);
    const EmbeddedEntity entity = written(out);
    EntityBitReader in(entity);
    EXPECT_EQ(in.bitShort(), c.value);
    EXPECT_TRUE(in.ok());
  }
  const struct {
    std::int32_t value;
    std::size_t bits;
  } longs[] = {{0, 2}, {1, 10}, {255, 10}, {256, 34}, {-1, 34}, {std::numeric_limits<std::int32_t>::min(), 34}};
  for (const auto& c : longs) {
    SCOPED_TRACE(c.value);
    EntityBitWriter out;
    out.bitLong(c.value);
    EXPECT_EQ(out.bitCount(), c.bits);
    const EmbeddedEntity entity = written(out);
    EntityBitReader in(entity);
    EXPECT_EQ(in.bitLong(), c.value);
    EXPECT_TRUE(in.ok());
  }
}

TEST(EntityBits, BitsRunFromTheMostSignificantBitAndRawValuesAreLittleEndian) {
  EntityBitWriter out;
  out.bit(1);
  out.rawChar(0x81);
  out.bitShort(0x1234);
  // 1, then 1000 0001, then 00 and the low byte 0x34 before the high 0x12.
  // 1100 0000  1000 0110  1000 0010  010
  const std::vector<std::uint8_t> expected = {0xC0, 0x86, 0x82, 0x40};
  EXPECT_EQ(out.bytes(), expected);
  EXPECT_EQ(out.bitCount(), 27u);
}

TEST(EntityBits, ReadingPastTheBitLimitGivesZerosAndClearsTheFlag) {
  // The byte holds eight bits but only three count.
  const EmbeddedEntity entity{0, 3, {0xFF}};
  EntityBitReader in(entity);
  EXPECT_EQ(in.bit(), 1u);
  EXPECT_EQ(in.bit(), 1u);
  EXPECT_EQ(in.bit(), 1u);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(in.bit(), 0u);
  EXPECT_FALSE(in.ok());

  // A bit count beyond the bytes held is bounded by the bytes.
  const EmbeddedEntity fewerBytes{0, 64, {0xFF}};
  EntityBitReader beyond(fewerBytes);
  EXPECT_EQ(beyond.rawChar(), 0xFF);
  EXPECT_TRUE(beyond.ok());
  EXPECT_EQ(beyond.rawChar(), 0);
  EXPECT_FALSE(beyond.ok());

  // A negative bit count allows no bits at all, so the first read already fails.
  const EmbeddedEntity negativeBits{0, -8, {0xFF}};
  EntityBitReader negative(negativeBits);
  EXPECT_EQ(negative.bit(), 0u);
  EXPECT_FALSE(negative.ok());
}

TEST(EntityBits, TheInvalidCodesOfLongsAndDoublesClearTheFlag) {
  for (const bool isDouble : {false, true}) {
    SCOPED_TRACE(isDouble);
    // 0xC0 starts with the bit pair 11, and here that pair makes both the long read and the double
    // read give 0 and clear the flag.
    const EmbeddedEntity invalid{0, 8, {0xC0}};
    EntityBitReader in(invalid);
    if (isDouble)
      EXPECT_EQ(in.bitDouble(), 0.0);
    else
      EXPECT_EQ(in.bitLong(), 0);
    EXPECT_FALSE(in.ok());
  }
}

}  // namespace
}  // namespace torv::engine
