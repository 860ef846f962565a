/*
 * Tests the combining layer over the boolean kernel. combineWithTargets applies a tool body to
 * target bodies according to a ToolOperation, and toolTouches decides whether a tool meets a
 * target. For traced sweeps, combine returns a Done result and piecesOf sorts its pieces along a
 * SweepAxis. keepPieces then rebuilds a ProfileSweep from the chosen pieces, labelling the new
 * faces by a NewFaceRule. joinSides fuses two sweeps, and cancellation flows through
 * BooleanOptions progress.
 */
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include "combine.hpp"
#include "fixtures.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/profile_feature.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::rectangle;
using testing::at;
using testing::volumeOf;
using testing::world;


// A unit square extruded along z by height; a negative height extrudes downward.
ProfileSweep prism(double height) {
  return expectValue(makeExtrudedProfileAlongTraced(world, {rectangle(0, 0, 1, 1)}, {0, 0, height}));
}

// Counts faces of a kind; a negative side matches faces on any side.
int countKind(const std::vector<FaceOrigin>& faces, int kind, int side = -1) {
  int n = 0;
  for (const FaceOrigin& f : faces) n += f.kind == kind && (side < 0 || f.side == side);
  return n;
}

// A 10 x 10 planar face at height z that can split a prism.
TopoDS_Shape planeAtHeight(double z) {
  return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), -5, 5, -5, 5).Face();
}

TEST(CombineWithTargets, RefusesMissingTargets) {
  const Body tool = box(1, 1, 1);
  expectError(combineWithTargets(tool, ToolOperation::Cut, {}, {}), core::code::refused, "Cut needs a body to cut.");
  expectError(combineWithTargets(tool, ToolOperation::Join, {}, {}), core::code::refused,
              "Join needs a body to join to.");
  expectError(combineWithTargets(tool, ToolOperation::Intersect, {}, {}), core::code::refused,
              "Intersect needs a body to intersect with.");
  // NewBody combines nothing and returns an empty list, even when targets are given.
  EXPECT_TRUE(expectValue(combineWithTargets(tool, ToolOperation::NewBody, {box(2, 2, 2)}, {})).empty());
}

TEST(CombineWithTargets, CutGivesOneResultPerTargetInOrder) {
  // The tool spans x -1..9 in a 1 x 1 section, passing through all three targets.
  const Body tool = box(10, 1, 1, at(-1, 0, 0));
  const std::vector<Body> targets = {box(2, 2, 2), box(3, 2, 2, at(3, 0, 0)), box(1, 2, 2, at(7, 0, 0))};
  const auto results = expectValue(combineWithTargets(tool, ToolOperation::Cut, targets, {}));
  ASSERT_EQ(results.size(), 3u);
  // Each target loses its 1 x 1 section: 2 from the first, 3 from the second, 1 from the third.
  EXPECT_NEAR(volumeOf(results[0].body), 8 - 2, 1e-9);
  EXPECT_NEAR(volumeOf(results[1].body), 12 - 3, 1e-9);
  EXPECT_NEAR(volumeOf(results[2].body), 4 - 1, 1e-9);
}

TEST(CombineWithTargets, JoinNumbersTheToolAfterTheTargets) {
  const Body tool = box(10, 1, 1, at(-1, 0, 0));
  const std::vector<Body> targets = {box(2, 2, 2), box(3, 2, 2, at(3, 0, 0)), box(1, 2, 2, at(7, 0, 0))};
  const auto results = expectValue(combineWithTargets(tool, ToolOperation::Join, targets, {}));
  ASSERT_EQ(results.size(), 1u);
  // One deleted list per input: the three targets are numbered 0..2 and the tool is 3.
  EXPECT_EQ(results[0].history.deletedFaces.size(), 4u);
  bool fromTool = false;
  for (const auto& entry : results[0].history.faces) {
    for (const History::Origin& o : entry) fromTool |= o.input == 3;
  }
  EXPECT_TRUE(fromTool);
}

