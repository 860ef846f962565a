/*
 * Checks the split operations: planeSheet builds a square planar sheet large enough to cut a body,
 * separateLumps breaks a body into its solids, splitBodyTraced cuts a solid into pieces with
 * tools, and splitFacesTraced cuts a solid's faces while keeping it one solid. Each result carries
 * a History back to the inputs, and the tests check piece counts, volumes, centres and the
 * relation of each output face to its input face. Cases where nothing changes expect the input
 * body itself (same impl) and identityHistory. Refusals are checked in a fixed order before the
 * kernel is called, and a Progress callback can cancel a split.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "history_checks.hpp"
#include "single_or_compound.hpp"
#include "torv/geom/split.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::volumeOf;

// Tags every face with the same colour, so the tests can see that pieces drop face tags.
Body colourTagged(const Body& b) { return b.withFaceTags(std::vector<SubshapeTag>(b.faceCount(), SubshapeColor{2, {}})); }

// Two unit cubes 2 apart along x, held as one compound body.
Body twoBoxes() {
  return Body(occt::singleOrCompound({box(1, 1, 1).shape(), box(1, 1, 1, at(3, 0, 0)).shape()}));
}

TEST(PlaneSheet, CoversTheBodyCentredOnTheProjectedBoxCentre) {
  const Body b = box(10, 20, 30);
  const Body sheet = expectValue(planeSheet(b, {0, 0, 7}, {0, 0, 2}));
  // The expected side is twice the box diagonal sqrt(10*10 + 20*20 + 30*30) = sqrt(1400), plus 1
  // at each end of the half side.
  const double side = 2 * (std::sqrt(1400.0) + 1);
  EXPECT_NEAR(testing::areaOf(sheet), side * side, 1e-6);
  // The box centre (5, 10, 15) projected along the normal onto the plane through z = 7 gives (5,
  // 10, 7); the normal (0, 0, 2) need not be unit length.
  testing::expectBounds(sheet.bounds(), {5 - side / 2, 10 - side / 2, 7}, {5 + side / 2, 10 + side / 2, 7}, 1e-6);
  // A fresh sheet has no face tags.
  EXPECT_TRUE(sheet.faceTags().empty());
}

TEST(PlaneSheet, RefusesAMissingNormalOrBody) {
  expectError(planeSheet(box(1, 1, 1), {}, {0, 0, 0}), core::code::refused, "the plane has no normal");
  // A NaN component counts as no normal, the same as a zero vector.
  expectError(planeSheet(box(1, 1, 1), {}, {NAN, 0, 1}), core::code::refused, "the plane has no normal");
  expectError(planeSheet(box(1, 1, 1), {INFINITY, 0, 0}, {0, 0, 1}), core::code::refused,
              "the plane's point is not a number");
  expectError(planeSheet(Body{}, {}, {0, 0, 1}), core::code::refused, "the body is empty");
  // A normal this short is not refused as missing; the plane is passed on and the kernel fails.
  const auto tiny = planeSheet(box(1, 1, 1), {}, {0, 0, 1e-11});
  ASSERT_TRUE(core::isError(tiny));
  EXPECT_EQ(core::errorOf(tiny).code, core::code::kernel);
  EXPECT_EQ(core::errorOf(tiny).message.rfind("split failed in the geometry kernel", 0), 0u);
}

TEST(SeparateLumps, TwoSolidsGiveTwoPiecesTracedIntoTheInput) {
  const Body two = colourTagged(twoBoxes());
  const auto pieces = expectValue(separateLumps(two));
  ASSERT_EQ(pieces.size(), 2u);
  // The second cube spans x from 3 to 4, so its centre is (3.5, 0.5, 0.5).
  testing::expectNear(pieces[1].centre, {3.5, 0.5, 0.5});
  for (const SplitPiece& p : pieces) {
    // Pieces drop the colour tags of the input.
    EXPECT_TRUE(p.body.faceTags().empty());
    ASSERT_EQ(p.history.faces.size(), 6u);
    ASSERT_EQ(p.history.vertices.size(), 8u);
    for (const auto* list : {&p.history.faces, &p.history.edges, &p.history.vertices}) {
      for (const auto& entry : *list) {
        ASSERT_EQ(entry.size(), 1u);
        EXPECT_EQ(entry[0].relation, History::Relation::Same);
      }
    }
  }
  // Faces are numbered across the whole input, so the second cube's first face is input face 6.
  EXPECT_EQ(pieces[1].history.faces[0][0].index, 6);
}

TEST(SeparateLumps, OneSolidIsTheBodyItself) {
  const Body b = colourTagged(box(1, 2, 3));
  const auto pieces = expectValue(separateLumps(b));
  ASSERT_EQ(pieces.size(), 1u);
  // One solid is handed back as the same body, sharing its impl, with no kernel call.
  EXPECT_EQ(pieces[0].body.impl(), b.impl());
  EXPECT_EQ(pieces[0].history, identityHistory(b));
  testing::expectNear(pieces[0].centre, {0.5, 1, 1.5});
  expectError(separateLumps(Body{}), core::code::refused, "only a solid has lumps");
}

TEST(SplitBody, RefusalsComeBeforeTheKernel) {
  const Body b = box(1, 1, 1);
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  // The body is checked first, then that there are tools, then that every tool is non-empty.
  expectError(splitBodyTraced(sheet, {b}, nullptr), core::code::refused, "only a solid can be split");
  expectError(splitBodyTraced(b, {}, nullptr), core::code::refused, "there is nothing to split it with");
  expectError(splitBodyTraced(b, {sheet, Body{}}, nullptr), core::code::refused, "a tool to split with is empty");
}

TEST(SplitBody, ASheetThatMissesLeavesTheBodyWhole) {
  const Body b = colourTagged(box(1, 1, 1));
  // A sheet at z = 5 misses a unit cube, so the input comes back unchanged.
  const Body far = expectValue(planeSheet(b, {0, 0, 5}, {0, 0, 1}));
  const auto pieces = expectValue(splitBodyTraced(b, {far}, nullptr));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].body.impl(), b.impl());
  EXPECT_EQ(pieces[0].history, identityHistory(b));
}

TEST(SplitBody, APlaneThroughTheMiddleGivesTwoTracedPieces) {
  const Body b = box(2, 1, 1);
  // The cut at x = 0.5 splits the box of length 2 into pieces of 0.5 and 1.5.
  const Body plane = expectValue(planeSheet(b, {0.5, 0, 0}, {1, 0, 0}));
  const auto pieces = expectValue(splitBodyTraced(b, {plane}, nullptr));
  ASSERT_EQ(pieces.size(), 2u);
  double volume = 0;
  for (const SplitPiece& p : pieces) {
    volume += volumeOf(p.body);
    testing::expectSoundHistory(p.body, p.history, {b, plane});
    // Two inputs, the body and the plane, give one deleted list each.
    EXPECT_EQ(p.history.deletedFaces.size(), 2u);
    EXPECT_EQ(p.history.deletedEdges.size(), 2u);
    ASSERT_EQ(p.history.faces.size(), 6u);
    for (const auto& entry : p.history.faces) EXPECT_FALSE(entry.empty());
  }
  EXPECT_NEAR(volume, 2, 1e-9);
  // A negative product puts the two piece centres on opposite sides of the cut.
  EXPECT_LT((pieces[0].centre.x - 0.5) * (pieces[1].centre.x - 0.5), 0);
}

TEST(SplitBody, CancellingStopsTheSplit) {
  const Body b = box(2, 1, 1);
  // The second callback returns true, asking to cancel at the first check.
  const Progress stop{nullptr, [] { return true; }};
  expectError(splitBodyTraced(b, {expectValue(planeSheet(b, {1, 0, 0}, {1, 0, 0}))}, &stop), core::code::cancelled,
              "split cancelled");
}

TEST(SplitFaces, RefusalsComeBeforeTheKernel) {
  const Body b = box(1, 1, 1);
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  expectError(splitFacesTraced(sheet, {}, {b}), core::code::refused, "only a solid's faces can be split");
  expectError(splitFacesTraced(b, {}, {}), core::code::refused, "there is nothing to split them with");
  // The face index is checked before the tools, so an empty tool does not hide the bad index.
  expectError(splitFacesTraced(b, {6}, {Body{}}), core::code::refused, "no such face");
  expectError(splitFacesTraced(b, {0}, {sheet, Body{}}), core::code::refused, "a tool to split with is empty");
}

TEST(SplitFaces, ToolsThatMissLeaveTheBodyUncut) {
  const Body b = colourTagged(box(1, 1, 1));
  // A tool far away cuts nothing: split is false and the body is the same impl.
  const SplitFaces r = expectValue(splitFacesTraced(b, {}, {box(1, 1, 1, at(5, 5, 5))}));
  EXPECT_FALSE(r.split);
  EXPECT_EQ(r.body.impl(), b.impl());
  EXPECT_EQ(r.history, identityHistory(b));
}

TEST(SplitFaces, APlaneCutsEveryFaceItMeets) {
  const Body b = box(2, 1, 1);
  const Body plane = expectValue(planeSheet(b, {1, 0, 0}, {1, 0, 0}));
  const SplitFaces all = expectValue(splitFacesTraced(b, {}, {plane}));
  EXPECT_TRUE(all.split);
  EXPECT_EQ(all.body.solidCount(), 1);
  // The plane at x = 1 cuts four faces into two each: 2 untouched ends + 8 halves = 10.
  EXPECT_EQ(all.body.faceCount(), 10);
  EXPECT_NEAR(volumeOf(all.body), 2, 1e-9);
  testing::expectSoundHistory(all.body, all.history, {b});
  // The four faces the plane crosses are each modified into two faces and are
  // not deleted; the two end faces come through as themselves.
  EXPECT_EQ(all.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
  std::vector<int> modified(6, 0), same(6, 0);
  for (const auto& entry : all.history.faces) {
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_EQ(entry[0].kind, 0);
    (entry[0].relation == History::Relation::Modified ? modified : same)[entry[0].index] += 1;
  }
  for (int f = 0; f < 6; ++f) {
    // End faces have centroid x of 0 or 2, so |x - 1| is 1 for them and 0 for the four side faces.
    const bool end = std::abs(std::abs(expectValue(faceGeometry(b, f)).centroid.x - 1) - 1) < 1e-9;
    EXPECT_EQ(modified[f], end ? 0 : 2) << "face " << f;
    EXPECT_EQ(same[f], end ? 1 : 0) << "face " << f;
  }
}

TEST(SplitFaces, OnlyTheChosenFacesAreCut) {
  const Body b = box(2, 1, 1);
  int bottom = -1;
  for (int f = 0; f < b.faceCount(); ++f) {
    if (std::abs(expectValue(faceGeometry(b, f)).centroid.z) < 1e-9) bottom = f;
  }
  const Body plane = expectValue(planeSheet(b, {1, 0, 0}, {1, 0, 0}));
  const SplitFaces one = expectValue(splitFacesTraced(b, {bottom}, {plane}));
  EXPECT_TRUE(one.split);
  // Only the bottom is cut, into two faces: 6 - 1 + 2 = 7.
  EXPECT_EQ(one.body.faceCount(), 7);
}

}  // namespace
}  // namespace torv::geom
