/*
 * Checks how surface records, and the curve entities embedded in them, are moved by a matrix. The
 * helpers write fields with EntityBitWriter and package the bit count and bytes. The tests read
 * them back with EntityBitReader in the same field order, so each writer helper and its reader
 * must stay in step. SurfaceData tests size the field list from surfaceFieldLayout for a class
 * name, fill chosen fields, call transform, and compare both the fields and the count it returns.
 * A last test checks what mappedNormal gives as a matrix flattens the normal more and more.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "fixtures.hpp"
#include "torv/engine/entity_bits.hpp"
#include "torv/engine/surface_data.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using fixture::pi;
using math::Matrix4;
using math::Vector3;

// Packs the type with the writer's bit count and bytes. The bit count, not the byte count, tells a
// reader where the data end: 18 bits occupy three bytes.
EmbeddedEntity finished(std::int32_t type, const EntityBitWriter& out) {
  return {type, static_cast<std::int32_t>(out.bitCount()), out.bytes()};
}

// Writes centre, radius and normal in this order under type 18. readCircle expects exactly this
// layout.
EmbeddedEntity circle(Vector3 centre, double radius, Vector3 normal = {0, 0, 1}) {
  EntityBitWriter out;
  out.bitDouble3(centre);
  out.bitDouble(radius);
  out.bitDouble3(normal);
  return finished(18, out);
}

// Uses the circle layout with the normal fixed to +z, then start and end angles in radians, under
// type 17.
EmbeddedEntity arc(Vector3 centre, double radius, double start, double end) {
  EntityBitWriter out;
  out.bitDouble3(centre);
  out.bitDouble(radius);
  out.bitDouble3({0, 0, 1});
  out.bitDouble(start);
  out.bitDouble(end);
  return finished(17, out);
}

// A lightweight polyline of the given flags with points (x, y), each with
// the bulge 0.5 when the flags ask for bulges; `declared` replaces the point
// count written.
EmbeddedEntity polyline(std::uint16_t flags, double elevation, const std::vector<math::Vector2>& points,
                        std::optional<std::int32_t> declared = std::nullopt) {
  EntityBitWriter out;
  out.bitShort(flags);
  // Bit 0x8 of the flags decides whether an elevation is written, so a reader must test the same
  // bit before reading one.
  if (flags & 0x8) out.bitDouble(elevation);
  // A declared count that differs from points.size() builds a record whose count disagrees with
  // the point data, which the rejection cases below rely on.
  out.bitLong(declared.value_or(static_cast<std::int32_t>(points.size())));
  // With bit 0x10 a second count follows, and one bulge per point comes after the coordinates.
  if (flags & 0x10) out.bitLong(static_cast<std::int32_t>(points.size()));
  for (const auto& p : points) {
    // Coordinates are raw doubles, unlike the bit-coded doubles around them, so the reader must
    // use rawDouble for them.
    out.rawDouble(p.x);
    out.rawDouble(p.y);
  }
  if (flags & 0x10)
    for (std::size_t i = 0; i < points.size(); ++i) out.bitDouble(0.5);
  return finished(77, out);
}

// Holds one decoded circle record so tests can compare its parts one by one.
struct Circle {
  Vector3 centre;
  double radius = 0;
  Vector3 normal;
};

// Reads the circle layout back in write order. The EXPECT on ok() makes the calling test fail if
// the record did not read fully.
Circle readCircle(const EmbeddedEntity& e) {
  EntityBitReader in(e);
  Circle c;
  c.centre = in.bitDouble3();
  c.radius = in.bitDouble();
  c.normal = in.bitDouble3();
  EXPECT_TRUE(in.ok());
  return c;
}

// Gives one default field per layout entry, so field indices line up with layout indices;
// transform depends on that match, as a later test shows.
SurfaceData dataOf(const char* className) {
  SurfaceData data;
  data.className = className;
  data.fields.resize(surfaceFieldLayout(className).size());
  return data;
}

// Layouts exist only for the five listed class names, and lookup is case-sensitive, so other
// spellings and other surface classes get an empty table.
TEST(SurfaceFieldLayout, EachClassHasItsTableAndNamesAreMatchedExactly) {
  const struct {
    const char* name;
    std::size_t fields;
  } cases[] = {{"EXTRUDEDSURFACE", 20}, {"SWEPTSURFACE", 21}, {"REVOLVEDSURFACE", 12}, {"LOFTEDSURFACE", 17},
               {"NURBSURFACE", 6},      {"SURFACE", 0},       {"PLANESURFACE", 0},    {"extrudedsurface", 0},
               {"SweptSurface", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(surfaceFieldLayout(c.name).size(), c.fields);
  }
  // Repeated lookups return the same table object, not a fresh copy.
  EXPECT_EQ(&surfaceFieldLayout("LOFTEDSURFACE"), &surfaceFieldLayout("LOFTEDSURFACE"));
  // The matrix of code 47 moves with a swept surface but not with an extruded one.
  EXPECT_EQ(surfaceFieldLayout("EXTRUDEDSURFACE")[10].code, 47);
  EXPECT_EQ(surfaceFieldLayout("EXTRUDEDSURFACE")[10].transformKind, SurfaceTransformKind::None);
  EXPECT_EQ(surfaceFieldLayout("SWEPTSURFACE")[11].code, 47);
  EXPECT_EQ(surfaceFieldLayout("SWEPTSURFACE")[11].transformKind, SurfaceTransformKind::Matrix);
  // The last lofted field has code 297 and is typed as a boolean.
  const auto& lofted = surfaceFieldLayout("LOFTEDSURFACE");
  EXPECT_EQ(lofted.back().code, 297);
  EXPECT_EQ(lofted.back().valueType, SurfaceValueType::Bool);
}

// transform returns 1 here because the one embedded curve, of a type it cannot rewrite, is
// counted. That curve is kept byte for byte.
TEST(SurfaceData, ACurveOfAnotherTypeCountsOnceAndKeepsItsBytes) {
  SurfaceData data = dataOf("EXTRUDEDSURFACE");
  const EmbeddedEntity foreign{35, 12, {0xAB, 0xC0}};
  data.fields[0].curves = {foreign};
  EXPECT_EQ(data.transform(Matrix4::translation({1, 2, 3})), 1);
  EXPECT_EQ(data.fields[0].curves[0], foreign);
  // The extrusion vector (code 10) moves as a vector: a translation leaves it.
  EXPECT_EQ(data.fields[1].p, Vector3{});
}

// With one field fewer than the layout, nothing is touched: the foreign curve is not counted and
// the point is not scaled.
TEST(SurfaceData, FieldsThatDoNotMatchTheLayoutAreLeftAlone) {
  SurfaceData data = dataOf("EXTRUDEDSURFACE");
  data.fields.pop_back();
  data.fields[0].curves = {EmbeddedEntity{35, 0, {}}};
  data.fields[1].p = {1, 0, 0};
  const SurfaceData before = data;
  EXPECT_EQ(data.transform(Matrix4::scaling(2)), 0);
  EXPECT_EQ(data.fields, before.fields);

  // With no class name assigned there is no layout to follow, so three fields stay as they were.
  SurfaceData plain;
  plain.fields.resize(3);
  plain.fields[0].p = {1, 1, 1};
  EXPECT_EQ(plain.transform(Matrix4::scaling(2)), 0);
  EXPECT_EQ(plain.fields[0].p, (Vector3{1, 1, 1}));
}

// Code 10 is a point moved by the whole matrix, while code 11 is a direction that ignores
// translation but is scaled without being renormalised, so (0,0,1) becomes (0,0,2). The real in
// field 3 is kept as it is.
TEST(SurfaceData, ARevolvedSurfaceMovesItsAxisPointAndTurnsItsDirection) {
  SurfaceData data = dataOf("REVOLVEDSURFACE");
  data.fields[1].p = {1, 2, 3};  // axis point, code 10
  data.fields[2].p = {0, 0, 1};  // axis direction, code 11
  data.fields[3].d = 0.5;
  EXPECT_EQ(data.transform(Matrix4::translation({10, 0, 0})), 0);
  EXPECT_EQ(data.fields[1].p, (Vector3{11, 2, 3}));
  EXPECT_EQ(data.fields[2].p, (Vector3{0, 0, 1}));

  EXPECT_EQ(data.transform(Matrix4::scaling(2)), 0);
  EXPECT_EQ(data.fields[1].p, (Vector3{22, 4, 6}));
  EXPECT_EQ(data.fields[2].p, (Vector3{0, 0, 2}));
  EXPECT_EQ(data.fields[3].d, 0.5);
}

// A matrix field is replaced by the transform times itself, so the new move applies after the
// stored one.
TEST(SurfaceData, AMatrixFieldTakesTheMoveAfterItself) {
  SurfaceData data = dataOf("REVOLVEDSURFACE");
  // Row-major: a translation by (1, 0, 0) has its x in element 3.
  data.fields[5].m = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The quarter turn about z takes the stored translation from element 3 into element 7, and the
  // upper-left block becomes the rotation, with -1 at element 1 and 1 at element 4. The tolerance
  // covers cos(pi/2) not being exactly zero.
  data.transform(Matrix4::rotationZ(pi / 2));
  const auto& m = data.fields[5].m;
  // The rotation applied after the translation moves (1, 0, 0) to (0, 1, 0).
  EXPECT_NEAR(m[3], 0, 1e-15);
  EXPECT_NEAR(m[7], 1, 1e-15);
  EXPECT_NEAR(m[1], -1, 1e-15);
  EXPECT_NEAR(m[4], 1, 1e-15);
}

// Doubling scales the centre (1,2,0) to (2,4,0) and the radius 5 to 10, while the normal stays
// unit length. The rewritten record ends on a whole byte.
TEST(EmbeddedEntity, ACircleScaledByTwoDoublesItsRadiusAndCentre) {
  EmbeddedEntity e = circle({1, 2, 0}, 5);
  ASSERT_TRUE(e.transform(Matrix4::scaling(2)));
  EXPECT_EQ(e.type, 18);
  EXPECT_EQ(e.bits % 8, 0);
  EXPECT_EQ(static_cast<std::size_t>(e.bits), 8 * e.data.size());
  const Circle c = readCircle(e);
  EXPECT_EQ(c.centre, (Vector3{2, 4, 0}));
  EXPECT_EQ(c.radius, 10);
  EXPECT_EQ(c.normal, (Vector3{0, 0, 1}));
}

TEST(EmbeddedEntity, TheLastByteIsFilledWithTheBitsOf0xCC) {
  EntityBitWriter out;
  out.bitDouble3({0, 0, 0});
  out.bitDouble3({1, 0, 0});
  out.bitDouble3({0, 0, 1});
  EmbeddedEntity line = finished(19, out);
  // Three bit-coded triples take 18 bits here, short of three full bytes.
  ASSERT_EQ(line.bits, 18);
  // Even the identity matrix rewrites and pads the record, which is why its length grows.
  ASSERT_TRUE(line.transform(Matrix4::identity()));
  // 101010 011010 101001, then six filler bits 001100 from 0xCC's low six.
  EXPECT_EQ(line.bits, 24);
  EXPECT_EQ(line.data, (std::vector<std::uint8_t>{0xA9, 0xAA, 0x4C}));
}

// A mirror in x reverses the direction of travel. The normal stays +z, and the angles come from
// the mirrored ends, so 0..pi/2 becomes pi/2..pi.
TEST(EmbeddedEntity, AMirroredArcKeepsItsNormalAndSwapsItsEnds) {
  EmbeddedEntity e = arc({0, 0, 0}, 1, 0, pi / 2);
  ASSERT_TRUE(e.transform(Matrix4::scaling({-1, 1, 1})));
  EntityBitReader in(e);
  const Vector3 centre = in.bitDouble3();
  const double radius = in.bitDouble();
  const Vector3 normal = in.bitDouble3();
  const double start = in.bitDouble();
  const double end = in.bitDouble();
  ASSERT_TRUE(in.ok());
  EXPECT_TRUE(near(centre, {0, 0, 0}, 1e-15));
  EXPECT_EQ(radius, 1);
  EXPECT_EQ(normal, (Vector3{0, 0, 1}));
  EXPECT_NEAR(start, pi / 2, 1e-12);
  EXPECT_NEAR(end, pi, 1e-12);
}

// A half turn moves the centre (1,0,0) to (-1,0,0) and the angles 0..pi/2 to pi..1.5pi, both
// within one revolution.
TEST(EmbeddedEntity, TheAnglesOfAMovedArcLieInOneTurn) {
  EmbeddedEntity e = arc({1, 0, 0}, 2, 0, pi / 2);
  ASSERT_TRUE(e.transform(Matrix4::rotationZ(pi)));
  EntityBitReader in(e);
  const Vector3 centre = in.bitDouble3();
  (void)in.bitDouble();
  (void)in.bitDouble3();
  const double start = in.bitDouble();
  const double end = in.bitDouble();
  EXPECT_TRUE(near(centre, {-1, 0, 0}, 1e-15));
  EXPECT_NEAR(start, pi, 1e-12);
  EXPECT_NEAR(end, 1.5 * pi, 1e-12);
}

// The flat polyline has no elevation flag. A translation with z 5 sets bit 0x8, turning flags 0x10
// into 0x18 and writing 5 as the elevation, while the points shift by 1 in x to (1,0) and (4,4).
TEST(EmbeddedEntity, APolylineLiftedOffItsPlaneGainsAnElevation) {
  EmbeddedEntity e = polyline(0x10, 0, {{0, 0}, {3, 4}});
  ASSERT_TRUE(e.transform(Matrix4::translation({1, 0, 5})));
  EntityBitReader in(e);
  const std::uint16_t flags = in.bitShort();
  EXPECT_EQ(flags, 0x18);
  EXPECT_EQ(in.bitDouble(), 5);  // elevation
  EXPECT_EQ(in.bitLong(), 2);
  EXPECT_EQ(in.bitLong(), 2);
  EXPECT_EQ(in.rawDouble(), 1);
  EXPECT_EQ(in.rawDouble(), 0);
  EXPECT_EQ(in.rawDouble(), 4);
  EXPECT_EQ(in.rawDouble(), 4);
  EXPECT_EQ(in.bitDouble(), 0.5);
  EXPECT_EQ(in.bitDouble(), 0.5);
  EXPECT_TRUE(in.ok());

  // Mirrored, the bulges turn.
  EmbeddedEntity mirrored = polyline(0x10, 0, {{1, 0}});
  // No z offset comes in, so the flags stay 0x10 with no elevation, and the point (1,0) goes to
  // (-1,0).
  ASSERT_TRUE(mirrored.transform(Matrix4::scaling({-1, 1, 1})));
  EntityBitReader back(mirrored);
  EXPECT_EQ(back.bitShort(), 0x10);
  EXPECT_EQ(back.bitLong(), 1);
  EXPECT_EQ(back.bitLong(), 1);
  EXPECT_EQ(back.rawDouble(), -1);
  EXPECT_EQ(back.rawDouble(), 0);
  EXPECT_EQ(back.bitDouble(), -0.5);
}

// Each record here either fails to read or has a type that cannot be moved. transform returns
// false and the entity still compares equal to its input, bit count and bytes included.
TEST(EmbeddedEntity, DataThatDoNotReadAreNotCarriedAndStayAsTheyWere) {
  const struct {
    EmbeddedEntity entity;
    const char* says;
  } cases[] = {
      {polyline(0, 0, {}, 0x100001), "more than 0x100000 points"},
      {polyline(0, 0, {{0, 0}}, 5), "fewer point bits than points"},
      {polyline(0x10, 0, {}, -1), "a negative point count"},
      {EmbeddedEntity{18, 40, std::vector<std::uint8_t>(5, 0x00)}, "a circle cut short"},
      {EmbeddedEntity{35, 8, {0x12}}, "a type that cannot be moved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EmbeddedEntity e = c.entity;
    EXPECT_FALSE(e.transform(Matrix4::translation({1, 1, 1})));
    EXPECT_EQ(e, c.entity);
  }
}

// A uniform scale leaves a unit normal as it is. Squashing z to 1e-11 gives the zero vector, while
// squashing it to 1e-13 returns the input normal unchanged.
TEST(MappedNormal, IsUnitLengthOrZeroOrUnchangedWhenTheImageVanishes) {
  EXPECT_EQ(mappedNormal(Matrix4::scaling(3), {0, 0, 1}), (Vector3{0, 0, 1}));
  EXPECT_EQ(mappedNormal(Matrix4::scaling({1, 1, 1e-11}), {0, 0, 1}), (Vector3{}));
  EXPECT_EQ(mappedNormal(Matrix4::scaling({1, 1, 1e-13}), {0, 0, 1}), (Vector3{0, 0, 1}));
}

}  // namespace
}  // namespace torv::engine
