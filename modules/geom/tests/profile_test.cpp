/*
 * Checks the profile layer. It covers makeRegion building a planar sheet from loops given as
 * points with bulges, as pieces, or as an ellipse or spline, and refusing bad loops. It also
 * covers the two signed-area routines, planarFaceLoops reading a sheet back into loops,
 * commonPlane, and the loopWire and pieceEdge builders. Area is the main check: each face's area
 * is compared with a hand-worked value, and loops read back must rebuild a face of the same area.
 * Bulges follow tan(angle / 4), so 1 is a half circle and tan(π/8) a quarter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "fixtures.hpp"
#include "profile_internal.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/profile.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectValue;
using testing::areaOf;
using testing::rectangle;
using testing::world;

// The default gp_Ax2 has its origin at zero, Z along world Z and X along world X.
const gp_Ax2 kWorldAxes;

int edgesOf(const TopoDS_Shape& shape) {
  int n = 0;
  // The explorer visits an edge once per occurrence, so this counts occurrences, not distinct
  // edges.
  for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) ++n;
  return n;
}

// A straight piece: only the ends are set, and every other field keeps its default.
ProfilePiece line(math::Vector2 from, math::Vector2 to) {
  ProfilePiece piece;
  piece.start = from;
  piece.end = to;
  return piece;
}

TEST(ProfileRegion, TwoHalfCirclesMakeOneCircularFace) {
  ProfileLoop disc;
  // A diameter from (0,0) to (2,0) with two half-circle bulges gives radius 1 and area π. The two
  // arcs come out as a single edge.
  disc.points = {{0, 0}, {2, 0}};
  disc.bulges = {1, 1};
  const Body sheet = expectValue(makeRegion(world, {disc}));
  EXPECT_EQ(sheet.kind(), Body::Kind::surface);
  EXPECT_EQ(sheet.faceCount(), 1);
  EXPECT_EQ(sheet.edgeCount(), 1);
  EXPECT_NEAR(areaOf(sheet), M_PI, 1e-9);
}

TEST(ProfileRegion, HoleIsCutWhicheverLoopComesFirstAndWhicheverWayItRuns) {
  ProfileLoop hole = rectangle(2, 2, 4, 4);
  std::reverse(hole.points.begin(), hole.points.end());
  ProfileLoop outer = rectangle(0, 0, 10, 10);
  std::reverse(outer.points.begin(), outer.points.end());
  // Both loops are reversed and the hole is listed first; the area is 100 − 4 = 96 in either
  // order.
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {hole, outer}))), 96, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4)}))), 96, 1e-9);
}

TEST(ProfileRegion, PiecesDrawnBackwardsWithSmallGapsAreChained) {
  ProfileLoop loop;
  // Each piece runs against the loop's direction; the corners miss by 5e-6.
  auto segment = [](math::Vector2 from, math::Vector2 to) {
    ProfilePiece piece;
    piece.start = from;
    piece.end = to;
    return piece;
  };
  loop.pieces = {segment({10, 0}, {0, 0}), segment({10, 10}, {10, 5e-6}), segment({0, 10}, {10, 10}),
                 segment({0, 5e-6}, {0, 10})};
  // Corner gaps of 5e-6 are bridged, and the square's area of 100 comes out.
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop}))), 100, 1e-3);
  // Widening one gap to 2e-5 leaves the loop open.
  loop.pieces[1].end = {10, 2e-5};
  expectError(makeRegion(world, {loop}), core::code::refused, "a profile loop is open or too small");
}

TEST(ProfileRegion, EllipseAndSplineLoopsBoundFaces) {
  ProfileLoop ellipse;
  // The centre is (1,1), and the major axis vector has length 3. The ratio 0.5 gives a minor
  // semi-axis of 1.5, so the area is π · 3 · 1.5.
  ellipse.ellipse = EllipseArc2{{1, 1}, {3, 0}, 0.5, 0, 2 * M_PI};
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {ellipse}))), M_PI * 3 * 1.5, 1e-6);
  // Ending at π leaves only half the ellipse, which does not close.
  ellipse.ellipse->endAngle = M_PI;
  expectError(makeRegion(world, {ellipse}), core::code::refused, "a profile loop is open or too small");

  ProfileLoop closed;
  ProfilePiece spline;
  // Degree 2 with knots 0,0,0,1,1,1 is a single quadratic Bézier span; no weights are given.
  spline.spline = BSpline2{2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {5, 5}, {10, 0}}, {}};
  ProfilePiece chord;
  chord.start = {10, 0};
  chord.end = {0, 0};
  closed.pieces = {spline, chord};
  // The area under a parabola through its control triangle is 2/3 of it.
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {closed}))), 2.0 / 3.0 * 25, 1e-6);
}

TEST(ProfileRegion, RefusalsNameTheFault) {
  ProfileLoop bow;
  // In this order the sides (0,0)-(10,10) and (10,0)-(0,10) cross at (5,5).
  bow.points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  const struct {
    std::vector<ProfileLoop> loops;
    const char* says;
  } cases[] = {
      {{}, "an extrusion needs a profile"},
      {{ProfileLoop{.points = {{0, 0}, {1e-10, 0}}}}, "a profile loop is open or too small"},
      {{bow}, "the profile crosses itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(makeRegion(world, c.loops), core::code::refused, c.says);
  }
}

TEST(ProfileRegion, FullCircleIsRecognisedInEitherDirection) {
  ProfileLoop cw;
  cw.points = {{0, 0}, {0, 4}};
  // Bulges of −1 run the circle clockwise. The diameter of 4 gives area 4π, and the frame only
  // lifts the sheet to z = 7.
  cw.bulges = {-1, -1};
  const Body sheet = expectValue(makeRegion(Frame{{0, 0, 7}, {0, 0, 1}, {1, 0, 0}}, {cw}));
  EXPECT_EQ(sheet.edgeCount(), 1);
  EXPECT_NEAR(areaOf(sheet), 4 * M_PI, 1e-9);
}

TEST(ProfileLoopArea, CountsOnlyTheSegmentsTheLoopHas) {
  // The bulge after the last point of an open loop belongs to no segment.
  const ProfileLoop open{.points = {{0, 0}, {2, 0}}, .bulges = {0, 1}, .open = true};
  // Only the segment (0,0)-(2,0) with bulge 0 exists, so twice the area is 0.
  EXPECT_NEAR(open.twiceSignedArea(), 0, 1e-12);
  const ProfileLoop disc{.points = {{0, 0}, {2, 0}}, .bulges = {1, 1}};
  // Closed, the two half circles of radius 1 enclose π, and twice that is 2π.
  EXPECT_NEAR(disc.twiceSignedArea(), 2 * M_PI, 1e-12);
  // Pieces outrank the ellipse, spline and points left beside them.
  ProfileLoop pieces = disc;
  pieces.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 0, 2 * M_PI};
  pieces.pieces = {line({0, 0}, {1, 0})};
  // The single straight piece encloses nothing, so the result is exactly 0 despite the disc points
  // and ellipse beside it.
  EXPECT_EQ(pieces.twiceSignedArea(), 0);
}

TEST(ProfileLoopArea, PiecesListedAgainstTheLoopKeepTheirArea) {
  const double hexagon = 75 * std::sqrt(3.0);
  const ProfileLoop loop = testing::hexagonListedClockwise();
  // The free function, given axes, returns twice the area as a positive value, 150√3, although the
  // pieces are listed clockwise.
  EXPECT_NEAR(twiceSignedArea(kWorldAxes, loop), 2 * hexagon, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop}))), hexagon, 1e-9);
  // The hole is not taken for the outline, whichever loop comes first.
  const ProfileLoop hole = testing::circleLoop(0, 0, 2);
  // The radius-2 hole removes 4π.
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {hole, loop}))), hexagon - 4 * M_PI, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop, hole}))), hexagon - 4 * M_PI, 1e-9);
}

TEST(ProfileRegion, PiecesDrawnBackwardsWithoutGapsBoundTheFace) {
  // Listed counter-clockwise, each drawn clockwise, corners meeting exactly.
  ProfileLoop loop;
  loop.pieces = {line({10, 0}, {0, 0}), line({10, 10}, {10, 0}), line({0, 10}, {10, 10}), line({0, 0}, {0, 10})};
  // Only the size of the signed value is checked here: 2 · 100.
  EXPECT_NEAR(std::fabs(twiceSignedArea(kWorldAxes, loop)), 200, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop}))), 100, 1e-9);
  // With the 2 × 2 hole listed first, the area is 100 − 4.
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {rectangle(2, 2, 4, 4), loop}))), 96, 1e-9);
}

TEST(PlanarFaceLoops, DiscReadsBackAsTwoHalfCircles) {
  ProfileLoop disc;
  disc.points = {{0, 0}, {2, 0}};
  disc.bulges = {1, 1};
  const Body sheet = expectValue(makeRegion(world, {disc}));
  // One entry per face, each holding that face's loops.
  const auto loops = planarFaceLoops(sheet, world);
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ(loops->size(), 1u);
  ASSERT_EQ((*loops)[0].size(), 1u);
  const ProfileLoop& back = (*loops)[0][0];
  ASSERT_EQ(back.points.size(), 2u);
  // The circle comes back as two points 2 apart with equal half-circle bulges, of either sign.
  EXPECT_NEAR(std::fabs(back.bulges[0]), 1, 1e-12);
  EXPECT_EQ(back.bulges[0], back.bulges[1]);
  EXPECT_NEAR(math::distance(back.points[0], back.points[1]), 2, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {back}))), M_PI, 1e-9);
}

TEST(PlanarFaceLoops, RectangleWithHoleRoundTrips) {
  const Body sheet = expectValue(makeRegion(world, {rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4)}));
  const auto loops = planarFaceLoops(sheet, world);
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ((*loops)[0].size(), 2u);
  // The first loop read back is the outer one: twice 100 is 200.
  EXPECT_NEAR(std::fabs((*loops)[0][0].twiceSignedArea()), 200, 1e-9);
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, (*loops)[0]))), 96, 1e-9);
}

TEST(PlanarFaceLoops, EllipseOrSolidGivesNone) {
  ProfileLoop ellipse;
  ellipse.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 0, 2 * M_PI};
  // A face bounded by an ellipse gives no loops, and neither does an empty Body.
  EXPECT_FALSE(planarFaceLoops(expectValue(makeRegion(world, {ellipse})), world).has_value());
  EXPECT_FALSE(planarFaceLoops(Body{}, world).has_value());
}

TEST(CommonPlane, FacesMustShareOnePlane) {
  const Body sheet = expectValue(makeRegion(Frame{{0, 0, 3}, {0, 0, 1}, {1, 0, 0}}, {rectangle(0, 0, 1, 1)}));
  const auto plane = commonPlane(sheet);
  ASSERT_TRUE(plane.has_value());
  // The first value is a point on the plane and the second its normal, whose sign is not pinned.
  EXPECT_NEAR(plane->first.z, 3, 1e-12);
  EXPECT_NEAR(std::fabs(plane->second.z), 1, 1e-12);
  // A box's faces lie in six planes, and an empty body has no face at all.
  EXPECT_FALSE(commonPlane(testing::box(1, 1, 1)).has_value());
  EXPECT_FALSE(commonPlane(Body{}).has_value());
}

TEST(LoopWire, BulgeCircleIsOneCircularEdgeTurningWithTheBulges) {
  // Positive bulges turn counter-clockwise about +Z, so the circle's axis follows the bulges'
  // sign.
  const struct {
    ProfileLoop loop;
    double axisZ;
  } cases[] = {
      {ProfileLoop{.points = {{0, 0}, {2, 0}}, .bulges = {1, 1}}, 1},
      {ProfileLoop{.points = {{0, 0}, {2, 0}}, .bulges = {-1, -1}}, -1},
      // Four quarter arcs of one circle.
      {ProfileLoop{.points = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, .bulges = {std::tan(M_PI / 8), std::tan(M_PI / 8),
                                                                         std::tan(M_PI / 8), std::tan(M_PI / 8)}},
       1},
  };
  for (const auto& c : cases) {
    std::vector<PieceEdge> pieceEdges;
    // Loop index 3 only labels the piece edges this call records.
    const auto wire = loopWire(kWorldAxes, c.loop, &pieceEdges, 3);
    ASSERT_TRUE(wire.has_value());
    // However many arcs the circle is drawn in, it becomes one edge with one piece edge, for piece
    // 0.
    EXPECT_EQ(edgesOf(*wire), 1);
    ASSERT_EQ(pieceEdges.size(), 1u);
    EXPECT_EQ(pieceEdges[0].loop, 3);
    EXPECT_EQ(pieceEdges[0].piece, 0);
    BRepAdaptor_Curve curve(TopoDS::Edge(TopExp_Explorer(*wire, TopAbs_EDGE).Current()));
    ASSERT_EQ(curve.GetType(), GeomAbs_Circle);
    EXPECT_NEAR(curve.Circle().Axis().Direction().Z(), c.axisZ, 1e-12);
    // The circle starts at point 0.
    EXPECT_NEAR(curve.Value(curve.FirstParameter()).Distance(modelPoint(kWorldAxes, c.loop.points[0])), 0, 1e-12);
  }
}

TEST(LoopWire, ClosingPointThatRepeatsTheFirstIsSkipped) {
  ProfileLoop square = rectangle(0, 0, 1, 1);
  // The closing point repeats the first, giving five points for a square.
  square.points.push_back({0, 0});
  std::vector<PieceEdge> pieceEdges;
  const auto wire = loopWire(kWorldAxes, square, &pieceEdges, 0);
  ASSERT_TRUE(wire.has_value());
  EXPECT_TRUE(wire->Closed());
  // The repeat adds no zero-length edge: four edges, with the last piece numbered 3.
  EXPECT_EQ(edgesOf(*wire), 4);
  ASSERT_EQ(pieceEdges.size(), 4u);
  EXPECT_EQ(pieceEdges[3].piece, 3);
}

TEST(LoopWire, OpenFormsNeedFewerEdgesThanClosedOnes) {
  const ProfileLoop segment{.points = {{0, 0}, {1, 0}}, .open = true};
  const auto one = loopWire(kWorldAxes, segment, nullptr, 0);
  ASSERT_TRUE(one.has_value());
  // Open, two points give one segment.
  EXPECT_EQ(edgesOf(*one), 1);
  // Closed, the same points give two segments that meet at both ends only
  // when they are not degenerate.
  EXPECT_FALSE(loopWire(kWorldAxes, ProfileLoop{.points = {{0, 0}, {1e-10, 0}}}, nullptr, 0).has_value());
  ProfileLoop arc;
  arc.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 0, M_PI};
  // A half ellipse cannot close on its own, but as an open loop it is a valid wire.
  EXPECT_FALSE(loopWire(kWorldAxes, arc, nullptr, 0).has_value());
  arc.open = true;
  EXPECT_TRUE(loopWire(kWorldAxes, arc, nullptr, 0).has_value());
}

TEST(PieceEdge, SplineRangeIsClampedToTheCurveAndOutsideGivesNoEdge) {
  ProfilePiece piece;
  piece.spline = BSpline2{2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {5, 5}, {10, 0}}, {}};
  // The range is given backwards and reaches past the first knot; it is ordered and clamped to [0,
  // 0.75].
  piece.range = std::make_pair(0.75, -3.0);
  const auto clamped = pieceEdge(kWorldAxes, piece);
  ASSERT_TRUE(clamped.has_value());
  double first = 0, last = 0;
  BRep_Tool::Range(*clamped, first, last);
  EXPECT_DOUBLE_EQ(first, 0);
  EXPECT_DOUBLE_EQ(last, 0.75);
  piece.range = std::make_pair(1.5, 2.0);
  // A range lying wholly past the last knot, 1, gives no edge.
  EXPECT_FALSE(pieceEdge(kWorldAxes, piece).has_value());
  piece.range = std::make_pair(0.5, 0.5);
  // A range of zero length gives no edge either.
  EXPECT_FALSE(pieceEdge(kWorldAxes, piece).has_value());
  ProfilePiece flat;
  // Start and end angle are both 1, so the arc is empty.
  flat.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 1, 1};
  EXPECT_FALSE(pieceEdge(kWorldAxes, flat).has_value());
}

TEST(ProfileRegion, WeightedSplineIsAnExactQuarterCircle) {
  ProfilePiece quarter;
  // A rational quadratic whose middle weight √0.5 = cos 45° draws an exact quarter of the
  // radius-10 circle. Closed by the two radii, it bounds a quarter disc of 100π / 4 = 25π.
  quarter.spline = BSpline2{2, {0, 0, 0, 1, 1, 1}, {{10, 0}, {10, 10}, {0, 10}}, {1, std::sqrt(0.5), 1}};
  ProfileLoop loop;
  loop.pieces = {quarter, line({0, 10}, {0, 0}), line({0, 0}, {10, 0})};
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop}))), M_PI * 25, 1e-6);
}

TEST(ProfileRegion, EllipseArcPieceClosedByItsChord) {
  ProfilePiece half;
  // Centre at the origin, major semi-axis 4 along Y, minor 2. The half from 0 to π plus the chord
  // along the Y axis encloses π · 4 · 2 / 2.
  half.ellipse = EllipseArc2{{0, 0}, {0, 4}, 0.5, 0, M_PI};
  ProfileLoop loop;
  loop.pieces = {half, line({0, -4}, {0, 4})};
  EXPECT_NEAR(areaOf(expectValue(makeRegion(world, {loop}))), M_PI * 4 * 2 / 2, 1e-6);
  // Sampled at 65 points per edge, so only close to the exact value.
  EXPECT_NEAR(twiceSignedArea(kWorldAxes, loop), M_PI * 8, 0.02);
}

TEST(CommonPlane, ParallelFacesCountAsOnePlaneOnlyWithin1e7) {
  auto twoSquares = [](double dz) {
    TopoDS_Compound both;
    BRep_Builder builder;
    builder.MakeCompound(both);
    builder.Add(both, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), 0, 1, 0, 1).Face());
    // The second square faces −Z and sits 5 along X, so the two faces differ in height only by dz.
    builder.Add(both, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 0, dz), -gp::DZ()), 0, 1, 0, 1).Face());
    return Body(both);
  };
  // dz = 1e-6 is too far for one plane. dz = 1e-8 passes, and the normal comes out +Z even though
  // the second face points −Z.
  EXPECT_FALSE(commonPlane(twoSquares(1e-6)).has_value());
  const auto plane = commonPlane(twoSquares(1e-8));
  ASSERT_TRUE(plane.has_value());
  testing::expectNear(plane->second, {0, 0, 1});
}

TEST(PlanarFaceLoops, CircularHoleReadBackRebuildsTheSameArea) {
  // The Z axis (0,1,1) is not of unit length and lies halfway between world Y and Z.
  const Frame tilted{{1, 2, 3}, {0, 1, 1}, {1, 0, 0}};
  const Body sheet =
      expectValue(makeRegion(tilted, {rectangle(-10, -10, 10, 10), testing::circleLoop(2, 1, 3)}));
  const double area = areaOf(sheet);
  // A 20 × 20 square less a radius-3 circle: 400 − 9π.
  EXPECT_NEAR(area, 400 - 9 * M_PI, 1e-9);
  const auto loops = planarFaceLoops(sheet, tilted);
  ASSERT_TRUE(loops.has_value());
  ASSERT_EQ(loops->size(), 1u);
  ASSERT_EQ((*loops)[0].size(), 2u);
  const ProfileLoop& hole = (*loops)[0][1];
  // The circular hole reads back as two points, which fullCircle accepts as one circle.
  EXPECT_EQ(hole.points.size(), 2u);
  EXPECT_TRUE(fullCircle(hole).has_value());
  EXPECT_NEAR(areaOf(expectValue(makeRegion(tilted, (*loops)[0]))), area, 1e-9);
}

}  // namespace
}  // namespace torv::geom
