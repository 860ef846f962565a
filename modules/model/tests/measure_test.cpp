/*
 * Tests measure and measureBetween on a design holding a 10 mm cube. The tests cover what each
 * kind of target reports alone, and the distance, closest points and angle between two targets.
 * They also check how a placement matrix moves results, how an ambiguous subshape name is
 * resolved, and which targets are refused. The Measuring fixture addresses targets either by
 * object id (origin elements and work planes) or by a subshape name built from a body, a kind and
 * an index, which face() picks by normal. Closed-form cases are checked to 1e-12, and
 * kernel-computed ones to looser tolerances.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/measure.hpp"

namespace torv::kest::model {
namespace {

using math::Vector3;
using testing::box;
using testing::expectNear;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

constexpr double kPi = std::numbers::pi;

// A 10 mm cube in the root, with its origin elements and a work plane.
struct Measuring {
  Design d{sharedRegistry()};
  BodyId cube;

  // box(10) has a corner at the origin, as the top-face centroid (5, 5, 10) in the first test
  // shows.
  Measuring() { cube = ok(d.addBody(d.root, box(10), "Cube")); }

  // Indexes the root component's origin list; MeasuredOrigin below names the indices these tests
  // use.
  std::uint64_t origin(int index) const { return d.findComponent(d.root)->origin[index]; }
  // With no subshape name, the id alone selects a whole object; the default placement leaves it
  // where it is, as the unmoved origin cases show.
  MeasureTarget object(std::uint64_t id, const math::Matrix4& placement = {}) const {
    return MeasureTarget{std::nullopt, id, placement};
  }
  // Kind 0 is a face, 1 an edge and 2 a corner, as SubshapesInWords shows. The id is left 0 so
  // that only the name selects the target.
  MeasureTarget named(BodyId body, std::int32_t kind, std::int32_t index, const math::Matrix4& placement = {}) const {
    return MeasureTarget{ok(d.nameSubshape(body, kind, index)), 0, placement};
  }
  // The face of the cube whose normal points along `normal`.
  MeasureTarget face(const Vector3& normal, const math::Matrix4& placement = {}) const {
    const geom::Body& shape = d.findBody(cube)->shape;
    // A dot product above 0.99 means within about 8 degrees of the wanted normal, which on a cube
    // matches exactly one face.
    for (int f = 0; f < shape.faceCount(); ++f)
      if (math::dot(ok(geom::faceGeometry(shape, f)).axis, normal) > 0.99) return named(cube, 0, f, placement);
    // ADD_FAILURE does not stop the test, so an empty target is returned and the caller carries
    // on.
    ADD_FAILURE() << "no such face";
    return {};
  }
  std::uint64_t workPlane(const FacePlane& plane) {
    const FeatureId id = ok(d.addFeature("work_plane", d.root, {}, "Plane"));
    // The feature gets a plane only once its frame is set here. Refusals shows that a work plane
    // without one is refused as not computed.
    d.feature(id)->frame = plane;
    return id.value;
  }
};

// Origin elements by their place in a component's list.
enum MeasuredOrigin : int { xyPlane = 0, xzPlane = 1, xAxis = 3, yAxis = 4, zAxis = 5, originPoint = 6 };

TEST(Measure, TheTopAndBottomFacesOfACubeFaceAway) {
  Measuring m;
  // Opposite normals give an angle of pi, not 0. The distance of 10 runs from the top face at z 10
  // to the bottom face at z 0, and the area is 10 × 10 = 100.
  const Measurement r = ok(measureBetween(m.d, m.face({0, 0, 1}), m.face({0, 0, -1})));
  EXPECT_EQ(r.a.kind, MeasuredKind::face);
  EXPECT_EQ(r.a.what, "a flat face");
  EXPECT_NEAR(*r.a.area, 100, 1e-9);
  expectNear(r.a.point, {5, 5, 10}, "centroid", 1e-9);
  expectNear(*r.a.direction, {0, 0, 1}, "normal");
  ASSERT_TRUE(r.b && r.distance && r.angle);
  EXPECT_NEAR(*r.distance, 10, 1e-9);
  EXPECT_NEAR(*r.angle, kPi, 1e-9);
  EXPECT_NEAR(r.pointA.z, 10, 1e-9);
  EXPECT_NEAR(r.pointB.z, 0, 1e-9);
  expectNear(r.delta, r.pointB - r.pointA, "delta");
}

TEST(Measure, OneThingLeavesTheSecondHalfEmpty) {
  Measuring m;
  // With one target only the first half is filled; b, distance and angle stay empty and the point
  // fields stay at zero.
  const Measurement r = ok(measure(m.d, m.object(m.origin(zAxis))));
  EXPECT_EQ(r.a.kind, MeasuredKind::axis);
  EXPECT_EQ(r.a.what, "an axis");
  expectNear(*r.a.direction, {0, 0, 1}, "axis");
  EXPECT_FALSE(r.b || r.distance || r.angle);
  EXPECT_EQ(r.pointA, Vector3{});
  EXPECT_EQ(r.pointB, Vector3{});
  EXPECT_EQ(r.delta, Vector3{});
}

TEST(Measure, SubshapesInWords) {
  Measuring m;
  // A cylinder of radius 2 and height 10 at the default frame, and a sphere of radius 3 centred at
  // z 50.
  const BodyId rod = ok(m.d.addBody(m.d.root, ok(geom::makeCylinder(geom::Frame{}, 2, 10)), "Rod"));
  const BodyId ball = ok(m.d.addBody(m.d.root, ok(geom::makeSphere(geom::Frame{{0, 0, 50}}, 3)), "Ball"));
  const geom::Body& rodShape = m.d.findBody(rod)->shape;
  int side = -1, rim = -1;
  // The loops keep the last cylindrical face and the last circular edge found; either rim will do,
  // since both have radius 2.
  for (int f = 0; f < rodShape.faceCount(); ++f)
    if (ok(geom::faceGeometry(rodShape, f)).surface == geom::SurfaceKind::cylinder) side = f;
  for (int e = 0; e < rodShape.edgeCount(); ++e)
    if (ok(geom::edgeGeometry(rodShape, e)).curve == geom::CurveKind::circle) rim = e;
  ASSERT_TRUE(side >= 0 && rim >= 0);

  Measured got = ok(measure(m.d, m.named(rod, 0, side))).a;
  EXPECT_EQ(got.what, "a cylindrical face");
  EXPECT_NEAR(*got.radius, 2, 1e-9);
  // Side area 2·pi·r·h = 2·pi·2·10 ≈ 125.66, checked only to 1e-6 because the kernel computes it.
  EXPECT_NEAR(*got.area, 2 * kPi * 2 * 10, 1e-6);
  // Only the absolute z is checked, so the sign of the cylinder's axis is left open.
  EXPECT_NEAR(std::abs(got.direction->z), 1, 1e-12);

  got = ok(measure(m.d, m.named(rod, 1, rim))).a;
  EXPECT_EQ(got.kind, MeasuredKind::edge);
  EXPECT_EQ(got.what, "a circular edge");
  EXPECT_NEAR(*got.radius, 2, 1e-9);
  // A circle of radius 2 is 2·pi·2 = 4·pi ≈ 12.57 long, and an edge reports no area.
  EXPECT_NEAR(*got.length, 4 * kPi, 1e-9);
  EXPECT_FALSE(got.area);

  got = ok(measure(m.d, m.named(ball, 0, 0))).a;
  EXPECT_EQ(got.what, "a spherical face");
  EXPECT_NEAR(*got.radius, 3, 1e-9);
  // A sphere reports a radius but no direction, which is why sphere pairs in
  // KernelDistancesKeepTheirOrder have no angle.
  EXPECT_FALSE(got.direction);

  got = ok(measure(m.d, m.named(m.cube, 1, 0))).a;
  EXPECT_EQ(got.what, "a straight edge");
  EXPECT_NEAR(*got.length, 10, 1e-9);
  EXPECT_FALSE(got.radius);

  got = ok(measure(m.d, m.named(m.cube, 2, 0))).a;
  EXPECT_EQ(got.kind, MeasuredKind::vertex);
  EXPECT_EQ(got.what, "a corner");
  EXPECT_FALSE(got.direction || got.area || got.length);

  got = ok(measure(m.d, m.object(m.origin(originPoint)))).a;
  EXPECT_EQ(got.kind, MeasuredKind::point);
  EXPECT_EQ(got.what, "a point");
}

TEST(Measure, PlanesAxesAndPointsByFormula) {
  Measuring m;
  // Each FacePlane gives a point and then a normal: above is z = 10 facing up, facing is z = 10
  // facing down, and upright is the plane y = 0.
  const std::uint64_t above = m.workPlane({{0, 0, 10}, {0, 0, 1}, {1, 0, 0}});
  const std::uint64_t facing = m.workPlane({{0, 0, 10}, {0, 0, -1}, {1, 0, 0}});
  const std::uint64_t upright = m.workPlane({{0, 0, 5}, {0, 1, 0}, {1, 0, 0}});
  const auto moved = [](Vector3 by) { return math::Matrix4::translation(by); };
  const double q = kPi / 2;
  const struct {
    const char* says;
    MeasureTarget a, b;
    double distance;
    Vector3 pointA, pointB;
    std::optional<double> angle;
  } cases[] = {
      {"parallel planes", m.object(m.origin(xyPlane)), m.object(above), 10, {0, 0, 0}, {0, 0, 10}, 0},
      {"opposite planes", m.object(m.origin(xyPlane)), m.object(facing), 10, {0, 0, 0}, {0, 0, 10}, kPi},
      {"planes that meet", m.object(m.origin(xyPlane), moved({3, 4, 0})), m.object(upright), 0, {3, 0, 0}, {3, 0, 0}, q},
      {"plane and normal axis", m.object(m.origin(xyPlane)), m.object(m.origin(zAxis)), 0, {0, 0, 0}, {0, 0, 0}, q},
      {"axis in a plane", m.object(m.origin(xAxis)), m.object(m.origin(xzPlane)), 0, {0, 0, 0}, {0, 0, 0}, 0},
      {"axis above a plane", m.object(m.origin(xAxis), moved({0, 0, 2})), m.object(m.origin(xyPlane)), 2, {0, 0, 2},
       {0, 0, 0}, 0},
      {"skew axes", m.object(m.origin(xAxis)), m.object(m.origin(yAxis), moved({7, 0, 5})), 5, {7, 0, 0}, {7, 0, 5}, q},
      {"parallel axes", m.object(m.origin(xAxis)), m.object(m.origin(xAxis), moved({0, 3, 4})), 5, {0, 0, 0}, {0, 3, 4}, 0},
      {"point and point", m.object(m.origin(originPoint), moved({1, 2, 2})), m.object(m.origin(originPoint)), 3, {1, 2, 2},
       {0, 0, 0}, std::nullopt},
      {"point and axis", m.object(m.origin(originPoint), moved({3, 4, 9})), m.object(m.origin(zAxis)), 5, {3, 4, 9},
       {0, 0, 9}, std::nullopt},
      {"axis and point", m.object(m.origin(zAxis)), m.object(m.origin(originPoint), moved({3, 4, 9})), 5, {0, 0, 9},
       {3, 4, 9}, std::nullopt},
      {"plane and point", m.object(above), m.object(m.origin(originPoint), moved({1, 1, 1})), 9, {1, 1, 10}, {1, 1, 1},
       std::nullopt},
  };
  // Worked cases: skew axes, the x axis against the y axis moved to (7, 0, 5), meet closest at (7,
  // 0, 0) and (7, 0, 5), 5 apart at a right angle. For planes that meet, the moved origin (3, 4,
  // 0) drops onto their common line at (3, 0, 0). A point at (3, 4, 9) lies 5 from the z axis at
  // its foot (0, 0, 9). An angle is reported only when both targets have a direction.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Measurement r = ok(measureBetween(m.d, c.a, c.b));
    EXPECT_NEAR(*r.distance, c.distance, 1e-12);
    expectNear(r.pointA, c.pointA, "pointA");
    expectNear(r.pointB, c.pointB, "pointB");
    ASSERT_EQ(r.angle.has_value(), c.angle.has_value());
    if (c.angle) EXPECT_NEAR(*r.angle, *c.angle, 1e-12);
  }
}

TEST(Measure, KernelDistancesKeepTheirOrder) {
  Measuring m;
  const BodyId ball = ok(m.d.addBody(m.d.root, ok(geom::makeSphere(geom::Frame{{0, 0, 50}}, 3)), "Ball"));
  const MeasureTarget sphere = m.named(ball, 0, 0);
  const MeasureTarget origin = m.object(m.origin(originPoint));
  // The origin lies 50 − 3 = 47 from a radius-3 sphere centred at z 50, closest at (0, 0, 47). The
  // swapped call shows that pointA and pointB follow argument order.
  Measurement r = ok(measureBetween(m.d, origin, sphere));
  EXPECT_NEAR(*r.distance, 47, 1e-6);
  expectNear(r.pointA, {0, 0, 0}, "pointA");
  expectNear(r.pointB, {0, 0, 47}, "pointB", 1e-6);
  EXPECT_FALSE(r.angle);  // a sphere has no direction
  r = ok(measureBetween(m.d, sphere, origin));
  expectNear(r.pointA, {0, 0, 47}, "swapped pointA", 1e-6);
  expectNear(r.pointB, {0, 0, 0}, "swapped pointB");

  const MeasureTarget above = m.object(m.workPlane({{0, 0, 30}, {0, 0, 1}, {1, 0, 0}}));
  r = ok(measureBetween(m.d, m.face({0, 0, 1}), above));
  // From the top face at z 10 to an upward plane at z 30 is 30 − 10 = 20, and normals pointing the
  // same way give an angle of 0.
  EXPECT_NEAR(*r.distance, 20, 1e-6);
  EXPECT_NEAR(r.pointA.z, 10, 1e-6);
  EXPECT_NEAR(r.pointB.z, 30, 1e-6);
  EXPECT_NEAR(*r.angle, 0, 1e-12);

  // The z axis moved to (20, 5) lies 20 − 10 = 10 from the +x face at x 10.
  r = ok(measureBetween(m.d, m.object(m.origin(zAxis), math::Matrix4::translation({20, 5, 0})), m.face({1, 0, 0})));
  EXPECT_NEAR(*r.distance, 10, 1e-6);
  EXPECT_NEAR(r.pointA.x, 20, 1e-6);  // on the axis
  EXPECT_NEAR(r.pointB.x, 10, 1e-6);  // on the face
  EXPECT_NEAR(*r.angle, 0, 1e-12);    // the axis runs along the face

  r = ok(measureBetween(m.d, m.named(m.cube, 2, 0), m.face({0, 0, 1})));
  EXPECT_FALSE(r.angle);  // a corner has no direction
}

TEST(Measure, ThePlacementMovesPointsAndDirectionsButNotSizes) {
  Measuring m;
  // The rotation applies first and the translation second.
  const math::Matrix4 turned = math::Matrix4::translation({100, 0, 0}) * math::Matrix4::rotation({1, 0, 0}, kPi / 2);
  const Measured here = ok(measure(m.d, m.face({0, 0, 1}))).a;
  const Measured there = ok(measure(m.d, m.face({0, 0, 1}, turned))).a;
  EXPECT_NEAR(*there.area, *here.area, 1e-9);
  // Rotating (5, 5, 10) a quarter turn about x gives (5, −10, 5), and moving it by 100 in x gives
  // (105, −10, 5). The normal (0, 0, 1) turns to (0, −1, 0), and the area stays 100.
  expectNear(there.point, {105, -10, 5}, "placed centroid", 1e-9);
  expectNear(*there.direction, {0, -1, 0}, "placed normal", 1e-12);
  const Measured plane = ok(measure(m.d, m.object(m.origin(xyPlane), turned))).a;
  // The xy plane's origin (0, 0, 0) lands at (100, 0, 0), and its normal turns like the face's.
  expectNear(plane.point, {100, 0, 0}, "placed origin", 1e-12);
  expectNear(*plane.direction, {0, -1, 0}, "placed plane normal", 1e-12);
}

TEST(Measure, ANameAnsweringSeveralFacesTakesTheOneNearestWhereItWasPicked) {
  Measuring m;
  const BodyId other = ok(m.d.addBody(m.d.root, ok(geom::makeBox(geom::Frame{{100, 0, 0}}, 10, 10, 10)), "Other"));
  // Tagging face 0 of both bodies "shared" makes a name without a body match two faces.
  for (BodyId id : {m.cube, other}) m.d.findBody(id)->naming.faces[0] = {"shared"};
  SubshapeName name;
  name.tags = {{"shared"}};
  const Vector3 first = ok(geom::faceGeometry(m.d.findBody(m.cube)->shape, 0)).centroid;
  const Vector3 second = ok(geom::faceGeometry(m.d.findBody(other)->shape, 0)).centroid;
  EXPECT_EQ(m.d.findSubshapes(name).size(), 2u);
  // With no near point, the cube's face is the one measured.
  expectNear(ok(measure(m.d, MeasureTarget{name, 0, {}})).a.point, first, "without a near point");
  // A near point 0.1 off the second centroid in y and z picks the second body's face.
  name.near = second + Vector3{0, 0.1, 0.1};
  expectNear(ok(measure(m.d, MeasureTarget{name, 0, {}})).a.point, second, "near the second");
  name.near = first;
  expectNear(ok(measure(m.d, MeasureTarget{name, 0, {}})).a.point, first, "near the first");
}

TEST(Measure, Refusals) {
  Measuring m;
  const std::uint64_t unplaced = ok(m.d.addFeature("work_plane", m.d.root, {}, "Plane")).value;
  // The scaling refusal quotes this body name.
  m.d.findBody(m.cube)->name = "Cube";
  SubshapeName lost;
  lost.body = m.cube;
  lost.tags = {{"nothing"}};
  // Whole components, whole bodies and id 0 all share this one message.
  const char* const onlyThese = "Only faces, edges, corners, planes, axes and points can be measured";
  const struct {
    MeasureTarget target;
    int code;
    std::string says;
  } cases[] = {
      {m.object(m.d.root.value), core::code::refused, onlyThese},
      {m.object(m.cube.value), core::code::refused, onlyThese},
      {m.object(0), core::code::refused, onlyThese},
      {m.object(unplaced), core::code::refused, "\"Plane\" has not been computed yet"},
      {MeasureTarget{lost, 0, {}}, core::code::refused, m.d.describeSubshape(lost) + " is not in the design now"},
      {m.face({0, 0, 1}, math::Matrix4::scaling({1, 2, 1})), core::code::refused,
       "\"Cube\" cannot be placed there: a solid can only be moved, rotated, mirrored or scaled uniformly"},
  };
  // Each bad target must be refused alone and on either side of a pair with a valid face, with the
  // same code and message each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(measure(m.d, c.target), c.code, c.says);
    expectRefusal(measureBetween(m.d, m.face({0, 0, 1}), c.target), c.code, c.says);
    expectRefusal(measureBetween(m.d, c.target, m.face({0, 0, 1})), c.code, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::model
