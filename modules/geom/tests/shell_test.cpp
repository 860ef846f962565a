/*
 * Checks shellBodyTraced, which hollows a solid body to a given wall thickness, optionally opening
 * it through named faces, and returns the new body with a History that traces its faces, edges and
 * vertices back to the input. Tests build boxes with the shared fixtures, often tag every face
 * first, then check volume, face counts, which faces keep their tags, and which input face each
 * output face maps to with which relation. Refusals on bad input are checked before the kernel is
 * reached; kernel failures come back with the kernel error code. Multi-solid bodies are shelled
 * solid by solid, with face indices taken in the whole body's numbering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "history_checks.hpp"
#include "single_or_compound.hpp"
#include "torv/geom/body_edit.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::volumeOf;

// The face whose centroid has the given z.
int faceAtHeight(const Body& b, double z) {
  // Returns the first face within 1e-9 of z, so callers pass a height that only one face centroid
  // sits at.
  for (int f = 0; f < b.faceCount(); ++f) {
    if (std::abs(expectValue(faceGeometry(b, f)).centroid.z - z) < 1e-9) return f;
  }
  // ADD_FAILURE fails the test without stopping it; -1 names no face, so later checks on the
  // result fail too.
  ADD_FAILURE() << "no face at z " << z;
  return -1;
}

// Gives every face a tag, so the tests can see which output faces inherit one.
Body allTagged(const Body& b) { return testing::everyFaceTagged(b); }

// Used for multi-lump results: one deleted-face list means one input, and every origin of any kind
// must point into that input's own numbering.
void expectEveryOriginInBody(const History& h, const Body& input) {
  ASSERT_EQ(h.deletedFaces.size(), 1u);
  for (const auto* list : {&h.faces, &h.edges, &h.vertices}) {
    for (const auto& entry : *list) {
      for (const History::Origin& o : entry) {
        EXPECT_EQ(o.input, 0);
        // Kind 0 is checked against faces, 1 against edges, and anything else against vertices.
        const int count = o.kind == 0 ? input.faceCount() : o.kind == 1 ? input.edgeCount() : input.vertexCount();
        EXPECT_LT(o.index, count);
      }
    }
  }
}

TEST(Shell, RefusalsComeBeforeTheKernel) {
  const Body b = box(10, 10, 10);
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  expectError(shellBodyTraced(sheet, {}, 1), core::code::refused, "only a solid can be shelled");
  expectError(shellBodyTraced(Body{}, {}, 1), core::code::refused, "only a solid can be shelled");
  // Zero, NaN and both infinities are each refused, so only a finite non-zero thickness reaches
  // the kernel.
  for (const double t : {0.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
    SCOPED_TRACE(t);
    expectError(shellBodyTraced(b, {0}, t), core::code::refused, "the shell needs a thickness");
  }
  // Opening every face is not a refusal: the kernel itself reports that nothing would remain.
  expectError(shellBodyTraced(b, {0, 1, 2, 3, 4, 5}, 2), core::code::kernel,
              "SHELL failed in the geometry kernel: no face would be left");
  // Six entries all naming face 0 get the same kernel error as the six distinct faces above.
  expectError(shellBodyTraced(b, {0, 0, 0, 0, 0, 0}, 2), core::code::kernel,
              "SHELL failed in the geometry kernel: no face would be left");
  // A box has faces 0 to 5, so 6 and -1 are both out of range and refused before the kernel.
  expectError(shellBodyTraced(b, {6}, 2), core::code::refused, "SHELL: no such face");
  expectError(shellBodyTraced(b, {-1}, 2), core::code::refused, "SHELL: no such face");
}

TEST(Shell, AnOpenTopLeavesTheWallsAndCarriesTags) {
  const Body b = allTagged(box(10, 10, 10));
  const int top = faceAtHeight(b, 10);
  const TracedBody r = expectValue(shellBodyTraced(b, {top}, 2));
  // The inner cavity is inset 2 on four sides and on the bottom but open at the top: 1000 - 6*6*8
  // = 712.
  EXPECT_NEAR(volumeOf(r.body), 712, 1e-6);
  EXPECT_TRUE(r.body.isValid());
  // The rim left of the open top is the kernel's image of the top face.
  EXPECT_EQ(r.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
  ASSERT_EQ(r.history.faces.size(), static_cast<size_t>(r.body.faceCount()));
  const int rim = faceAtHeight(r.body, 10);
  EXPECT_EQ(r.history.faces[rim], (std::vector<History::Origin>{{0, top, History::Relation::Modified, 0}}));
  EXPECT_EQ(r.body.faceTags()[rim], b.faceTags()[top]);
  // Each outer wall is the box's own face, with its tag.
  int same = 0;
  for (int f = 0; f < r.body.faceCount(); ++f) {
    for (const History::Origin& o : r.history.faces[f]) {
      if (o.relation != History::Relation::Same) continue;
      ++same;
      EXPECT_EQ(r.body.faceTags()[f], b.faceTags()[o.index]);
    }
  }
  // Five faces, the bottom and four outer walls, come through unchanged; the sixth was the opened
  // top.
  EXPECT_EQ(same, 5);
  testing::expectSoundHistory(r.body, r.history, {b});
}

TEST(Shell, NoFaceNamedGivesAClosedVoid) {
  const Body b = allTagged(box(10, 10, 10));
  const TracedBody r = expectValue(shellBodyTraced(b, {}, 2));
  // A closed inner void inset 2 on every side takes out 6*6*6 = 216.
  EXPECT_NEAR(volumeOf(r.body), 1000 - 216, 1e-6);
  EXPECT_EQ(r.body.solidCount(), 1);
  // Six outer faces plus six faces of the inner void.
  EXPECT_EQ(r.body.faceCount(), 12);
  EXPECT_TRUE(r.history.deletedFaces[0].empty());
  int tagged = 0;
  for (const SubshapeTag& t : r.body.faceTags()) tagged += t.has_value();
  // Only the six outer faces carry the input's tags; the void's faces have none.
  EXPECT_EQ(tagged, 6);
}

TEST(Shell, ANegativeThicknessBuildsTheWallsOutside) {
  const Body b = allTagged(box(10, 10, 10));
  const TracedBody r = expectValue(shellBodyTraced(b, {}, -2));
  // Walls grow 2 outward on each side, so the outer cube is 14 wide and the original 1000 is
  // hollow.
  EXPECT_NEAR(volumeOf(r.body), 14 * 14 * 14 - 1000, 1e-6);
  testing::expectBounds(r.body.bounds(), {-2, -2, -2}, {12, 12, 12}, 1e-6);
  int tagged = 0;
  for (const SubshapeTag& t : r.body.faceTags()) tagged += t.has_value();
  EXPECT_EQ(tagged, 6);
}

TEST(Shell, WallsThatDoNotFitFail) {
  // Two walls of 2 each do not fit across a width of 3, so the kernel fails.
  const auto r = shellBodyTraced(box(3, 10, 10), {}, 2);
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::kernel);
  // rfind at position 0 returning 0 means the message starts with this prefix; the kernel's own
  // detail may follow.
  EXPECT_EQ(core::errorOf(r).message.rfind("SHELL failed in the geometry kernel", 0), 0u);
}

TEST(Shell, SeveralLumpsAreShelledOneByOne) {
  const Body a = box(10, 10, 10), b = box(10, 10, 10, at(20, 0, 0));
  const Body two = allTagged(Body(occt::singleOrCompound({a.shape(), b.shape()})));
  const int top = faceAtHeight(a, 10);
  // Index 99 names no face: with several lumps it is dropped.
  const TracedBody r = expectValue(shellBodyTraced(two, {top, 99}, 2));
  EXPECT_EQ(r.body.solidCount(), 2);
  // The opened box keeps 712 and the closed one keeps 1000 - 216 = 784.
  EXPECT_NEAR(volumeOf(r.body), 712 + 784, 1e-6);
  ASSERT_EQ(r.history.faces.size(), static_cast<size_t>(r.body.faceCount()));
  expectEveryOriginInBody(r.history, two);
  // The opened box: its walls and rim; the other: its outer faces.
  int tagged = 0;
  for (const SubshapeTag& t : r.body.faceTags()) tagged += t.has_value();
  // The opened box has five unchanged faces plus its rim, and the closed box its six outer faces.
  EXPECT_EQ(tagged, 12);
  const std::vector<History::Origin> fromTop{{0, top, History::Relation::Modified, 0}};
  const auto rim = std::find(r.history.faces.begin(), r.history.faces.end(), fromTop);
  ASSERT_NE(rim, r.history.faces.end());
  const auto g = expectValue(faceGeometry(r.body, static_cast<int>(rim - r.history.faces.begin())));
  // The rim found by its origin sits where the first box's top was.
  testing::expectNear(g.centroid, {5, 5, 10}, 1e-9);
}

TEST(Shell, AFaceOfTheSecondLumpOpensThatLump) {
  const Body a = box(10, 10, 10), b = box(10, 10, 10, at(20, 0, 0));
  const Body two = allTagged(Body(occt::singleOrCompound({a.shape(), b.shape()})));
  // The second box's top, in the numbering of the whole body.
  int top = -1;
  // Finds the second box's top by its centroid, since its index depends on how the compound
  // numbers faces.
  for (int f = 0; f < two.faceCount(); ++f) {
    if (math::distance(expectValue(faceGeometry(two, f)).centroid, {25, 5, 10}) < 1e-9) top = f;
  }
  // Faces 0 to 5 belong to the first box, so the second box's top must come after them.
  ASSERT_GE(top, 6);
  const TracedBody r = expectValue(shellBodyTraced(two, {top}, 2));
  EXPECT_EQ(r.body.solidCount(), 2);
  EXPECT_NEAR(volumeOf(r.body), 784 + 712, 1e-6);
  testing::expectSoundHistory(r.body, r.history, {two});
  // The rim of the opened box is its top's image, with its tag; the first
  // box keeps its outside and gains an inner void.
  const std::vector<History::Origin> fromTop{{0, top, History::Relation::Modified, 0}};
  const auto rim = std::find(r.history.faces.begin(), r.history.faces.end(), fromTop);
  ASSERT_NE(rim, r.history.faces.end());
  const int rimFace = static_cast<int>(rim - r.history.faces.begin());
  testing::expectNear(expectValue(faceGeometry(r.body, rimFace)).centroid, {25, 5, 10}, 1e-9);
  EXPECT_EQ(r.body.faceTags()[rimFace], two.faceTags()[top]);
  // The closed box has 6 outer plus 6 void faces; the opened one has 5 outer, the rim and 5 inner
  // faces.
  EXPECT_EQ(r.body.faceCount(), 12 + 11);
  EXPECT_TRUE(r.history.deletedFaces[0].empty());
}

}  // namespace
}  // namespace torv::geom
