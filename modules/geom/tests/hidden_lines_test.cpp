/*
 * Tests for projectHiddenLines, which turns pieces (a body or 3D outlines and polylines) into
 * view-plane polylines, split into visible and hidden lists, for a parallel view. Each returned
 * entry carries its piece's key, one entry per piece in input order, and each polyline has a
 * matching optional exact arc at the same index. The tests check box and cylinder edges, the
 * direction of stored arcs, occlusion between bodies, dropping of degenerate input, and the
 * tangent-edge switch. They also check sampling tolerance fallback and the two error paths: a view
 * direction that is not finite, and a kernel failure.
 */
#include "torv/geom/hidden_lines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>

#include "fixtures.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;

// Arcs run from 0 to 2π when full, so full-circle sweeps and angles are compared against this.
constexpr double kTwoPi = 2 * std::numbers::pi;

// Only the key and body are set, so the piece adds none of its own outlines or polylines.
HiddenLinePiece pieceOf(const Body& body, std::uint64_t key = 1) {
  HiddenLinePiece piece;
  piece.key = key;
  piece.body = &body;
  return piece;
}

// Looking down -z with x to the right.
const HiddenLineView top{};

// An empty piece list is not an error; it gives an empty result.
TEST(HiddenLines, NoPiecesGiveNothing) {
  auto curves = expectValue(projectHiddenLines({}, top, 0.005, false));
  EXPECT_TRUE(curves.empty());
}

// The vertical edges of the box project to single points and its bottom edges fall under its top
// ones, so only the four top edges are expected as visible lines.
TEST(HiddenLines, BoxFromAboveShowsFourStraightVisibleEdges) {
  Body body = box(10, 20, 30);
  auto curves = expectValue(projectHiddenLines({pieceOf(body, 7)}, top, 0.005, false));
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].key, 7u);
  // visible and visibleArcs are parallel lists, so their sizes must match before they are indexed
  // together.
  ASSERT_EQ(curves[0].visible.size(), curves[0].visibleArcs.size());
  EXPECT_EQ(curves[0].visible.size(), 4u);
  for (std::size_t i = 0; i < curves[0].visible.size(); ++i) {
    // A straight edge comes out as just its two end points, with no arc.
    EXPECT_EQ(curves[0].visible[i].size(), 2u);
    EXPECT_FALSE(curves[0].visibleArcs[i].has_value());
  }
}

// A tolerance of 0 is used here; a later test shows that it falls back to sampling at 0.001.
TEST(HiddenLines, FullCircleHasAnExactArc) {
  Body cylinder = expectValue(makeCylinder(testing::world, 5, 10));
  auto curves = expectValue(projectHiddenLines({pieceOf(cylinder)}, top, 0, false));
  ASSERT_EQ(curves.size(), 1u);
  int full = 0;
  for (const auto& arc : curves[0].visibleArcs) {
    if (!arc || !arc->full) continue;
    ++full;
    // Exact equality: a full arc's bounds are expected to be exactly 0 and kTwoPi, not merely
    // close.
    EXPECT_EQ(arc->start, 0.0);
    EXPECT_EQ(arc->end, kTwoPi);
    // Seen along the cylinder's axis the circle is not foreshortened, so the minor-to-major ratio
    // is 1 and the major axis is as long as the radius, 5.
    EXPECT_NEAR(arc->ratio, 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(arc->majorAxis.x, arc->majorAxis.y), 5.0, 1e-9);
  }
  EXPECT_GE(full, 1);
}

// With axis (0, 0, -1) and x (1, 0, 0), the circle's y direction is z × x = (0, -1, 0), so
// parameter π/2 lands at (0, -5, 0).
TEST(HiddenLines, ClockwiseHalfCircleIsStoredCounterClockwise) {
  // From (5, 0) through (0, -5) to (-5, 0): clockwise as the viewer sees it.
  const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1), gp_Dir(1, 0, 0)), 5);
  Body half(TopoDS_Shape(BRepBuilderAPI_MakeEdge(circle, 0, std::numbers::pi).Edge()));
  auto curves = expectValue(projectHiddenLines({pieceOf(half)}, top, 0.005, false));
  ASSERT_EQ(curves[0].visibleArcs.size(), 1u);
  ASSERT_TRUE(curves[0].visibleArcs[0].has_value());
  const ProjectedArc& arc = *curves[0].visibleArcs[0];
  EXPECT_FALSE(arc.full);
  // The counter-clockwise sweep from start to end passes below the centre.
  const double direction = std::atan2(arc.majorAxis.y, arc.majorAxis.x);
  // The counter-clockwise sweep from start to end, wrapped into [0, 2π); a half circle must give
  // π.
  const double sweep = std::fmod(arc.end - arc.start + kTwoPi, kTwoPi);
  EXPECT_NEAR(sweep, std::numbers::pi, 1e-6);
  // The angle at mid-sweep is the major axis direction plus start plus half the sweep; its sine of
  // -1 puts that point below the centre, where the input curve passed.
  EXPECT_NEAR(std::sin(direction + arc.start + sweep / 2), -1.0, 1e-6);
}

