#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/engine/angle.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/ocs.hpp"

namespace torv::engine {
namespace {

using fixture::near;
using math::Matrix4;
using math::Vector2;
using math::Vector3;

using fixture::pi;

TEST(Ocs, ArbitraryAxisRuleSwitchesAtOneSixtyFourth) {
  EXPECT_EQ(arbitraryXAxis({0, 0, 1}), (Vector3{1, 0, 0}));
  EXPECT_EQ(arbitraryXAxis({1, 0, 0}), (Vector3{0, 1, 0}));
  // Normalised x of 0.00999...: the world y rule, x comes out along +x.
  EXPECT_GT(arbitraryXAxis({0.01, 0, 1}).x, 0.99);
  // Normalised x of 0.0199...: the world z rule.
  EXPECT_TRUE(near(arbitraryXAxis({0.02, 0, 1}), {0, 1, 0}, 1e-15));
  EXPECT_EQ(arbitraryXAxis({0, 0, 0}), (Vector3{}));
}

TEST(Ocs, AxesOfCommonNormals) {
  const Ocs down = ocsFromNormal({0, 0, -1});
  EXPECT_EQ(down.xAxis, (Vector3{-1, 0, 0}));
  EXPECT_EQ(down.yAxis, (Vector3{0, 1, 0}));
  const Ocs side = ocsFromNormal({1, 0, 0});
  EXPECT_EQ(side.yAxis, (Vector3{0, 0, 1}));
  const Ocs none = ocsFromNormal({0, 0, 0});
  EXPECT_EQ(none.zAxis, (Vector3{0, 0, 1}));
  EXPECT_EQ(none.xAxis, (Vector3{1, 0, 0}));
  EXPECT_EQ(side.toWorld({1, 2, 3}), (Vector3{3, 1, 2}));
}

TEST(TransformEntity, MirrorThroughThePlaneTurnsTheNormalOver) {
  CircleEntity circle({3, 4}, 1);
  circle.elevation = 5;
  transformEntity(circle, Matrix4::scaling({1, 1, -1}));
  EXPECT_EQ(circle.normal, (Vector3{0, 0, -1}));
  EXPECT_DOUBLE_EQ(circle.elevation, 5);
  EXPECT_TRUE(near(circle.center, {-3, 4}, 1e-15));
  // The OCS centre is the drawing point (3, 4, -5).
  EXPECT_TRUE(near(ocsFromNormal(circle.normal).toWorld({-3, 4, 5}), {3, 4, -5}, 1e-15));
}

TEST(TransformEntity, PlaneKeepingMatricesTakeTheDirectPath) {
  CircleEntity circle({1, 0}, 1);
  circle.thickness = 2;
  transformEntity(circle, Matrix4::translation({0, 0, 7}) * Matrix4::rotationZ(pi / 2));
  EXPECT_EQ(circle.normal, (Vector3{0, 0, 1}));
  EXPECT_DOUBLE_EQ(circle.elevation, 7);
  EXPECT_TRUE(near(circle.center, {0, 1}, 1e-15));
  EXPECT_DOUBLE_EQ(circle.thickness, 2);

  // Mirrored about the YZ plane: z is kept, so the entity's own transform
  // carries the mirror.
  ArcEntity arc({0, 0}, 1, 0, pi / 2);
  transformEntity(arc, Matrix4::scaling({-1, 1, 1}));
  EXPECT_EQ(arc.normal, (Vector3{0, 0, 1}));
  EXPECT_NEAR(arc.startAngle, pi / 2, 1e-12);
}

TEST(TransformEntity, ThicknessFollowsTheAreaScaleOnEitherPath) {
  CircleEntity direct({0, 0}, 1);
  direct.thickness = 2;
  transformEntity(direct, Matrix4::scaling({3, 3, 1}));
  EXPECT_DOUBLE_EQ(direct.thickness, 6);

  CircleEntity tilted({0, 0}, 1);
  tilted.normal = {0, 0, -1};
  tilted.thickness = 2;
  transformEntity(tilted, Matrix4::scaling({3, 3, 1}));
  EXPECT_NEAR(tilted.thickness, 6, 1e-12);
  EXPECT_DOUBLE_EQ(tilted.radius, 3);

  // A line is no planar kind: its thickness too follows the direct rule.
  LineEntity line({0, 0}, {1, 0});
  line.thickness = 1;
  transformEntity(line, Matrix4::scaling({2, 8, 1}));
  EXPECT_DOUBLE_EQ(line.thickness, 4);
}

TEST(TransformEntity, AProjectionFlatteningTheNormalUsesTheWholeMatrix) {
  CircleEntity circle({2, 0}, 1);
  circle.normal = {1, 0, 0};
  circle.elevation = 3;
  circle.thickness = 4;
  transformEntity(circle, Matrix4::scaling({0, 1, 1}));
  EXPECT_EQ(circle.normal, (Vector3{1, 0, 0}));
  EXPECT_EQ(circle.elevation, 3);
  EXPECT_EQ(circle.thickness, 4);
  EXPECT_EQ(circle.center, (Vector2{0, 0}));
}

// Rotating a circle on its side about the world z axis keeps it in space:
// its world centre moves as the matrix says.
TEST(TransformEntity, AnOcsCircleLandsWhereTheMatrixSendsItsCentre) {
  CircleEntity circle({1, 2}, 1);
  circle.normal = {1, 0, 0};
  circle.elevation = 3;
  const Vector3 before = ocsFromNormal(circle.normal).toWorld({1, 2, 3});
  const Matrix4 m = Matrix4::translation({1, 1, 1}) * Matrix4::rotationZ(pi / 2);
  transformEntity(circle, m);
  EXPECT_TRUE(near(circle.normal, {0, 1, 0}, 1e-15));
  const Vector3 after = ocsFromNormal(circle.normal).toWorld({circle.center.x, circle.center.y, circle.elevation});
  EXPECT_TRUE(near(after, m.transformPoint(before), 1e-12));
}

TEST(WorldBounds, OwnBoundsWithoutAnOcsAndMappedCornersWithOne) {
  const CircleEntity flat({1, 1}, 1);
  EXPECT_EQ(flat.worldBounds(), flat.bounds());

  CircleEntity down({1, 1}, 1);
  down.normal = {0, 0, -1};
  EXPECT_EQ(down.worldBounds(), (math::Bounds2{{-2, 0}, {0, 2}}));

  PointEntity noGeometry({0, 0});
  noGeometry.normal = {0, 0, -1};
  EXPECT_FALSE(noGeometry.hasObjectCoordinateSystem());
}

TEST(DistanceToInDrawing, PointsAreMovedOntoThePlaneOrMeasuredToTheBoxEdgeOn) {
  CircleEntity down({1, 0}, 1);
  down.normal = {0, 0, -1};
  // The OCS centre (1, 0) is the drawing point (-1, 0).
  EXPECT_DOUBLE_EQ(down.distanceToInDrawing({-1, 0}), 1);
  EXPECT_DOUBLE_EQ(down.distanceToInDrawing({-4, 0}), 2);

  // Standing upright: its world box is the segment x in [-1, 1] at y 0.
  CircleEntity upright({0, 0}, 1);
  upright.normal = {0, 1, 0};
  EXPECT_DOUBLE_EQ(upright.distanceToInDrawing({0.5, 0}), 0);
  EXPECT_DOUBLE_EQ(upright.distanceToInDrawing({4, 4}), 5);
}

TEST(WrapAngle, SnapsNothingNearAFullTurn) {
  EXPECT_DOUBLE_EQ(wrapAngle(-0.5), 2 * pi - 0.5);
  EXPECT_EQ(wrapAngle(4 * pi), 0);
  EXPECT_EQ(wrapAngle(2 * pi - 1e-13), 2 * pi - 1e-13);
  EXPECT_EQ(normalizeAngle(2 * pi - 1e-13), 0);
  EXPECT_GE(wrapAngle(1e300), 0);
}

}  // namespace
}  // namespace torv::engine
