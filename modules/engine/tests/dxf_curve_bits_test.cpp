/*
 * Checks the sequential bit reader CurveBitReader and readCurveData, which turns a packed curve
 * record of type 17, 18, 19 or 77 into a profile. The profile holds world points, one bulge per
 * point where arcs occur, a closed flag and a unit normal. Each test builds its record with the
 * DxfBitRecord helper, whose chained calls append two-bit codes, raw bytes, doubles and vectors in
 * the order the reader consumes them, then hands over the bytes with a declared bit count. A
 * refused record comes back as an empty optional, and a read past the limit yields zero bits and
 * clears ok().
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dxf_bit_record.hpp"
#include "torv/engine/dxf_curve_bits.hpp"

namespace torv::io::dxf {
namespace {

using DxfSixBits = testing::DxfBitRecord;

// Trigonometry and axis mapping leave rounding in circle and arc points, so each coordinate is
// compared within 1e-12 rather than exactly.
void expectNear(math::Vector3 actual, math::Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// The reader keeps no per-field marker, so the reads below must follow the writes above one for
// one. Every field starts with a two-bit code that chooses between a full raw value, a short form
// and a fixed value with no payload.
TEST(DxfCurveBits, PrimitiveReadsFollowTheirTwoBitCodes) {
  DxfSixBits record;
  record.bits(0b00, 2).rawDouble(2.5);    // bit-double, raw
  record.bits(0b01, 2);                   // bit-double 1.0
  record.bits(0b11, 2);                   // bit-double 0.0
  // Reading 0xFFFFFFFE back as -2 shows that the four raw bytes of a bit-long form a signed 32-bit
  // value.
  record.bits(0b00, 2).raw(0xFFFFFFFE, 4);  // bit-long raw: -2
  record.bits(0b01, 2).raw(200, 1);       // bit-long one byte
  record.bits(0b11, 2);                   // bit-long 0
  record.bits(0b00, 2).raw(0x1234, 2);    // bit-short raw, low byte first
  record.bits(0b11, 2);                   // bit-short 256
  CurveBitReader reader(record.bytes(), record.bitCount());
  EXPECT_EQ(reader.readBitDouble(), 2.5);
  EXPECT_EQ(reader.readBitDouble(), 1.0);
  EXPECT_EQ(reader.readBitDouble(), 0.0);
  EXPECT_EQ(reader.readBitLong(), -2);
  EXPECT_EQ(reader.readBitLong(), 200);
  EXPECT_EQ(reader.readBitLong(), 0);
  EXPECT_EQ(reader.readBitShort(), 0x1234);
  EXPECT_EQ(reader.readBitShort(), 256);
  // ok() stays true while every read fits inside the declared bit count.
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(reader.readBitDouble(), 0.0);  // past the end: zero bits
  // The failed read leaves ok() false from then on.
  EXPECT_FALSE(reader.ok());
}

TEST(DxfCurveBits, DeclaredBitCountBelowTheBytesIsTheLimit) {
  const std::vector<std::uint8_t> bytes{0xFF};
  // The vector holds eight bits but the reader is told three, so the declared count is the limit.
  // Reading a byte gets 1,1,1 and then five zero bits, which is 0xE0, and marks the reader failed.
  CurveBitReader reader(bytes, 3);
  EXPECT_EQ(reader.readRawBytes(1), 0xE0u);  // three bits, then zeros
  EXPECT_FALSE(reader.ok());
}

TEST(DxfCurveBits, LineKeepsWorldPointsAndUnitNormal) {
  DxfSixBits record;
  // The normal is written with length 2, and the profile returns it scaled to length 1.
  record.vector(1, 2, 3).vector(4, 5, 6).vector(0, 0, 2);  // start, end, normal
  const auto profile = readCurveData(19, record.bytes(), record.bitCount());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->points, (std::vector<math::Vector3>{{1, 2, 3}, {4, 5, 6}}));
  // A straight line carries no bulge list at all, unlike the arc, whose bulges are padded to one
  // per point.
  EXPECT_TRUE(profile->bulges.empty());
  EXPECT_FALSE(profile->closed);
  EXPECT_EQ(profile->normal, (math::Vector3{0, 0, 1}));
}

TEST(DxfCurveBits, CircleBecomesTwoHalfCircles) {
  DxfSixBits record;
  // With centre (1,1,0), radius 2 and normal +z, the profile holds the points at angle 0 and angle
  // pi: (3,1,0) and (-1,1,0).
  record.vector(1, 1, 0).bitDouble(2).vector(0, 0, 1);  // centre, radius, normal
  const auto profile = readCurveData(18, record.bytes(), record.bitCount());
  ASSERT_TRUE(profile);
  ASSERT_EQ(profile->points.size(), 2u);
  expectNear(profile->points[0], {3, 1, 0});
  expectNear(profile->points[1], {-1, 1, 0});
  // A bulge of 1 is tan(pi/4), a half-circle, and closed joins the second point back to the first
  // for the other half.
  EXPECT_EQ(profile->bulges, (std::vector<double>{1, 1}));
  EXPECT_TRUE(profile->closed);
}

TEST(DxfCurveBits, CircleUnderADownwardNormalMapsThroughItsOwnAxes) {
  DxfSixBits record;
  record.vector(1, 1, 5).bitDouble(2).vector(0, 0, -1);  // centre, radius, normal
  const auto profile = readCurveData(18, record.bytes(), record.bitCount());
  ASSERT_TRUE(profile);
  // The OCS x axis is world -x, so the point at +r along it lies at world
  // x = 1 - 2; the elevation along the downward normal is -5.
  expectNear(profile->points[0], {-1, 1, 5});
  // The second point lies at -r along the same axis, world x = 1 + 2.
  expectNear(profile->points[1], {3, 1, 5});
  // The normal is kept pointing down rather than turned to +z.
  EXPECT_EQ(profile->normal, (math::Vector3{0, 0, -1}));
}

// A zero radius, a zero normal, an empty byte vector, an unknown type and a record one bit short
// each produce an empty optional.
TEST(DxfCurveBits, DegenerateRecordsGiveNothing) {
  DxfSixBits zeroRadius;
  zeroRadius.vector(0, 0, 0).bitDouble(0).vector(0, 0, 1);
  EXPECT_FALSE(readCurveData(18, zeroRadius.bytes(), zeroRadius.bitCount()));
  DxfSixBits zeroNormal;
  zeroNormal.vector(0, 0, 0).vector(1, 0, 0).vector(0, 0, 0);
  EXPECT_FALSE(readCurveData(19, zeroNormal.bytes(), zeroNormal.bitCount()));
  // With no bytes, a declared count of 1000 bits still fails every type, so the byte length also
  // caps what the reader may consume.
  for (const std::int32_t type : {17, 18, 19, 77, 20}) EXPECT_FALSE(readCurveData(type, {}, 1000)) << type;
  DxfSixBits line;
  line.vector(0, 0, 0).vector(1, 0, 0).vector(0, 0, 1);
  // Type 20 is refused even with a complete line record, so the type alone picks the layout and
  // decides which kinds are accepted.
  EXPECT_FALSE(readCurveData(20, line.bytes(), line.bitCount()));
  EXPECT_FALSE(readCurveData(19, line.bytes(), line.bitCount() - 1));  // one bit short
}

TEST(DxfCurveBits, ArcIncludedAngleLiesInOneTurn) {
  struct Case {
    double start;
    double end;
    double included;
  };
  const double pi = std::numbers::pi;
  // The included angle is end minus start, brought into one counterclockwise turn. Equal angles
  // give a full 2*pi, and start pi with end pi/2 gives 2*pi - pi/2 = 3*pi/2.
  for (const Case c : {Case{0, 0, 2 * pi}, Case{pi, pi / 2, 3 * pi / 2}, Case{0, pi / 2, pi / 2}}) {
    DxfSixBits record;
    record.vector(0, 0, 0).bitDouble(1).vector(0, 0, 1);  // centre, radius, normal
    record.bitDouble(c.start).bitDouble(c.end);            // start and end angles
    const auto profile = readCurveData(17, record.bytes(), record.bitCount());
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->closed);
    ASSERT_EQ(profile->bulges.size(), 2u);  // padded to one per point
    // The bulge is tan of a quarter of the included angle, so the quarter-turn case gives
    // tan(pi/8).
    EXPECT_DOUBLE_EQ(profile->bulges[0], std::tan(c.included / 4)) << c.start << " " << c.end;
    // The end point of an open arc starts no segment, so its padded bulge is 0.
    EXPECT_EQ(profile->bulges[1], 0.0);
    expectNear(profile->points[1], {std::cos(c.end), std::sin(c.end), 0});
  }
}

TEST(DxfCurveBits, PolylineReadsItsOptionalFieldsByFlag) {
  DxfSixBits record;
  // The optional fields follow in a fixed order: constant width, elevation, the point and bulge
  // counts, the points as raw-double pairs, then the bulges as bit-doubles. Changing one flag
  // shifts every later field.
  record.bits(0b00, 2).raw(4 | 8 | 16 | 512, 2);  // flags: width, elevation, bulges, closed
  record.bitDouble(0.5);                          // constant width
  record.bitDouble(2);                            // elevation
  record.bits(0b01, 2).raw(3, 1);                 // point count 3
  record.bits(0b01, 2).raw(1, 1);                 // bulge count 1
  record.rawDouble(0).rawDouble(0);               // points, raw doubles
  record.rawDouble(4).rawDouble(0);
  record.rawDouble(4).rawDouble(3);
  record.bitDouble(0.25);  // bulge
  const auto profile = readCurveData(77, record.bytes(), record.bitCount());
  ASSERT_TRUE(profile);
  // The elevation becomes the z of every point.
  EXPECT_EQ(profile->points, (std::vector<math::Vector3>{{0, 0, 2}, {4, 0, 2}, {4, 3, 2}}));
  // Only the first segment's bulge is written, and the list is padded with zeros to one per point.
  EXPECT_EQ(profile->bulges, (std::vector<double>{0.25, 0, 0}));
  EXPECT_TRUE(profile->closed);
  EXPECT_EQ(profile->constantWidth, 0.5);
}

TEST(DxfCurveBits, PolylineFlagsCodedShortHaveNoOptionalFields) {
  // Codes 10 and 11 stand for fixed flag values with no payload, so no width, elevation or bulge
  // count is read and the point count follows at once.
  for (const std::uint32_t flagCode : {0b10u, 0b11u}) {  // flags 0 or 256
    DxfSixBits record;
    record.bits(flagCode, 2);
    record.bits(0b01, 2).raw(1, 1);  // point count 1
    record.rawDouble(7).rawDouble(8);
    const auto profile = readCurveData(77, record.bytes(), record.bitCount());
    ASSERT_TRUE(profile);
    // No elevation was read, so z is 0.
    EXPECT_EQ(profile->points, (std::vector<math::Vector3>{{7, 8, 0}}));
    EXPECT_TRUE(profile->bulges.empty());
    EXPECT_FALSE(profile->closed);
  }
}

// The point count is checked against the bits left before any point is read or stored.
TEST(DxfCurveBits, PolylineCountsAreBoundedByTheBitsPresent) {
  DxfSixBits five;
  five.bits(0b10, 2);              // flags 0
  five.bits(0b01, 2).raw(5, 1);    // point count 5
  for (int i = 0; i < 10; ++i) five.rawDouble(i);
  // The bytes hold ten doubles, yet the declared 256 bits cannot fit five points, so the record is
  // refused.
  EXPECT_FALSE(readCurveData(77, five.bytes(), 256));  // at most 3 points in 256 bits

  // Three bytes that declare 16777215 bits may hold one point at most.
  DxfSixBits tiny;
  tiny.bits(0b10, 2);              // flags 0
  tiny.bits(0b01, 2).raw(255, 1);  // point count 255
  // The byte size, not the huge declared count, bounds how many points can be present.
  EXPECT_FALSE(readCurveData(77, tiny.bytes(), 16777215));

  DxfSixBits negative;
  negative.bits(0b10, 2);                    // flags 0
  negative.bits(0b00, 2).raw(0xFFFFFFFF, 4);  // point count -1
  // A negative point count is refused.
  EXPECT_FALSE(readCurveData(77, negative.bytes(), negative.bitCount()));
}

}  // namespace
}  // namespace torv::io::dxf
