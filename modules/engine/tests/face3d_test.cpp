/*
 * Tests Face3DEntity: a fourth corner near the third makes a triangle, and grips follow that
 * triangle or quad shape. Distance is measured to the face's edges. Translation moves corners in
 * 3D space, and clones keep the edge flags.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/engine/face3d.hpp"

namespace torv::engine {
namespace {

using math::Matrix4;
using math::Vector2;
using math::Vector3;

Face3DEntity unitSquare() { return Face3DEntity({0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}); }

TEST(Face3DEntity, ARepeatedFourthCornerMakesATriangleWhoseFourthCornerStillMoves) {
  // The fourth corner differs from the third only by 1e-11 in z, which still counts as a repeat.
  Face3DEntity face({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 2, 1e-11});
  EXPECT_TRUE(face.isTriangle());
  EXPECT_EQ(face.gripPoints().size(), 3u);
  // Grip 3 still moves the hidden fourth corner, keeping its z, and the face becomes a quad with
  // four grips. Index 4 changes nothing.
  face.moveGrip(3, {5, 5});
  EXPECT_EQ(face.corners[3], (Vector3{5, 5, 1e-11}));
  EXPECT_FALSE(face.isTriangle());
  EXPECT_EQ(face.gripPoints().size(), 4u);
  face.moveGrip(4, {9, 9});
  EXPECT_EQ(face.corners[3], (Vector3{5, 5, 1e-11}));
}

TEST(Face3DEntity, DistanceIsToTheEdgesNotTheArea) {
  const Face3DEntity face = unitSquare();
  // The square's centre is 0.5 from all four edges, and the first edge, along the bottom, wins.
  EXPECT_DOUBLE_EQ(face.distanceTo({0.5, 0.5}), 0.5);
  // The first of the equally near edges.
  EXPECT_EQ(face.closestPoint({0.5, 0.5}), (Vector2{0.5, 0}));
  EXPECT_EQ(face.closestPoint({2, 0.5}), (Vector2{1, 0.5}));
  // A triangle has no edge from its fourth corner.
  const Face3DEntity triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 4, 0});
  // From (1, 1) both legs are 1 away, and the hypotenuse x + y = 4 is 2 / √2 ≈ 1.41 away.
  EXPECT_DOUBLE_EQ(triangle.distanceTo({1, 1}), 1);
}

TEST(Face3DEntity, TransformMovesCornersInSpace) {
  Face3DEntity face = unitSquare();
  face.edgeFlags = 5;
  // Moving up by 3 raises every z by 3, but the box seen from above stays (0, 0) to (1, 1).
  face.transform(Matrix4::translation({0, 0, 3}));
  EXPECT_EQ(face.corners[2], (Vector3{1, 1, 4}));
  EXPECT_EQ(face.bounds(), (math::Bounds2{{0, 0}, {1, 1}}));
  const auto copy = face.clone();
  EXPECT_EQ(dynamic_cast<const Face3DEntity&>(*copy).edgeFlags, 5);
}

}  // namespace
}  // namespace torv::engine
