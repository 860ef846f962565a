/*
 * Checks scaleBodyTraced, which scales a body about a centre by one factor per axis and returns it
 * with a history. Volumes, areas, bounds and surface kinds are checked against hand-computed
 * values. Most successful cases also check that every result face, edge and vertex traces back as
 * same or modified, never generated. Bad input must be refused with an exact message.
 */
#include <gtest/gtest.h>

#include <limits>

#include "fixtures.hpp"
#include "torv/geom/scale.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::kNaN;
using testing::kInf;
// Volumes of scaled boxes are exact up to the kernel's rounding.
constexpr double kScaleExact = 1e-9;

// Every result sub-shape traced, and never as generated.
void expectEveryRecordSameOrModified(const TracedBody& r) {
  // Each result entry must name at least one origin, and none as generated.
  for (const auto* list : {&r.history.faces, &r.history.edges, &r.history.vertices}) {
    for (const auto& entry : *list) {
      EXPECT_FALSE(entry.empty());
      for (const History::Origin& o : entry) EXPECT_NE(o.relation, History::Relation::Generated);
    }
  }
  // One deleted-face list, which is empty, and an empty first deleted-edge list: scaling removes
  // nothing.
  ASSERT_EQ(r.history.deletedFaces.size(), 1u);
  EXPECT_TRUE(r.history.deletedFaces[0].empty());
  EXPECT_TRUE(r.history.deletedEdges[0].empty());
}

TEST(Scale, StretchingABoxAlongOneAxisScalesItsVolumeByThatFactor) {
  const Body b = box(10, 10, 10);
  // Doubling x only: 10·10·10 = 1000 becomes 2000.
  const TracedBody r = expectValue(scaleBodyTraced(b, {0, 0, 0}, {2, 1, 1}));
  EXPECT_EQ(r.body.kind(), Body::Kind::solid);
  EXPECT_NEAR(testing::volumeOf(r.body), 2000, kScaleExact);
  // The stretch turns planes into splines, whose box is looser.
  testing::expectBounds(r.body.bounds(), {0, 0, 0}, {20, 10, 10}, 1e-6);
  EXPECT_EQ(r.history.faces.size(), 6u);
  expectEveryRecordSameOrModified(r);
}

TEST(Scale, EqualFactorsScaleEveryLength) {
  const TracedBody r = expectValue(scaleBodyTraced(box(10, 10, 10), {0, 0, 0}, {2, 2, 2}));
  EXPECT_NEAR(testing::volumeOf(r.body), 8000, kScaleExact);
  testing::expectBounds(r.body.bounds(), {0, 0, 0}, {20, 20, 20});
  expectEveryRecordSameOrModified(r);
}

TEST(Scale, FactorsCloserThanTheirToleranceKeepCurvedSurfacesExact) {
  // The similarity keeps a cylinder a cylinder; the general stretch would not.
  const Body cylinder = expectValue(makeCylinder(testing::world, 5, 10));
  // Factors 1e-13 apart still count as equal, so the cylinder stays exact and its radius 5 becomes
  // 10.
  const TracedBody r = expectValue(scaleBodyTraced(cylinder, {0, 0, 0}, {2, 2, 2 + 1e-13}));
  bool sawCylinder = false;
  for (int f = 0; f < r.body.faceCount(); ++f) {
    const FaceGeometry g = expectValue(faceGeometry(r.body, f));
    if (g.surface != SurfaceKind::cylinder) continue;
    sawCylinder = true;
    EXPECT_NEAR(g.radius, 10, 1e-12);
  }
  EXPECT_TRUE(sawCylinder);
  expectEveryRecordSameOrModified(r);
}

TEST(Scale, TheCentreStaysInPlace) {
  // About z = 5 with factor 3, z = 0 maps to 5 + 3·(−5) = −10 and z = 10 maps to 20; the volume is
  // 1000·3 = 3000.
  const TracedBody r = expectValue(scaleBodyTraced(box(10, 10, 10), {5, 5, 5}, {1, 1, 3}));
  testing::expectBounds(r.body.bounds(), {0, 0, -10}, {10, 10, 20}, 1e-6);
  EXPECT_NEAR(testing::volumeOf(r.body), 3000, kScaleExact);
  expectEveryRecordSameOrModified(r);
}

TEST(Scale, UnitFactorsGiveTheSameGeometry) {
  const Body b = box(10, 10, 10, testing::at(1, 2, 3));
  // With unit factors the centre has no effect; the box stays at 1..11, 2..12, 3..13.
  const TracedBody r = expectValue(scaleBodyTraced(b, {7, 7, 7}, {1, 1, 1}));
  testing::expectBounds(r.body.bounds(), {1, 2, 3}, {11, 12, 13});
  EXPECT_NEAR(testing::volumeOf(r.body), 1000, kScaleExact);
}

TEST(Scale, SheetsAreScaledToo) {
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 10, 10)}));
  // A 10×10 sheet scaled by 2 and 3 in its plane gives 100·6 = 600.
  const TracedBody r = expectValue(scaleBodyTraced(sheet, {0, 0, 0}, {2, 3, 1}));
  EXPECT_EQ(r.body.kind(), Body::Kind::surface);
  EXPECT_NEAR(testing::areaOf(r.body), 600, kScaleExact);
  expectEveryRecordSameOrModified(r);
}

TEST(Scale, BadInputIsRefused) {
  const Body b = box(10, 10, 10);
  const struct {
    Body body;
    math::Vector3 centre;
    math::Vector3 factors;
    const char* says;
  } cases[] = {
      {Body(), {}, {1, 1, 1}, "the body is empty"},
      {b, {}, {0, 1, 1}, "a scale factor must be more than zero"},
      {b, {}, {1, -1, 1}, "a scale factor must be more than zero"},
      {b, {}, {1, 1, 1e-9}, "a scale factor must be more than zero"},
      {b, {}, {kNaN, 1, 1}, "a scale factor must be more than zero"},
      {b, {}, {1, kInf, 1}, "a scale factor must be more than zero"},
      {b, {}, {0, kNaN, -1}, "a scale factor must be more than zero"},
      {b, {kNaN, 0, 0}, {2, 2, 2}, "the centre is not a number"},
      {b, {0, 0, -kInf}, {1, 2, 3}, "the centre is not a number"},
  };
  // Every case must give the refused code with its exact message. Together with the next test, the
  // least factor lies between 1e-9, refused, and 1.1e-9, let through.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(scaleBodyTraced(c.body, c.centre, c.factors), core::code::refused, c.says);
  }
}

TEST(Scale, AFactorJustAboveTheLeastIsNotRefused) {
  const auto r = scaleBodyTraced(box(10, 10, 10), {0, 0, 0}, {1.1e-9, 1, 1});
  // So thin a body may still fail the kernel's checks; it must not be refused.
  const bool refused = core::isError(r) && core::errorOf(r).code == core::code::refused;
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace torv::geom
