/*
 * Checks the distance queries on boxes. The queries cover the nearest point of a face, edge or
 * vertex to a point, the separation between subshapes of one or two bodies, and the perpendicular
 * distance from a face to a line or to a plane. Each test builds a box, picks a subshape by kind
 * and index, unwraps the result with expectValue and compares it with hand-worked numbers. The
 * last test fixes which refusal is reported when an id and a direction are both bad.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/geom/distance.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// The face of a 10-cube whose outward normal is +Z.
int topFace(const Body& b) {
  // Scans the faces in index order and returns the first whose axis has z above 0.5. On an
  // axis-aligned box only the +Z face passes, and -1 means that none did.
  for (int f = 0; f < b.faceCount(); ++f) {
    if (expectValue(faceGeometry(b, f)).axis.z > 0.5) return f;
  }
  return -1;
}

TEST(Distance, ClosestPointOnAFaceHasItsOutwardNormal) {
  const Body b = box(10, 10, 10);
  const SubshapeId top{SubshapeRef::face, topFace(b)};
  // The query point (3, 4, 15) lies over the face, so its foot is straight below at z = 10, which
  // gives a distance of 15 - 10 = 5.
  const ClosestPoint above = expectValue(closestPoint(b, top, {3, 4, 15}));
  expectNear(above.point, {3, 4, 10}, 1e-7);
  expectNear(above.normal, {0, 0, 1});
  EXPECT_NEAR(above.distance, 5, 1e-7);
  // The point (13, 4, 14) is outside the face's x range, so the nearest point is clamped onto the
  // edge at x = 10. The offset (3, 0, 4) has length 5, yet the reported normal is still the face's
  // +Z.
  const ClosestPoint outside = expectValue(closestPoint(b, top, {13, 4, 14}));
  expectNear(outside.point, {10, 4, 10}, 1e-7);
  expectNear(outside.normal, {0, 0, 1});
  EXPECT_NEAR(outside.distance, 5, 1e-7);
}

TEST(Distance, ClosestPointOnEdgesAndVerticesHasNoNormal) {
  const Body b = box(10, 10, 10);
  const ClosestPoint onEdge = expectValue(closestPoint(b, {SubshapeRef::edge, 0}, {20, 20, 20}));
  // Edges and vertices carry no outward normal, so the expected normal is the zero vector.
  expectNear(onEdge.normal, {});
  const math::Vector3 corner = expectValue(vertexPoint(b, 0));
  // Moving the corner by (3, 4, 0) puts the point 5 away, a 3-4-5 triangle, and the nearest point
  // is the corner itself.
  const ClosestPoint onVertex = expectValue(closestPoint(b, {SubshapeRef::vertex, 0}, corner + math::Vector3{3, 4, 0}));
  expectNear(onVertex.point, corner);
  expectNear(onVertex.normal, {});
  EXPECT_DOUBLE_EQ(onVertex.distance, 5);
}

TEST(Distance, BetweenSubshapesOfTwoBodiesAndOfOneWithItself) {
  const Body a = box(1, 1, 1);
  // The second unit box is placed by a frame whose origin is at x = 4, which leaves a gap between
  // the two boxes; only a lower bound on the distance is checked.
  const Body b = box(1, 1, 1, {{4, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  const Separation apart = expectValue(distanceBetween(a, {SubshapeRef::vertex, 0}, b, {SubshapeRef::face, 0}));
  EXPECT_GT(apart.distance, 2.9);
  // A subshape measured against itself is at distance zero.
  const Separation self = expectValue(distanceBetween(a, {SubshapeRef::edge, 3}, a, {SubshapeRef::edge, 3}));
  EXPECT_NEAR(self.distance, 0, 1e-9);
}

TEST(Distance, ToAFarLineAndAPlaneAreThePerpendicularDistances) {
  const Body b = box(1, 1, 1);
  const SubshapeId top{SubshapeRef::face, topFace(b)};
  // The line runs along x at y = 0.5 and z = 101, over the top face at z = 1. The perpendicular
  // distance is therefore 101 - 1 = 100, however far along the line the given point lies.
  const Separation line = expectValue(distanceToLine(b, top, {1000, 0.5, 101}, {1, 0, 0}));
  EXPECT_NEAR(line.distance, 100, 1e-7);
  // The plane through z = 7 with normal (0, 0, -3) lies 6 above the top face. The normal need not
  // be of unit length, and the plane's side of the pair is reported at z = 7.
  const Separation plane = expectValue(distanceToPlane(b, top, {0, 0, 7}, {0, 0, -3}));
  EXPECT_NEAR(plane.distance, 6, 1e-7);
  EXPECT_NEAR(plane.onSecond.z, 7, 1e-9);
  // A plane at the top face's own height z = 1 touches the face, so the distance is zero.
  const Separation inPlane = expectValue(distanceToPlane(b, top, {5, 5, 1}, {0, 0, 1}));
  EXPECT_NEAR(inPlane.distance, 0, 1e-9);
}

TEST(Distance, TinyButNonZeroDirectionsStillMeasure) {
  // Only directions shorter than 1e-12 are refused; anything longer is a direction.
  const Body b = box(1, 1, 1);
  const SubshapeId top{SubshapeRef::face, topFace(b)};
  // A direction of length 5e-11 is above the 1e-12 cut-off, so the line along x at z = 11 is
  // measured as usual: 11 - 1 = 10.
  const Separation line = expectValue(distanceToLine(b, top, {0, 0.5, 11}, {5e-11, 0, 0}));
  EXPECT_NEAR(line.distance, 10, 1e-7);
  const Separation plane = expectValue(distanceToPlane(b, top, {0, 0, 7}, {0, 0, 5e-11}));
  EXPECT_NEAR(plane.distance, 6, 1e-7);
}

TEST(Distance, BadIdsComeBeforeBadDirections) {
  const Body b = box(1, 1, 1);
  // Face 0 exists on a box, so these two calls are refused for the zero direction and the zero
  // normal alone.
  expectError(distanceToLine(b, {SubshapeRef::face, 0}, {}, {}), core::code::refused, "the line has no direction");
  expectError(distanceToPlane(b, {SubshapeRef::face, 0}, {}, {}), core::code::refused, "the plane has no normal");
  // Face 9 is past the box's six faces and the direction is zero as well; the id refusal is the
  // one reported.
  expectError(distanceToLine(b, {SubshapeRef::face, 9}, {}, {}), core::code::refused, "no such face");
  // A box has vertices 0 to 7, so vertex 8 does not exist.
  expectError(closestPoint(b, {SubshapeRef::vertex, 8}, {}), core::code::refused, "no such vertex");
  // Both ids are bad here (a box has edges 0 to 11), and the message names the edge, the first of
  // the pair.
  expectError(distanceBetween(b, {SubshapeRef::edge, 12}, b, {SubshapeRef::face, 9}), core::code::refused,
              "no such edge");
}

}  // namespace
}  // namespace torv::geom
