/*
 * Tests the split feature, which divides bodies, or only their faces, by origin planes, flat tool
 * faces, tool bodies or sketch curves. One piece keeps the original body id and the rest are added
 * to the root component after it, in an order set by the cutting planes. SplitCube gives each case
 * a fresh 10 mm cube and a split() helper that can return the feature id. The last tests call the
 * helpers sideSignature, pieceBefore and curveLoop directly.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "body_operation_steps.hpp"
#include "torv/geom/primitives.hpp"
#include "whole_body_fixtures.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectBox;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::Ids;
using testing::Names;
using testing::volumeOf;
using testing::WholeBodyBench;

// Index for origin() giving the XY plane.
constexpr int kSplitXY = 0;
// Index for origin() giving the YZ plane.
constexpr int kSplitYZ = 2;

// A 10 mm cube centred on the YZ plane in x, standing on the XY plane.
struct SplitCube {
  WholeBodyBench b;
  // box takes a corner and a size: x runs -5..5 and y and z 0..10.
  BodyId cube = b.body(box({-5, 0, 0}, 10));

  std::uint64_t plane(int index) { return b.origin(b.root(), index); }
  // When made is given, it receives the new feature's id before the run.
  const model::Feature& split(model::FeatureArguments in, FeatureId* made = nullptr) {
    const FeatureId f = b.add("split", in);
    if (made) *made = f;
    return b.run(f);
  }
  // The root's bodies after the cube, in the order they were added.
  std::vector<BodyId> added() {
    // Assumes the cube is the root's first body, as each fresh SplitCube makes it.
    const std::vector<BodyId>& all = b.d().findComponent(b.root())->bodies;
    return {all.begin() + 1, all.end()};
  }
};

TEST(Split, APlaneThroughTheMiddleLeavesTheNormalsSideTheBody) {
  SplitCube s;
  FeatureId f{};
  expectFeatureOk(s.split({{"bodies", Ids{s.cube.value}}, {"planes", Ids{s.plane(kSplitYZ)}}}, &f));
  // The half on the +x side of the YZ plane keeps the cube's id.
  expectBox(s.b.shapeOf(s.cube).bounds(), {0, 0, 0}, {5, 10, 10});
  const std::vector<BodyId> added = s.added();
  ASSERT_EQ(added.size(), 1u);
  expectBox(s.b.shapeOf(added[0]).bounds(), {-5, 0, 0}, {0, 10, 10});
  // The new faces are named after the cut.
  EXPECT_TRUE(s.b.hasFaceTag(s.cube, model::numberedTag(f, "cut")));
  EXPECT_TRUE(s.b.hasFaceTag(added[0], model::numberedTag(f, "cut")));
}

// Four quarters: the first plane decides first, the second breaks its ties.
TEST(Split, TwoPlanesOrderThePiecesPlaneByPlane) {
  WholeBodyBench b;
  // This cube spans -5..5 in both x and z, so two planes cut it into four.
  const BodyId cube = b.body(box({-5, 0, -5}, 10));
  const FeatureId f = b.add("split", {{"bodies", Ids{cube.value}},
                                      {"planes", Ids{b.origin(b.root(), kSplitYZ), b.origin(b.root(), kSplitXY)}}});
  expectFeatureOk(b.run(f));
  const std::vector<BodyId>& all = b.d().findComponent(b.root())->bodies;
  ASSERT_EQ(all.size(), 4u);
  // The +x, +z quarter keeps the cube's id; then +x, -z, then the two -x quarters in the same z
  // order.
  expectBox(b.shapeOf(all[0]).bounds(), {0, 0, 0}, {5, 10, 5});
  expectBox(b.shapeOf(all[1]).bounds(), {0, 0, -5}, {5, 10, 0});
  expectBox(b.shapeOf(all[2]).bounds(), {-5, 0, 0}, {0, 10, 5});
  expectBox(b.shapeOf(all[3]).bounds(), {-5, 0, -5}, {0, 10, 0});
}

// Each body gets its own sheets; the new pieces follow body after body.
TEST(Split, TwoBodiesAreSplitInTurn) {
  WholeBodyBench b;
  const BodyId first = b.body(box({-5, 0, 0}, 10));
  const BodyId second = b.body(box({-5, 50, 0}, 10));
  const FeatureId f =
      b.add("split", {{"bodies", Ids{first.value, second.value}}, {"planes", Ids{b.origin(b.root(), kSplitYZ)}}});
  expectFeatureOk(b.run(f));
  const std::vector<BodyId>& all = b.d().findComponent(b.root())->bodies;
  ASSERT_EQ(all.size(), 4u);
  // Each body keeps its own +x half.
  expectBox(b.shapeOf(first).bounds(), {0, 0, 0}, {5, 10, 10});
  expectBox(b.shapeOf(second).bounds(), {0, 50, 0}, {5, 60, 10});
  // The new pieces come in body order: the first body's -x half, then the second's.
  expectBox(b.shapeOf(all[2]).bounds(), {-5, 0, 0}, {0, 10, 10});
  expectBox(b.shapeOf(all[3]).bounds(), {-5, 50, 0}, {0, 60, 10});
}

TEST(Split, RefusesWhatGivesItNothingToDo) {
  SplitCube missed;
  const FeatureId f =
      missed.b.add("split", {{"bodies", Ids{missed.cube.value}}, {"planes", Ids{missed.plane(kSplitXY)}}});
  // The XY plane only touches the cube's bottom.
  expectFeatureRefused(missed.b, missed.b.run(f), core::code::refused,
                       "Split: nothing it is split by divides \"Body1\"");
  // A refused split leaves the cube whole at 1000 mm3.
  EXPECT_NEAR(volumeOf(missed.b.shapeOf(missed.cube)), 1000, 1e-6);

  SplitCube none;
  expectFeatureRefused(none.b, none.split({{"bodies", Ids{none.cube.value}}}), core::code::refused,
                       "Split: none of Planes, Tool faces, Tool bodies and Curves is set");
  SplitCube neither;
  // Planes alone give nothing to split.
  expectFeatureRefused(neither.b, neither.split({{"planes", Ids{neither.plane(kSplitYZ)}}}), core::code::refused,
                       "Split: neither Bodies nor Faces is set");
  SplitCube both;
  expectFeatureRefused(both.b,
                       both.split({{"bodies", Ids{both.cube.value}},
                                   {"faces", Names{both.b.faceName(both.cube, {0, 0, 1})}},
                                   {"planes", Ids{both.plane(kSplitYZ)}}}),
                       core::code::refused, "Split: both Bodies and Faces are set: give one of them");
}

TEST(Split, ACurvedToolFaceOrASketchPointIsRefused) {
  SplitCube curved;
  geom::Frame at;
  // A default geom::Frame is passed for the cylinder's placement.
  const BodyId rod = curved.b.body(testing::ok(geom::makeCylinder(at, 2, 5)));
  int side = -1;
  // Keeps the last face whose surface is a cylinder; the assert checks one was found.
  for (int i = 0; i < curved.b.shapeOf(rod).faceCount(); ++i)
    if (testing::ok(geom::faceGeometry(curved.b.shapeOf(rod), i)).surface == geom::SurfaceKind::cylinder) side = i;
  ASSERT_GE(side, 0);
  expectFeatureRefused(
      curved.b, curved.split({{"bodies", Ids{curved.cube.value}}, {"tool_faces", Names{curved.b.name(rod, 0, side)}}}),
      core::code::refused, "Split: Tool faces: a face to split by must be flat (its plane is what cuts)");

  SplitCube pointed;
  const auto [sketch, ids] = pointed.b.sketch([](sketch::Sketch& s) -> Ids {
    return {testing::draw(s, sketch::Point{{0, 0}})};
  });
  expectFeatureRefused(pointed.b, pointed.split({{"bodies", Ids{pointed.cube.value}}, {"curves", Ids{ids[0]}}}),
                       core::code::refused, "Split: Curves: a point cuts nothing");
}

// With no plane to order by, the piece whose centre has the least x keeps
// the id; the tool body is only read.
TEST(Split, ByAToolBodyTheLeastXKeepsTheBody) {
  SplitCube s;
  // The 20 mm tool covers x 0..20 and all of the cube's y and z, so it cuts at x = 0.
  const BodyId tool = s.b.body(box({0, -5, -5}, 20));
  expectFeatureOk(s.split({{"bodies", Ids{s.cube.value}}, {"tool_bodies", Ids{tool.value}}}));
  expectBox(s.b.shapeOf(s.cube).bounds(), {-5, 0, 0}, {0, 10, 10});
  // The tool keeps its bounds and its 20 cubed = 8000 mm3.
  expectBox(s.b.shapeOf(tool).bounds(), {0, -5, -5}, {20, 15, 15});
  EXPECT_NEAR(volumeOf(s.b.shapeOf(tool)), 8000, 1e-6);
}

// The sketch lies 50 mm below the cube: its line's sheet still reaches
// through it.
TEST(Split, ASketchLineCutsABodyFarFromItsPlane) {
  WholeBodyBench b;
  const BodyId cube = b.body(box({-5, 0, 50}, 10));
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) -> Ids {
    // The line runs from y = -100 to 100 along x = 0, beyond the cube's y range of 0..10.
    return {testing::draw(s, sketch::Line{{0, -100}, {0, 100}})};
  });
  expectFeatureOk(b.run(b.add("split", {{"bodies", Ids{cube.value}}, {"curves", Ids{ids[0]}}})));
  // The cube keeps its x -5..0 half, the same least-x rule as with a tool body.
  expectBox(b.shapeOf(cube).bounds(), {-5, 0, 50}, {0, 10, 60});
}

TEST(Split, ACircleCutsOutACore) {
  WholeBodyBench b;
  // The block spans x and y -10..10 and z 0..20.
  const BodyId block = b.body(box({-10, -10, 0}, 20));
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) -> Ids {
    return {testing::draw(s, sketch::Circle{{0, 0}, 5})};
  });
  expectFeatureOk(b.run(b.add("split", {{"bodies", Ids{block.value}}, {"curves", Ids{ids[0]}}})));
  const std::vector<BodyId>& all = b.d().findComponent(b.root())->bodies;
  ASSERT_EQ(all.size(), 2u);
  // Cylinder of radius 5 through the 20 mm block: pi times 25 times 20, about 1570.8 mm3.
  const double core = std::numbers::pi * 25 * 20;
  const double a = volumeOf(b.shapeOf(all[0])), c = volumeOf(b.shapeOf(all[1]));
  // Which piece keeps the id is not checked; the smaller piece must be the core.
  EXPECT_NEAR(std::min(a, c), core, 1e-3);
  EXPECT_NEAR(a + c, 8000, 1e-3);
}

TEST(Split, FacesAreDividedWithTheBodyStayingOne) {
  SplitCube s;
  const model::SubshapeName top = s.b.faceName(s.cube, {0, 0, 1});
  expectFeatureOk(s.split({{"faces", Names{top}}, {"planes", Ids{s.plane(kSplitYZ)}}}));
  // The top face is cut in two, so 6 faces become 7, with no change in volume.
  EXPECT_EQ(s.b.shapeOf(s.cube).faceCount(), 7);
  EXPECT_NEAR(volumeOf(s.b.shapeOf(s.cube)), 1000, 1e-6);
  EXPECT_TRUE(s.added().empty());

  SplitCube missed;
  // The +x face lies at x = 5, which the YZ plane never crosses.
  const model::SubshapeName side = missed.b.faceName(missed.cube, {1, 0, 0});
  expectFeatureRefused(missed.b, missed.split({{"faces", Names{side}}, {"planes", Ids{missed.plane(kSplitYZ)}}}),
                       core::code::refused, "Split: nothing it is split by crosses the faces of \"Body1\"");
}

// Only the centre is set, since the ordering helpers below read only that.
geom::SplitPiece splitPieceAt(Vector3 centre) {
  geom::SplitPiece piece;
  piece.centre = centre;
  return piece;
}

TEST(SplitOrder, SidesFirstThenRoundedCentres) {
  // Two planes through the origin, with normals +x and then +z.
  const std::vector<detail::CuttingPlane> planes{{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}};
  // One entry per plane: 0 in front of its normal, 1 behind; (1, 0, -1) is in front of x and
  // behind z.
  EXPECT_EQ(detail::sideSignature(planes, splitPieceAt({1, 0, -1})), (std::vector<int>{0, 1}));
  EXPECT_EQ(detail::sideSignature(planes, splitPieceAt({0, 0, 0})), (std::vector<int>{0, 0})) << "on a plane: in front";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN centre is put behind every plane.
  EXPECT_EQ(detail::sideSignature(planes, splitPieceAt({nan, 0, 0})), (std::vector<int>{1, 1}));

  const struct {
    Vector3 a, b;
    bool before;
  } cases[] = {
      {{1, 0, -1}, {-1, 0, 1}, true},                                       // the first plane decides
      {{-1, 0, 1}, {1, 0, -1}, false},      {{1, 0, 1}, {1, 0, -1}, true},  // then the second
      {{1, 5, 1}, {2, 0, 1}, true},                                         // then x
      {{1, 5, 1}, {1 + 4e-7, 0, 1}, false},                                 // a hair apart ties in x; y decides
      {{1, 1, 1}, {1, 1, 1}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    EXPECT_EQ(detail::pieceBefore(planes, splitPieceAt(c.a), splitPieceAt(c.b)), c.before);
  }
  // With no planes, a NaN centre is before nothing and nothing is before it.
  EXPECT_FALSE(detail::pieceBefore({}, splitPieceAt({nan, 0, 0}), splitPieceAt({1, 0, 0})));
  EXPECT_FALSE(detail::pieceBefore({}, splitPieceAt({1, 0, 0}), splitPieceAt({nan, 0, 0})));
}

TEST(SplitCurveLoop, EachCurveKindGivesItsLoop) {
  // A point gives no loop.
  EXPECT_FALSE(detail::curveLoop(sketch::Point{{1, 2}}));

  const geom::ProfileLoop line = *detail::curveLoop(sketch::Line{{0, 0}, {3, 4}});
  EXPECT_TRUE(line.open);
  ASSERT_EQ(line.points.size(), 2u);

  const geom::ProfileLoop circle = *detail::curveLoop(sketch::Circle{{1, 1}, 2});
  EXPECT_FALSE(circle.open);
  testing::expectNear(circle.points.at(0), {3, 1}, "first half");
  testing::expectNear(circle.points.at(1), {-1, 1}, "second half");
  // A circle is two half turns, each with bulge tan(pi/4) = 1.
  EXPECT_EQ(circle.bulges, (std::vector<double>{1, 1}));

  const geom::ProfileLoop arc = *detail::curveLoop(sketch::Arc{{0, 0}, 2, 0, std::numbers::pi / 2});
  EXPECT_TRUE(arc.open);
  testing::expectNear(arc.points.at(1), {0, 2}, "arc end");
  EXPECT_NEAR(arc.bulges.at(0), std::tan(std::numbers::pi / 8), 1e-12);

  // Taller than wide: the major axis is a quarter turn from its own x.
  const geom::ProfileLoop tall = *detail::curveLoop(sketch::Ellipse{{0, 0}, 1, 3, 0});
  ASSERT_TRUE(tall.ellipse);
  testing::expectNear(tall.ellipse->majorAxis, {0, 3}, "major axis");
  EXPECT_NEAR(tall.ellipse->ratio, 1.0 / 3, 1e-12);
  EXPECT_FALSE(tall.open);
  const geom::ProfileLoop part = *detail::curveLoop(sketch::EllipticalArc{{0, 0}, 1, 3, 0, 1, 2});
  EXPECT_TRUE(part.open);
  // Angles are measured from the major axis, which is a quarter turn from the ellipse's own x, so
  // 1 becomes 1 - pi/2.
  EXPECT_NEAR(part.ellipse->startAngle, 1 - std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(part.ellipse->endAngle, 2 - std::numbers::pi / 2, 1e-12);
}

}  // namespace
}  // namespace torv::kest::features
