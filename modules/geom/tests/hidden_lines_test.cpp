#include "torv/geom/hidden_lines.hpp"

#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>

#include "fixtures.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectValue;

constexpr double kTwoPi = 2 * std::numbers::pi;

HiddenLinePiece pieceOf(const Body& body, std::uint64_t key = 1) {
  HiddenLinePiece piece;
  piece.key = key;
  piece.body = &body;
  return piece;
}

// Looking down -z with x to the right.
const HiddenLineView top{};

TEST(HiddenLines, NoPiecesGiveNothing) {
  auto curves = expectValue(projectHiddenLines({}, top, 0.005, false));
  EXPECT_TRUE(curves.empty());
}

TEST(HiddenLines, BoxFromAboveShowsFourStraightVisibleEdges) {
  Body body = box(10, 20, 30);
  auto curves = expectValue(projectHiddenLines({pieceOf(body, 7)}, top, 0.005, false));
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].key, 7u);
  ASSERT_EQ(curves[0].visible.size(), curves[0].visibleArcs.size());
  EXPECT_EQ(curves[0].visible.size(), 4u);
  for (std::size_t i = 0; i < curves[0].visible.size(); ++i) {
    EXPECT_EQ(curves[0].visible[i].size(), 2u);
    EXPECT_FALSE(curves[0].visibleArcs[i].has_value());
  }
}

TEST(HiddenLines, FullCircleHasAnExactArc) {
  Body cylinder = expectValue(makeCylinder(testing::world, 5, 10));
  auto curves = expectValue(projectHiddenLines({pieceOf(cylinder)}, top, 0, false));
  ASSERT_EQ(curves.size(), 1u);
  int full = 0;
  for (const auto& arc : curves[0].visibleArcs) {
    if (!arc || !arc->full) continue;
    ++full;
    EXPECT_EQ(arc->start, 0.0);
    EXPECT_EQ(arc->end, kTwoPi);
    EXPECT_NEAR(arc->ratio, 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(arc->majorAxis.x, arc->majorAxis.y), 5.0, 1e-9);
  }
  EXPECT_GE(full, 1);
}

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
  const double sweep = std::fmod(arc.end - arc.start + kTwoPi, kTwoPi);
  EXPECT_NEAR(sweep, std::numbers::pi, 1e-6);
  EXPECT_NEAR(std::sin(direction + arc.start + sweep / 2), -1.0, 1e-6);
}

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

TEST(HiddenLines, FrontBoxHidesTheEdgesOfOneBehind) {
  Body front = box(10, 10, 10, {.origin = {0, 0, 20}});
  Body back = box(10, 10, 10);
  auto curves = expectValue(projectHiddenLines({pieceOf(front, 1), pieceOf(back, 2)}, top, 0.005, false));
  EXPECT_TRUE(curves[1].visible.empty());
  EXPECT_FALSE(curves[1].hidden.empty());
}

TEST(HiddenLines, DegenerateOutlinesAndPolylinesAddNothing) {
  HiddenLinePiece piece;
  const math::Vector3 p{1, 1, 0}, q{2, 1, 0};
  piece.outlines = {{p, q}, {p, p, q, q}};
  piece.polylines = {{p, p}};
  auto curves = expectValue(projectHiddenLines({piece}, top, 0.005, false));
  EXPECT_TRUE(curves[0].visible.empty());
  HiddenLinePiece square;
  square.outlines = {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  curves = expectValue(projectHiddenLines({square}, top, 0.005, false));
  EXPECT_EQ(curves[0].visible.size(), 4u);
}

TEST(HiddenLines, ViewWithXAlongZFailsInTheKernel) {
  Body body = box(10, 10, 10);
  HiddenLineView bad;
  bad.frame.x = bad.frame.z;
  auto curves = projectHiddenLines({pieceOf(body)}, bad, 0.005, false);
  ASSERT_TRUE(core::isError(curves));
  EXPECT_EQ(core::errorOf(curves).code, core::code::kernel);
  EXPECT_EQ(core::errorOf(curves).message.rfind("Hidden-line removal failed in the geometry kernel", 0), 0u);
}

}  // namespace
}  // namespace torv::geom