TEST(ToolTouches, JoinCountsFusedSolidsOtherwiseTheCommonPart) {
  const Body target = box(1, 1, 1);
  // Boxes that only touch at x = 1 still fuse into one solid, so Join counts them. The other
  // operations look for a common part.
  EXPECT_TRUE(expectValue(toolTouches(box(1, 1, 1, at(1, 0, 0)), target, ToolOperation::Join, {})));
  EXPECT_FALSE(expectValue(toolTouches(box(1, 1, 1, at(3, 0, 0)), target, ToolOperation::Join, {})));
  EXPECT_TRUE(expectValue(toolTouches(box(1, 1, 1, at(0.5, 0, 0)), target, ToolOperation::Cut, {})));
  EXPECT_FALSE(expectValue(toolTouches(box(1, 1, 1, at(3, 0, 0)), target, ToolOperation::Intersect, {})));
  // An empty tool touches nothing and gives false, not an error.
  EXPECT_FALSE(expectValue(toolTouches(Body{}, target, ToolOperation::Join, {})));
}

TEST(Combine, SplitAcrossASweepGivesAStartPieceAndAnEndPiece) {
  const ProfileSweep sweep = prism(10);
  // Splitting the 10-high prism at z = 4 yields two pieces.
  const Done done = expectValue(combine(Bop::Split, sweep.body.shape(), {planeAtHeight(4)}, {}, false));
  const SweepAxis axis;
  const std::vector<Piece> pieces = piecesOf(done, sweep, axis);
  ASSERT_EQ(pieces.size(), 2u);
  // Only the lower piece keeps the start cap, which tells the two pieces apart.
  const Piece& near = pieces[0].startCap ? pieces[0] : pieces[1];
  const Piece& far = pieces[0].startCap ? pieces[1] : pieces[0];
  EXPECT_FALSE(near.endCap);
  EXPECT_TRUE(far.endCap);
  // A piece's min and max are its extent along the sweep axis, here 0..4.
  EXPECT_NEAR(near.min, 0, 1e-9);
  EXPECT_NEAR(near.max, 4, 1e-9);

  // Keeping only the lower piece leaves volume 4. The EndCap rule makes the cut face at z = 4 the
  // end cap, giving one start cap, one end cap and four sides.
  const ProfileSweep kept = expectValue(keepPieces(done, {near}, sweep, NewFaceRule::EndCap, axis));
  EXPECT_NEAR(volumeOf(kept.body), 4, 1e-9);
  EXPECT_EQ(kept.body.shape().ShapeType(), TopAbs_SOLID);
  EXPECT_EQ(countKind(kept.faces, 1), 1);
  EXPECT_EQ(countKind(kept.faces, 2), 1);
  EXPECT_EQ(countKind(kept.faces, 3), 4);

  // Keeping both pieces gives a compound of two solids. ByPosition assigns every new face a
  // record, so none is left with kind 0.
  const ProfileSweep both = expectValue(keepPieces(done, pieces, sweep, NewFaceRule::ByPosition, axis));
  EXPECT_EQ(both.body.solidCount(), 2);
  EXPECT_EQ(both.body.shape().ShapeType(), TopAbs_COMPOUND);
  EXPECT_EQ(countKind(both.faces, 0), 0);
  // An empty selection leaves nothing and fails with the kernel code.
  expectError(keepPieces(done, {}, sweep, NewFaceRule::EndCap, axis), core::code::kernel,
              "sweep failed in the geometry kernel: nothing is left of the sweep");
}

TEST(Combine, JoinedSidesTakeSideTwosFarEndAsStartCap) {
  const ProfileSweep up = prism(3);
  const ProfileSweep down = prism(-2);
  // Up spans z 0..3 and down spans z 0..-2, so the joined body has volume 5.
  const ProfileSweep joined = expectValue(joinSides(up, down, {}));
  EXPECT_NEAR(volumeOf(joined.body), 5, 1e-9);
  // The side faces on shared planes merge, leaving the 6 faces of a box.
  EXPECT_EQ(joined.body.faceCount(), 6);
  EXPECT_EQ(countKind(joined.faces, 1), 1);
  EXPECT_EQ(countKind(joined.faces, 2), 1);
  // Side faces on one surface merge and keep side 1's record.
  EXPECT_EQ(countKind(joined.faces, 3, 0), 4);
  const auto bottom = std::find(joined.faces.begin(), joined.faces.end(), FaceOrigin{1, -1, -1, 0, -1});
  ASSERT_NE(bottom, joined.faces.end());
}

TEST(Combine, CancelledThroughProgress) {
  // The cancel check always answers true, so combine stops with a cancelled error.
  Progress progress{nullptr, [] { return true; }};
  BooleanOptions options;
  options.progress = &progress;
  expectError(combine(Bop::Cut, box(2, 2, 2).shape(), {box(1, 1, 1).shape()}, options, false),
              core::code::cancelled, "cancelled");
}

}  // namespace
}  // namespace torv::geom
