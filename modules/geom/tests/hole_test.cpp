/*
 * Tests makeHoleTool, which builds a drill tool body from a start point, a direction and a
 * HoleSpec, and tags each face of the body with a HoleFace role. The first test covers bad specs
 * and directions, which are refused before the kernel runs. The others check the volume, bounds
 * and face roles of simple, pointed, counterbored and countersunk holes, each against hand-worked
 * figures. A helper compares each face's role with the surface kind and the area or radius
 * expected for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/geom/hole.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::volumeOf;

using testing::pi;

// A simple hole spec; a point angle of 0 gives a flat bottom.
HoleSpec simple(double diameter, double depth, double pointAngle = 0) {
  HoleSpec s;
  s.diameter = diameter;
  s.depth = depth;
  s.pointAngle = pointAngle;
  return s;
}

// The number of faces tagged with the role; faceRoles has one entry per body face.
int countRole(const HoleTool& t, HoleFace role) { return static_cast<int>(std::count(t.faceRoles.begin(), t.faceRoles.end(), role)); }

TEST(HoleTool, RefusesBadShapesBeforeTheKernel) {
  const struct {
    // Each case takes a valid 10 by 20 simple spec and spoils one field.
    void (*spoil)(HoleSpec&);
    const char* says;
  } cases[] = {
      {[](HoleSpec& s) { s.diameter = 1e-9; }, "the hole's diameter must be more than zero"},
      {[](HoleSpec& s) { s.diameter = NAN; }, "the hole's diameter must be more than zero"},
      {[](HoleSpec& s) { s.depth = INFINITY; }, "the hole's depth must be more than zero"},
      {[](HoleSpec& s) { s.pointAngle = pi; }, "the drill point's angle must be between zero and 180 degrees"},
      {[](HoleSpec& s) { s.pointAngle = NAN; }, "the drill point's angle must be between zero and 180 degrees"},
      {[](HoleSpec& s) { s.kind = HoleKind::counterbore, s.counterboreDiameter = 10, s.counterboreDepth = 2; },
       "the counterbore must be wider than the hole"},
      {[](HoleSpec& s) { s.kind = HoleKind::counterbore, s.counterboreDiameter = 16, s.counterboreDepth = 0; },
       "the counterbore's depth must be more than zero"},
      {[](HoleSpec& s) { s.kind = HoleKind::counterbore, s.counterboreDiameter = 16, s.counterboreDepth = 20; },
       "the counterbore must be shallower than the hole"},
      {[](HoleSpec& s) { s.kind = HoleKind::countersink, s.countersinkDiameter = 10, s.countersinkAngle = 1; },
       "the countersink must be wider than the hole"},
      {[](HoleSpec& s) { s.kind = HoleKind::countersink, s.countersinkDiameter = 14, s.countersinkAngle = pi; },
       "the countersink's angle must be between zero and 180 degrees"},
      {[](HoleSpec& s) { s.kind = HoleKind::countersink, s.countersinkDiameter = 60, s.countersinkAngle = pi / 2; },
       "the countersink must be shallower than the hole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    HoleSpec s = simple(10, 20);
    c.spoil(s);
    expectError(makeHoleTool({}, {0, 0, 1}, s), core::code::refused, c.says);
  }
  // A zero or non-finite direction is refused with its own message.
  expectError(makeHoleTool({}, {0, 0, 0}, simple(10, 20)), core::code::refused, "a hole needs a direction");
  expectError(makeHoleTool({}, {NAN, 0, 1}, simple(10, 20)), core::code::refused, "a hole needs a direction");
}

TEST(HoleTool, AFlatSimpleHoleIsACylinderWithTopBoreAndBottom) {
  // The direction (0, 0, 5) only sets the way: the bore starts at z 3 and runs 20 to z 23, with
  // radius 5 around (1, 2).
  const HoleTool t = expectValue(makeHoleTool({1, 2, 3}, {0, 0, 5}, simple(10, 20)));
  EXPECT_NEAR(volumeOf(t.body), pi * 25 * 20, 1e-6);
  testing::expectBounds(t.body.bounds(), {-4, -3, 3}, {6, 7, 23}, 1e-6);
  ASSERT_EQ(t.faceRoles.size(), static_cast<size_t>(t.body.faceCount()));
  EXPECT_EQ(countRole(t, HoleFace::top), 1);
  EXPECT_GE(countRole(t, HoleFace::bore), 1);
  EXPECT_EQ(countRole(t, HoleFace::bottom), 1);
  EXPECT_EQ(countRole(t, HoleFace::none), 0);
  // A unit direction must give the same roles and volume, which shows that the direction's length
  // is ignored.
  const HoleTool unit = expectValue(makeHoleTool({1, 2, 3}, {0, 0, 1}, simple(10, 20)));
  EXPECT_EQ(unit.faceRoles, t.faceRoles);
  EXPECT_NEAR(volumeOf(unit.body), volumeOf(t.body), 1e-9);
}

TEST(HoleTool, ADrillPointEndsInAConeBeyondTheDepth) {
  const double angle = 2.059488517353309;  // 118 degrees
  const HoleTool t = expectValue(makeHoleTool({}, {0, 0, 1}, simple(10, 20, angle)));
  // The 118° point is a cone of radius 5 and height 5 / tan(59°) ≈ 3.0043, added beyond the 20 of
  // depth.
  EXPECT_NEAR(t.body.bounds().max.z, 20 + 3.0043030951378014, 1e-6);
  // The cone adds a third of a cylinder of the same base and height.
  EXPECT_NEAR(volumeOf(t.body), pi * 25 * (20 + 3.0043030951378014 / 3), 1e-6);
  for (size_t f = 0; f < t.faceRoles.size(); ++f) {
    if (t.faceRoles[f] != HoleFace::bottom) continue;
    // With a point angle the bottom is a cone, not a plane.
    EXPECT_EQ(expectValue(faceGeometry(t.body, static_cast<int>(f))).surface, SurfaceKind::cone);
  }
}

TEST(HoleTool, ACounterboreAddsAWiderShallowBore) {
  HoleSpec s = simple(10, 20);
  s.kind = HoleKind::counterbore;
  s.counterboreDiameter = 16;
  s.counterboreDepth = 5;
  const HoleTool t = expectValue(makeHoleTool({}, {0, 0, 1}, s));
  // A counterbore of radius 8 for 5 of the depth, then the bore of radius 5 for the remaining 15.
  EXPECT_NEAR(volumeOf(t.body), pi * (64 * 5 + 25 * 15), 1e-6);
  for (const HoleFace role : {HoleFace::top, HoleFace::counterbore, HoleFace::counterboreFloor, HoleFace::bore,
                              HoleFace::bottom}) {
    EXPECT_GE(countRole(t, role), 1) << static_cast<int>(role);
  }
}

TEST(HoleTool, ANinetyDegreeCountersinkFourWiderIsTwoDeep) {
  HoleSpec s = simple(10, 20);
  s.kind = HoleKind::countersink;
  s.countersinkDiameter = 14;
  s.countersinkAngle = pi / 2;
  const HoleTool t = expectValue(makeHoleTool({}, {0, 0, 1}, s));
  // A 2 deep cone frustum from radius 7 to 5 above 18 of bore.
  const double frustum = pi * 2 / 3 * (49 + 35 + 25);
  EXPECT_NEAR(volumeOf(t.body), frustum + pi * 25 * 18, 1e-6);
  EXPECT_GE(countRole(t, HoleFace::countersink), 1);
}

// What each face of a tool should be, by its role: the kind of surface, and
// its area (planes) or radius (cylinders); 0 where that is not checked.
struct RoleShape {
  HoleFace role;
  SurfaceKind surface;
  double areaOrRadius;
};

// Checks both ways: each expected role is on some face, and each face's role is in the list with
// the right surface.
void expectRoles(const HoleTool& t, const std::vector<RoleShape>& expected) {
  ASSERT_EQ(t.faceRoles.size(), static_cast<size_t>(t.body.faceCount()));
  for (const RoleShape& e : expected) {
    SCOPED_TRACE(static_cast<int>(e.role));
    EXPECT_GE(countRole(t, e.role), 1);
  }
  for (size_t f = 0; f < t.faceRoles.size(); ++f) {
    const auto it = std::find_if(expected.begin(), expected.end(),
                                 [&](const RoleShape& e) { return e.role == t.faceRoles[f]; });
    ASSERT_NE(it, expected.end()) << "face " << f << " has role " << static_cast<int>(t.faceRoles[f]);
    const FaceGeometry g = expectValue(faceGeometry(t.body, static_cast<int>(f)));
    EXPECT_EQ(g.surface, it->surface) << "face " << f;
    // Only planes are checked by area and only cylinders by radius; other surfaces, such as cones,
    // are checked for kind alone.
    if (it->surface == SurfaceKind::plane) {
      EXPECT_NEAR(g.area, it->areaOrRadius, 1e-6) << "face " << f;
    } else if (it->surface == SurfaceKind::cylinder) {
      EXPECT_NEAR(g.radius, it->areaOrRadius, 1e-9) << "face " << f;
    }
  }
}

TEST(HoleTool, ACounterboresFacesTakeTheirRoles) {
  HoleSpec s = simple(10, 20);
  s.kind = HoleKind::counterbore;
  s.counterboreDiameter = 16;
  s.counterboreDepth = 5;
  expectRoles(expectValue(makeHoleTool({}, {0, 0, 1}, s)), {
                                                              {HoleFace::top, SurfaceKind::plane, pi * 64},
                                                              {HoleFace::counterbore, SurfaceKind::cylinder, 8},
                                                              {HoleFace::counterboreFloor, SurfaceKind::plane, pi * 39},
                                                              {HoleFace::bore, SurfaceKind::cylinder, 5},
                                                              {HoleFace::bottom, SurfaceKind::plane, pi * 25},
                                                          });
}

TEST(HoleTool, ACountersinksFacesTakeTheirRoles) {
  HoleSpec s = simple(10, 20, 2.059488517353309);
  s.kind = HoleKind::countersink;
  s.countersinkDiameter = 14;
  s.countersinkAngle = pi / 2;
  const HoleTool t = expectValue(makeHoleTool({}, {0, 0, 1}, s));
  expectRoles(t, {
                     {HoleFace::top, SurfaceKind::plane, pi * 49},
                     {HoleFace::countersink, SurfaceKind::cone, 0},
                     {HoleFace::bore, SurfaceKind::cylinder, 5},
                     {HoleFace::bottom, SurfaceKind::cone, 0},
                 });
  // A 2 deep frustum from radius 7 to 5, 18 of bore, and the drill point.
  const double frustum = pi * 2 / 3 * (49 + 35 + 25);
  EXPECT_NEAR(volumeOf(t.body), frustum + pi * 25 * (18 + 3.0043030951378014 / 3), 1e-6);
}

TEST(HoleTool, AnUnknownKindIsASimpleHoleIgnoringTheOtherFields) {
  HoleSpec s = simple(10, 20);
  // 7 is not one of the HoleKind values, and the invalid counterbore and countersink fields must
  // not cause a refusal.
  s.kind = static_cast<HoleKind>(7);
  s.counterboreDiameter = NAN;
  s.countersinkAngle = -5;
  const HoleTool t = expectValue(makeHoleTool({}, {0, 0, 1}, s));
  EXPECT_NEAR(volumeOf(t.body), pi * 25 * 20, 1e-6);
}

TEST(HoleTool, ADirectionAlongXDrillsAlongX) {
  // The direction (-3, 0, 0) drills from x 0 to -10 with radius 2; as before, only the direction
  // counts, not the length.
  const HoleTool t = expectValue(makeHoleTool({}, {-3, 0, 0}, simple(4, 10)));
  testing::expectBounds(t.body.bounds(), {-10, -2, -2}, {0, 2, 2}, 1e-6);
  EXPECT_NEAR(volumeOf(t.body), pi * 4 * 10, 1e-6);
}

}  // namespace
}  // namespace torv::geom
