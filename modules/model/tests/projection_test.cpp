/*
 * Exercises projection of body and sketch geometry onto a sketch frame. It covers edges and
 * vertices, circles and arcs that come out as circles, ellipses or splines by how they face the
 * view, and section curves where a plane cuts a body. It also covers entities carried from one
 * sketch's frame onto another. A SketchFrame is origin, x, y and normal; a world point maps to its
 * offset from the origin measured along x and y. In the cases here, curves with no matching entity
 * become fit splines through 13 samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/geom/section.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_projection.hpp"

namespace torv::kest::model {
namespace {

using testing::expectNear;
using testing::expectRefusal;
using testing::ok;


const SketchFrame kTop{};  // the XY plane seen from +Z
// Looking up from below: y turns to −Y and the normal to −Z.
const SketchFrame kFromBelow{{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
const SketchFrame kSide{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};  // the YZ plane

// Turns the XY frame by angle about X, so a circle on XY is seen squashed along y by cos(angle).
SketchFrame tiltedAboutX(double angle) {
  return {{0, 0, 0}, {1, 0, 0}, {0, std::cos(angle), std::sin(angle)}, {0, -std::sin(angle), std::cos(angle)}};
}

// A cylinder of radius 2 about Z whose top circle lies at z = 5, as the checks below read it.
geom::Body cylinderBody() { return core::valueOf(geom::makeCylinder(geom::Frame{}, 2, 5)); }

// The first edge of the body whose geometry passes `pick`.
int edgeWhere(const geom::Body& body, bool (*pick)(const geom::EdgeGeometry&)) {
  // Returns 0 after recording the failure, so the test goes on with a valid index.
  for (int e = 0; e < body.edgeCount(); ++e)
    if (pick(core::valueOf(geom::edgeGeometry(body, e)))) return e;
  ADD_FAILURE() << "no such edge";
  return 0;
}

// A copy: the entity often lives in a temporary result.
template <class Kind>
Kind as(const sketch::Entity& e) {
  // std::get throws if the kind is wrong, after this line has already reported the actual index.
  EXPECT_TRUE(std::holds_alternative<Kind>(e)) << "kind " << e.index();
  return std::get<Kind>(e);
}

TEST(ProjectEdge, StraightEdgesBecomeLinesOrPointsAlongTheNormal) {
  const geom::Body box = testing::box(10);
  // A vertical box edge, seen from above, collapses to the point under its start.
  int along = edgeWhere(box, [](const geom::EdgeGeometry& g) { return std::abs(g.axis.z) > 0.5; });
  // A top edge along X, length 10, seen from above as a line of the same length.
  int across = edgeWhere(box, [](const geom::EdgeGeometry& g) { return std::abs(g.axis.x) > 0.5 && g.start.z > 5; });
  const auto& point = as<sketch::Point>(ok(projectEdge(box, along, kTop)));
  const geom::EdgeGeometry g = core::valueOf(geom::edgeGeometry(box, along));
  expectNear(point.at, {g.start.x, g.start.y}, "end-on");
  const auto& line = as<sketch::Line>(ok(projectEdge(box, across, kTop)));
  EXPECT_NEAR(math::distance(line.start, line.end), 10, 1e-9);
  // On the YZ frame x is world Y and y is world Z, so a vertex shows as (y, z).
  const auto& vertex = as<sketch::Point>(ok(projectVertex(box, 0, kSide)));
  const math::Vector3 v = core::valueOf(geom::vertexPoint(box, 0));
  expectNear(vertex.at, {v.y, v.z}, "vertex on YZ");
}

TEST(ProjectEdge, CirclesBecomeCirclesEllipsesOrSplinesByTheirTilt) {
  const geom::Body cylinder = cylinderBody();
  int top = edgeWhere(cylinder, [](const geom::EdgeGeometry& g) { return g.curve == geom::CurveKind::circle && g.center.z > 1; });
  // Seen straight down its axis, the top circle stays a circle of radius 2.
  const auto& circle = as<sketch::Circle>(ok(projectEdge(cylinder, top, kTop)));
  expectNear(circle.center, {0, 0}, "centre");
  EXPECT_NEAR(circle.radius, 2, 1e-12);

  const double tilt = 0.4;
  // Tilting the view by 0.4 about X keeps the X radius at 2 and shortens the other to 2 cos(0.4).
  const auto& ellipse = as<sketch::Ellipse>(ok(projectEdge(cylinder, top, tiltedAboutX(tilt))));
  EXPECT_NEAR(ellipse.radius_x, 2, 1e-12);
  EXPECT_NEAR(ellipse.radius_y, 2 * std::cos(tilt), 1e-12);
  EXPECT_NEAR(std::abs(std::cos(ellipse.rotation)), 1, 1e-12);  // the major axis stays along X

  // Seen from the side the circle is edge-on and comes back as a fit spline without parameters.
  const auto& spline = as<sketch::Spline>(ok(projectEdge(cylinder, top, kSide)));
  EXPECT_TRUE(spline.fit);
  EXPECT_TRUE(spline.parameters.empty());
  // A closed edge seen edge-on: 13 samples on a segment, the last repeating the first.
  ASSERT_EQ(spline.points.size(), 13u);
  expectNear(spline.points.front(), spline.points.back(), "closed", 1e-9);
  for (const math::Vector2& p : spline.points) {
    // Every sample sits at the circle's height 5 in view y and within its radius in view x.
    EXPECT_NEAR(p.y, 5, 1e-9);
    EXPECT_LE(std::abs(p.x), 2 + 1e-9);
  }
}

TEST(ProjectEdge, EllipseEdgeBecomesASplineThroughThirteenPoints) {
  // The cut of a cylinder by a slanted plane is bounded by an ellipse, which
  // straight down lies on the cylinder's circle.
  geom::PlaneSection cut = ok(geom::sectionByPlane(cylinderBody(), {0, 0, 2.5}, {0, 1, 1}));
  ASSERT_TRUE(cut.faces);
  int edge = edgeWhere(*cut.faces, [](const geom::EdgeGeometry& g) { return g.curve == geom::CurveKind::ellipse; });
  // Seen from above, the slanted ellipse becomes a 13-point spline with every sample on the
  // radius-2 circle.
  const auto& spline = as<sketch::Spline>(ok(projectEdge(*cut.faces, edge, kTop)));
  ASSERT_EQ(spline.points.size(), 13u);
  expectNear(spline.points.front(), spline.points.back(), "closed", 1e-9);
  for (const math::Vector2& p : spline.points) EXPECT_NEAR(p.length(), 2, 1e-9);
}

TEST(ProjectCircle, ArcFacingAwayKeepsRunningCounterClockwiseOverTheSamePoints) {
  // A quarter from +X to +Y about -Z runs three quarters clockwise seen from +Z.
  auto seen = projectCircle({0, 0, 0}, {0, 0, -1}, 1, false, {1, 0, 0}, {0, 1, 0}, kTop);
  ASSERT_TRUE(seen);
  const auto& arc = as<sketch::Arc>(*seen);
  EXPECT_NEAR(arc.start, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(arc.end, 0, 1e-12);
  // With the axis toward the viewer the quarter keeps its ends, running from 0 to pi/2.
  auto facing = projectCircle({0, 0, 0}, {0, 0, 1}, 1, false, {1, 0, 0}, {0, 1, 0}, kTop);
  EXPECT_NEAR(as<sketch::Arc>(*facing).start, 0, 1e-12);
  EXPECT_NEAR(as<sketch::Arc>(*facing).end, std::numbers::pi / 2, 1e-12);
  // A circle whose axis lies in the view plane is seen edge-on and gives no entity.
  EXPECT_FALSE(projectCircle({0, 0, 0}, {1, 0, 0}, 1, true, {}, {}, kTop));
}

TEST(ProjectCircle, TiltedArcBecomesAnEllipticalArcBetweenItsEnds) {
  const double tilt = std::numbers::pi / 3;  // axis (0, -sin, cos): seen squashed along Y by cos
  const math::Vector3 axis{0, -std::sin(tilt), std::cos(tilt)};
  const math::Vector3 start{1, 0, 0};
  const math::Vector3 end{0, std::cos(tilt), std::sin(tilt)};  // a quarter on from start about the axis
  // The end lies a quarter turn on from the start, so the projection must run from (1, 0) to (0,
  // cos(pi/3)) = (0, 0.5).
  auto seen = projectCircle({0, 0, 0}, axis, 1, false, start, end, kTop);
  ASSERT_TRUE(seen);
  const auto& arc = as<sketch::EllipticalArc>(*seen);
  // Squashed along y by cos(pi/3) = 0.5, while x keeps the radius 1.
  EXPECT_NEAR(arc.radius_y, 0.5, 1e-12);
  sketch::Ellipse ellipse{arc.center, arc.radius_x, arc.radius_y, arc.rotation};
  expectNear(ellipse.pointAt(arc.start), {1, 0}, "start", 1e-12);
  expectNear(ellipse.pointAt(arc.end), {0, 0.5}, "end", 1e-12);
}

TEST(SplineThrough, DropsRepeatsAndFallsBackToAPoint) {
  // A point 5e-10 from its neighbour and an exact repeat are dropped, leaving three distinct
  // points.
  const auto& spline = as<sketch::Spline>(splineThrough({{0, 0}, {0, 5e-10}, {1, 0}, {1, 0}, {2, 1}}));
  EXPECT_EQ(spline.points, (std::vector<math::Vector2>{{0, 0}, {1, 0}, {2, 1}}));
  // Fewer than two distinct points give a Point instead of a spline; an empty list gives one at
  // the origin.
  EXPECT_EQ(as<sketch::Point>(splineThrough({{3, 4}, {3, 4}})).at, (math::Vector2{3, 4}));
  EXPECT_EQ(as<sketch::Point>(splineThrough({})).at, (math::Vector2{0, 0}));
}

TEST(SectionCurves, CutsBoxesIntoLinesAndCylindersIntoCircles) {
  SketchFrame middle = kTop;
  middle.origin = {0, 0, 5};
  // Cut halfway up the 10 mm box: four lines round a 10 by 10 square, 40 in all.
  auto square = ok(sectionCurves(testing::box(10), middle));
  ASSERT_EQ(square.size(), 4u);
  double length = 0;
  for (const sketch::Entity& e : square) {
    const auto& line = as<sketch::Line>(e);
    length += math::distance(line.start, line.end);
  }
  EXPECT_NEAR(length, 40, 1e-9);
  auto round = ok(sectionCurves(cylinderBody(), middle));
  ASSERT_EQ(round.size(), 1u);
  EXPECT_NEAR(as<sketch::Circle>(round[0]).radius, 2, 1e-9);
  // A plane above the box cuts nothing, which gives an empty result, not an error.
  middle.origin = {0, 0, 50};
  EXPECT_TRUE(ok(sectionCurves(testing::box(10), middle)).empty());
  expectRefusal(sectionCurves(geom::Body(), middle), core::code::refused, "no body to section");
}

TEST(ProjectedEntity, ParallelSketchFacingTheOtherWayMirrorsCurves) {
  // Seen from below, y flips: centre (1, 2) becomes (1, −2) and the radius stays.
  const auto& circle = as<sketch::Circle>(ok(projectedEntity(sketch::Circle{{1, 2}, 3}, kTop, kFromBelow)));
  EXPECT_EQ(circle.center, (math::Vector2{1, -2}));
  EXPECT_EQ(circle.radius, 3);
  // The quarter from (1, 0) to (0, 1) is seen from (1, 0) to (0, -1); it
  // still runs counter-clockwise, now from (0, -1).
  const auto& arc = as<sketch::Arc>(ok(projectedEntity(sketch::Arc{{0, 0}, 1, 0, std::numbers::pi / 2}, kTop, kFromBelow)));
  EXPECT_NEAR(arc.start, -std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(arc.end, 0, 1e-12);
  EXPECT_EQ(arc.radius, 1);
  const auto& ellipse = as<sketch::Ellipse>(ok(projectedEntity(sketch::Ellipse{{0, 0}, 2, 1, 0.3}, kTop, kFromBelow)));
  EXPECT_NEAR(ellipse.rotation, -0.3, 1e-12);
  const auto& part =
      as<sketch::EllipticalArc>(ok(projectedEntity(sketch::EllipticalArc{{0, 0}, 2, 1, 0, 0.5, 1.5}, kTop, kFromBelow)));
  // The elliptical arc 0.5..1.5 becomes −1.5..−0.5 by the same negate-and-swap.
  EXPECT_EQ(part.start, -1.5);
  EXPECT_EQ(part.end, -0.5);
}

TEST(ProjectedEntity, TurnedParallelSketchTurnsEllipsesAndKeepsSplineData) {
  // Origin (5, 0, 7), with x along world Y and y along −X: a quarter turn about Z in a parallel
  // plane.
  SketchFrame turned{{5, 0, 7}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  const auto& ellipse = as<sketch::Ellipse>(ok(projectedEntity(sketch::Ellipse{{0, 0}, 2, 1, 0.3}, kTop, turned)));
  // The quarter turn subtracts pi/2 from the rotation. The world origin, taken relative to (5, 0,
  // 7), gives centre (0, 5).
  EXPECT_NEAR(ellipse.rotation, 0.3 - std::numbers::pi / 2, 1e-12);
  expectNear(ellipse.center, {0, 5}, "centre");
  sketch::Spline spline{{{0, 0}, {1, 0}, {2, 1}}, true, {0, 0.4, 1}};
  const auto& seen = as<sketch::Spline>(ok(projectedEntity(spline, kTop, turned)));
  EXPECT_TRUE(seen.fit);
  EXPECT_EQ(seen.parameters, spline.parameters);
  // World (2, 1, 0) less the origin is (−3, 1, −7), which reads as 1 along x and 3 along y.
  expectNear(seen.points[2], {1, 3}, "last point");
}

TEST(ProjectedEntity, SketchAtRightAnglesTakesPointsAndLinesOnly) {
  // Top-sketch points lie at world (x, y, 0), and on the side frame x is world Y and y is world Z,
  // so each point shows as (its y, 0).
  const auto& line = as<sketch::Line>(ok(projectedEntity(sketch::Line{{0, 1}, {3, 2}}, kTop, kSide)));
  expectNear(line.start, {1, 0}, "start");
  expectNear(line.end, {2, 0}, "end");
  // A line along X is seen end-on and becomes one point.
  const auto& point = as<sketch::Point>(ok(projectedEntity(sketch::Line{{0, 1}, {3, 1}}, kTop, kSide)));
  expectNear(point.at, {1, 0}, "end-on");
  // Curves other than points and lines need a parallel frame.
  expectRefusal(projectedEntity(sketch::Circle{{0, 0}, 1}, kTop, kSide), core::code::refused,
                "a curve of another sketch can be projected only onto a plane parallel to its own");
}

TEST(FacePlaneOf, FlatFacesGiveTheirPlaneAndCurvedOnesAreRefused) {
  const geom::Body box = testing::box(10);
  bool sawTop = false;
  for (int f = 0; f < box.faceCount(); ++f) {
    FacePlane plane = ok(facePlaneOf(box, f));
    // Faces other than the top are skipped by their normal, so only the top face's plane is
    // checked.
    if (plane.normal.z < 0.5) continue;
    sawTop = true;
    // The box spans 0 to 10, so its top face lies at z = 10.
    expectNear(plane.origin, {0, 0, 10}, "origin");
    expectNear(plane.normal, {0, 0, 1}, "normal");
    expectNear(plane.x, {1, 0, 0}, "x");
  }
  EXPECT_TRUE(sawTop);
  const geom::Body cylinder = cylinderBody();
  int side = -1;
  for (int f = 0; f < cylinder.faceCount(); ++f)
    if (core::valueOf(geom::faceGeometry(cylinder, f)).surface == geom::SurfaceKind::cylinder) side = f;
  expectRefusal(facePlaneOf(cylinder, side), core::code::refused, "the face is not flat: a sketch lies on a plane");
}

TEST(PlaneThrough, NormalisesAndPicksAnXDirectionInThePlane) {
  const struct {
    const char* what;
    math::Vector3 point, normal;
    bool keep;
    FacePlane plane;
  } cases[] = {
      {"up", {3, 4, 5}, {0, 0, 2}, false, {{0, 0, 5}, {0, 0, 1}, {1, 0, 0}}},
      {"up, keeping the point", {3, 4, 5}, {0, 0, 2}, true, {{3, 4, 5}, {0, 0, 1}, {1, 0, 0}}},
      {"along X", {3, 4, 5}, {1, 0, 0}, false, {{3, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"slanted", {0, 0, 0}, {1, 0, 1}, false, {{0, 0, 0}, {std::sqrt(0.5), 0, std::sqrt(0.5)}, {std::sqrt(0.5), 0, -std::sqrt(0.5)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without keep the origin is the point of the plane nearest the world origin: (3, 4, 5) with
    // normal Z gives (0, 0, 5). With keep the given point is used, and the normal is scaled to
    // unit length either way.
    FacePlane plane = planeThrough(c.point, c.normal, c.keep);
    expectNear(plane.origin, c.plane.origin, "origin");
    expectNear(plane.normal, c.plane.normal, "normal");
    expectNear(plane.x, c.plane.x, "x");
  }
}

}  // namespace
}  // namespace torv::kest::model