// A piece with neither body nor lines still gets an entry with its key, and the entries keep the
// input order.
TEST(HiddenLines, NullPieceKeepsItsKeyBesideOthers) {
  Body body = box(10, 10, 10);
  HiddenLinePiece empty;
  empty.key = 3;
  auto curves = expectValue(projectHiddenLines({empty, pieceOf(body, 4)}, top, 0.005, false));
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].key, 3u);
  EXPECT_TRUE(curves[0].visible.empty() && curves[0].hidden.empty());
  EXPECT_FALSE(curves[1].visible.empty());
}

// The front box sits 20 above the back one on the same footprint, so looking down -z it covers
// every edge of the back box.
TEST(HiddenLines, FrontBoxHidesTheEdgesOfOneBehind) {
  Body front = box(10, 10, 10, {.origin = {0, 0, 20}});
  Body back = box(10, 10, 10);
  auto curves = expectValue(projectHiddenLines({pieceOf(front, 1), pieceOf(back, 2)}, top, 0.005, false));
  EXPECT_TRUE(curves[1].visible.empty());
  EXPECT_FALSE(curves[1].hidden.empty());
}

// Two-point outlines, outlines that collapse to two distinct points, and zero-length polylines all
// give no lines.
TEST(HiddenLines, DegenerateOutlinesAndPolylinesAddNothing) {
  HiddenLinePiece piece;
  const math::Vector3 p{1, 1, 0}, q{2, 1, 0};
  piece.outlines = {{p, q}, {p, p, q, q}};
  piece.polylines = {{p, p}};
  auto curves = expectValue(projectHiddenLines({piece}, top, 0.005, false));
  EXPECT_TRUE(curves[0].visible.empty());
  HiddenLinePiece square;
  // A closed outline with one point repeated: the repeat is dropped and the closing side back to
  // the first point is drawn, giving four lines.
  square.outlines = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  curves = expectValue(projectHiddenLines({square}, top, 0.005, false));
  EXPECT_EQ(curves[0].visible.size(), 4u);
}

// The view-plane position of a model point under a parallel view with the
// given unit axes.
math::Vector2 projected(const math::Vector3& p, const math::Vector3& x, const math::Vector3& y) {
  // Parallel projection: the view-plane coordinates are the point's components along the view's x
  // and y axes.
  return {math::dot(p, x), math::dot(p, y)};
}

// Points within 1e-6 of each other count as the same.
bool near(math::Vector2 a, math::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; }

// Some polyline runs from `a` to `b`, either way.
bool hasLine(const std::vector<std::vector<math::Vector2>>& lines, math::Vector2 a, math::Vector2 b) {
  // Only a line's end points are compared, so a line's inner samples do not matter here.
  return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
    return (near(line.front(), a) && near(line.back(), b)) || (near(line.front(), b) && near(line.back(), a));
  });
}

TEST(HiddenLines, BoxAlongItsDiagonalShowsNineEdgesAndHidesThree) {
  // Seen from the (10, 10, 10) corner, the three edges meeting at the origin
  // are behind the box; both corners project onto the view's origin.
  Body body = box(10, 10, 10);
  // Only z and x are set; the frame is expected to make x perpendicular to z and to take y as z ×
  // x.
  HiddenLineView view;
  view.frame.z = {1, 1, 1};
  view.frame.x = {1, 0, 0};
  auto curves = expectValue(projectHiddenLines({pieceOf(body)}, view, 0.005, false));
  ASSERT_EQ(curves.size(), 1u);
  const auto& c = curves[0];
  EXPECT_EQ(c.visible.size(), 9u);
  EXPECT_EQ(c.hidden.size(), 3u);
  ASSERT_EQ(c.hiddenArcs.size(), c.hidden.size());
  // The x axis the test expects: (1, 0, 0) minus its part along (1, 1, 1), normalised, gives (2,
  // -1, -1)/√6; then y = z × x = (0, 1, -1)/√2.
  const math::Vector3 x = math::Vector3{2, -1, -1} * (1 / std::sqrt(6.0));
  const math::Vector3 y = math::Vector3{0, 1, -1} * (1 / std::sqrt(2.0));
  const math::Vector2 centre{0, 0};
  for (const math::Vector3 corner : {math::Vector3{10, 0, 0}, math::Vector3{0, 10, 0}, math::Vector3{0, 0, 10}}) {
    EXPECT_TRUE(hasLine(c.hidden, centre, projected(corner, x, y)));
    // The visible edge from the near corner runs the opposite way.
    EXPECT_TRUE(hasLine(c.visible, centre, projected(math::Vector3{10, 10, 10} - corner, x, y)));
  }
  // Worked check of that frame: (10, 0, 0)·x = 20/√6 = √(200/3), and (10, 0, 0)·y = 0.
  EXPECT_TRUE(near(projected({10, 0, 0}, x, y), {std::sqrt(200.0 / 3), 0}));
  for (const auto& line : c.hidden) EXPECT_EQ(line.size(), 2u);
  for (const auto& arc : c.hiddenArcs) EXPECT_FALSE(arc.has_value());
}

// The two lines where the fillet meets the flat faces are edges between tangent faces, drawn only
// when the last argument is true.
TEST(HiddenLines, TangentEdgesOfAFilletShowOnlyWhenAsked) {
  // A 10 mm box with its top front edge (along x at y 0, z 10) rounded by 2:
  // the fillet meets the top face along y 2 and the front face along z 8.
  const Body plain = box(10, 10, 10);
  BRepFilletAPI_MakeFillet fillet(plain.shape());
  for (TopExp_Explorer it(plain.shape(), TopAbs_EDGE); it.More(); it.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
    const gp_Pnt a = curve.Value(curve.FirstParameter()), b = curve.Value(curve.LastParameter());
    // Box corners are exact, so the top front edge can be picked out by exact coordinate
    // comparison of its end points.
    if (a.Y() == 0 && b.Y() == 0 && a.Z() == 10 && b.Z() == 10) fillet.Add(2, TopoDS::Edge(it.Current()));
  }
  Body rounded(fillet.Shape());
  HiddenLineView view;
  view.frame.z = {1, -1, 1};
  // This x is already perpendicular to z = (1, -1, 1), and y = z × x = (-1, 1, 2)/√6; the view
  // looks from the front and above, so both tangent lines face the eye.
  view.frame.x = {1, 1, 0};
  const math::Vector3 x = math::Vector3{1, 1, 0} * (1 / std::sqrt(2.0));
  const math::Vector3 y = math::Vector3{-1, 1, 2} * (1 / std::sqrt(6.0));
  const auto tangentLines = [&](const HiddenLineCurves& c) {
    return int(hasLine(c.visible, projected({0, 2, 10}, x, y), projected({10, 2, 10}, x, y))) +
           int(hasLine(c.visible, projected({0, 0, 8}, x, y), projected({10, 0, 8}, x, y)));
  };
  auto without = expectValue(projectHiddenLines({pieceOf(rounded)}, view, 0.005, false));
  auto with = expectValue(projectHiddenLines({pieceOf(rounded)}, view, 0.005, true));
  EXPECT_EQ(tangentLines(without[0]), 0);
  EXPECT_EQ(tangentLines(with[0]), 2);
  // Turning tangent edges on adds exactly these two visible lines and changes nothing hidden.
  EXPECT_EQ(with[0].visible.size(), without[0].visible.size() + 2);
  EXPECT_EQ(with[0].hidden.size(), without[0].hidden.size());
}

// Zero, negative, NaN and infinite tolerances must all sample exactly like 0.001, while 0.005 must
// sample differently, which shows the tolerance is applied.
TEST(HiddenLines, ToleranceNotAboveZeroOrNotFiniteSamplesAtAThousandth) {
  Body cylinder = expectValue(makeCylinder(testing::world, 5, 10));
  const auto visible = [&](double tolerance) {
    return expectValue(projectHiddenLines({pieceOf(cylinder)}, top, tolerance, false))[0].visible;
  };
  const auto fine = visible(0.001);
  for (double tolerance : {0.0, -1.0, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
    EXPECT_EQ(visible(tolerance), fine) << tolerance;
  }
  EXPECT_NE(visible(0.005), fine);
}

// A view direction with a NaN or infinite component is refused before the kernel is called, with
// this fixed message.
TEST(HiddenLines, ViewDirectionThatIsNotFiniteIsRefused) {
  Body body = box(10, 10, 10);
  const double nan = NAN, inf = INFINITY;
  for (const math::Vector3& z : {math::Vector3{nan, 0, 1}, math::Vector3{0, 0, inf}, math::Vector3{0, -inf, 0}}) {
    HiddenLineView bad;
    bad.frame.z = z;
    expectError(projectHiddenLines({pieceOf(body)}, bad, 0.005, false), core::code::refused,
                "the view direction is not a number");
  }
}

// Rows: x along z, x opposite to z and scaled, x zero, and z zero; each passes the finiteness
// check and fails inside the kernel.
TEST(HiddenLines, ViewWithXAlongZFailsInTheKernel) {
  Body body = box(10, 10, 10);
  struct Row {
    math::Vector3 z, x;
  };
  const Row rows[] = {{{0, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, -2}}, {{0, 0, 1}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}};
  for (const Row& row : rows) {
    HiddenLineView bad;
    bad.frame.z = row.z;
    bad.frame.x = row.x;
    auto curves = projectHiddenLines({pieceOf(body)}, bad, 0.005, false);
    ASSERT_TRUE(core::isError(curves));
    EXPECT_EQ(core::errorOf(curves).code, core::code::kernel);
    // The kernel's own text follows.
    const std::string prefix = "Hidden-line removal failed in the geometry kernel: ";
    const std::string& message = core::errorOf(curves).message;
    // rfind at position 0 checks that the message starts with the prefix, and the size check
    // requires the kernel's own text after it.
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size());
  }
}

}  // namespace
}  // namespace torv::geom
