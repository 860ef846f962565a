/*
 * Checks how sliceByPlane splits a body into the part on the side its plane normal points to
 * (front) and the rest (back), and how lumpsOf splits a body into its separate solids. Inputs are
 * fixture boxes and regions, sometimes tagged on every face, given markers, or joined into one
 * compound. Results are checked by volume, area, kind, face count, and how many face tags and
 * markers each piece still carries. Error cases check the result's code and message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <TopAbs_ShapeEnum.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures.hpp"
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

// Gives every face a tag, so counting tagged faces after an edit shows which faces kept theirs.
Body tagged(const Body& b) { return testing::everyFaceTagged(b); }

Body compoundBody(const std::vector<Body>& bodies) {
  std::vector<TopoDS_Shape> shapes;
  for (const Body& b : bodies) shapes.push_back(b.shape());
  // Only the shapes are joined, so tags and markers of the inputs are not carried into the new
  // body.
  return Body(occt::singleOrCompound(shapes));
}

int countTagged(const Body& b) {
  int n = 0;
  // has_value() adds 1 for a tagged face and 0 for an untagged one.
  for (const SubshapeTag& t : b.faceTags()) n += t.has_value();
  return n;
}

TEST(Slice, RefusesAnEmptyBodyAndAPlaneWithoutNormal) {
  expectError(sliceByPlane(Body{}, {}, {0, 0, 1}, nullptr), core::code::refused, "SLICE: the body is empty");
  // Zero, vanishingly short (1e-13), NaN and infinite normals are all refused with the same
  // message.
  for (const math::Vector3 n : {math::Vector3{0, 0, 0}, math::Vector3{0, 0, 1e-13}, math::Vector3{NAN, 0, 1},
                                math::Vector3{INFINITY, 0, 0}}) {
    expectError(sliceByPlane(box(1, 1, 1), {}, n, nullptr), core::code::refused, "SLICE: the plane has no normal");
  }
  expectError(sliceByPlane(box(1, 1, 1), {NAN, 0, 0}, {1, 0, 0}, nullptr), core::code::refused,
              "SLICE: the plane's point is not a number");
}

// A normal of length 1e-11 gets past the refusal that stops 1e-13 but is still too short for the
// kernel, so the code is kernel rather than refused.
TEST(Slice, ANormalTooShortToNormaliseFailsInTheKernel) {
  const auto r = sliceByPlane(box(1, 1, 1), {0, 0, 0.5}, {0, 0, 1e-11}, nullptr);
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::kernel);
  // rfind from position 0 only matches at the start, so this checks the prefix and allows any
  // detail after it.
  EXPECT_EQ(core::errorOf(r).message.rfind("SLICE failed in the geometry kernel", 0), 0u);
}

TEST(Slice, APlaneThatMissesReturnsTheWholeBodyOnItsSide) {
  const Body b = tagged(box(1, 1, 1));
  // The box spans z 0 to 1, wholly on the side +z points to from z -5, so it comes back whole as
  // the front, sharing the same impl; reversing the normal sends it to the back.
  const SliceResult above = expectValue(sliceByPlane(b, {0, 0, -5}, {0, 0, 1}, nullptr));
  EXPECT_EQ(above.front.impl(), b.impl());
  EXPECT_TRUE(above.back.isEmpty());
  const SliceResult below = expectValue(sliceByPlane(b, {0, 0, -5}, {0, 0, -1}, nullptr));
  EXPECT_TRUE(below.front.isEmpty());
  EXPECT_EQ(below.back.impl(), b.impl());
}

TEST(Slice, ABlockCutInTwoKeepsItsTagsButNotOnTheCaps) {
  const Body b = tagged(box(2, 1, 1)).withMarkers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // Cutting the 2 by 1 by 1 box at x 0.5 with normal +x leaves x 0.5 to 2 in front (volume 1.5)
  // and x 0 to 0.5 behind (volume 0.5).
  const SliceResult r = expectValue(sliceByPlane(b, {0.5, 0, 0}, {1, 0, 0}, nullptr));
  EXPECT_NEAR(volumeOf(r.front), 1.5, 1e-9);
  EXPECT_NEAR(volumeOf(r.back), 0.5, 1e-9);
  for (const Body* side : {&r.front, &r.back}) {
    EXPECT_EQ(side->kind(), Body::Kind::solid);
    EXPECT_EQ(side->faceCount(), 6);
    // Each half keeps five tagged faces from the block and gains one untagged cap.
    EXPECT_EQ(countTagged(*side), 5);
    // Every edge of a side is, or is cut from, an edge of the block except the cap's four.
    EXPECT_EQ(side->markers().size(), 8u);
  }
  for (int f = 0; f < r.back.faceCount(); ++f) {
    const auto g = expectValue(faceGeometry(r.back, f));
    // A face of the back half is untagged exactly when its centroid sits on x 0.5, that is, when
    // it is the cap.
    EXPECT_EQ(!r.back.faceTags()[f].has_value(), std::abs(g.centroid.x - 0.5) < 1e-9);
  }
}

TEST(Slice, ASheetCutInTwoGivesTwoOpenShells) {
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 4, 1)}));
  // The 4 by 1 rectangle cut at x 1 leaves area 3 in front and 1 behind; each part stays a surface
  // held as a shell.
  const SliceResult r = expectValue(sliceByPlane(sheet, {1, 0, 0}, {1, 0, 0}, nullptr));
  for (const Body* side : {&r.front, &r.back}) {
    EXPECT_EQ(side->kind(), Body::Kind::surface);
    EXPECT_EQ(side->shape().ShapeType(), TopAbs_SHELL);
  }
  EXPECT_NEAR(testing::areaOf(r.front), 3, 1e-9);
  EXPECT_NEAR(testing::areaOf(r.back), 1, 1e-9);
}

TEST(Slice, SeparateSolidsGoWholeToTheirSides) {
  const Body two = tagged(compoundBody({box(1, 1, 1), box(1, 1, 1, at(3, 0, 0))}));
  // The plane x 2 runs between the box at x 0 to 1 and the one at x 3 to 4, so neither is cut and
  // each keeps all six face tags.
  const SliceResult r = expectValue(sliceByPlane(two, {2, 0, 0}, {1, 0, 0}, nullptr));
  EXPECT_NEAR(volumeOf(r.front), 1, 1e-9);
  EXPECT_NEAR(volumeOf(r.back), 1, 1e-9);
  EXPECT_EQ(countTagged(r.front), 6);
  EXPECT_EQ(countTagged(r.back), 6);
  // The front is the +x side, so it holds the box starting at x 3.
  EXPECT_NEAR(r.front.bounds().min.x, 3, 1e-9);
}

TEST(Slice, AMixedBodyIsSlicedIntoFaces) {
  const Body sheet = expectValue(makeRegion(at(0, 0, 5), {testing::rectangle(0, 0, 1, 1)}));
  // A solid with a sheet at z 5 is mixed, and slicing it yields only faces gathered in shells, not
  // solids.
  const Body mixed = compoundBody({box(1, 1, 1), sheet});
  ASSERT_EQ(mixed.kind(), Body::Kind::mixed);
  const SliceResult r = expectValue(sliceByPlane(mixed, {0.5, 0, 0}, {1, 0, 0}, nullptr));
  EXPECT_EQ(r.front.shape().ShapeType(), TopAbs_SHELL);
  EXPECT_EQ(r.back.shape().ShapeType(), TopAbs_SHELL);
  // Ten cut box faces and two sheet halves, and the cap, whose centre lies
  // on the plane and so goes to the front.
  EXPECT_EQ(r.back.faceCount(), 6);
  EXPECT_EQ(r.front.faceCount(), 7);
}

TEST(Slice, CancellingStopsTheCut) {
  // The cancel check answers true at once, so the cut stops and reports cancelled instead of a
  // result.
  const Progress stop{nullptr, [] { return true; }};
  expectError(sliceByPlane(box(2, 2, 2), {1, 1, 1}, {0, 0, 1}, &stop), core::code::cancelled, "SLICE cancelled");
}

TEST(Lumps, EachSolidKeepsOnlyItsOwnTagsAndMarkers) {
  // Three unit boxes at x 0, 3 and 6, each face with its own tag.
  const Body three = tagged(compoundBody({box(1, 1, 1), box(1, 1, 1, at(3, 0, 0)), box(1, 1, 1, at(6, 0, 0))}));
  const Body marked = three.withMarkers({0, 13, 35, 99});
  const std::vector<Body> lumps = lumpsOf(marked);
  ASSERT_EQ(lumps.size(), 3u);
  EXPECT_NEAR(lumps[1].bounds().min.x, 3, 1e-9);
  // Index 7 is among the second box's faces, so its tag must turn up once in the middle lump and
  // in no other.
  const SubshapeTag second = three.faceTags()[7];
  for (size_t i = 0; i < 3; ++i) {
    const auto& tags = lumps[i].faceTags();
    EXPECT_EQ(std::count(tags.begin(), tags.end(), second), i == 1 ? 1 : 0);
    // Of the four markers, each lump is left with exactly one.
    EXPECT_EQ(lumps[i].markers().size(), 1u);
  }
}

TEST(Lumps, OneSolidInACompoundBecomesTheSolidItself) {
  const Body inner = box(1, 2, 3);
  TopoDS_Compound c;
  BRep_Builder builder;
  builder.MakeCompound(c);
  builder.Add(c, inner.shape());
  const Body body = tagged(Body(c)).withMarkers({2, 5});
  const std::vector<Body> lumps = lumpsOf(body);
  ASSERT_EQ(lumps.size(), 1u);
  // The lump is that solid itself, unwrapped from the compound, and keeps the body's tags and
  // markers unchanged.
  EXPECT_TRUE(lumps[0].shape().IsSame(inner.shape()));
  EXPECT_EQ(lumps[0].shape().ShapeType(), TopAbs_SOLID);
  EXPECT_EQ(lumps[0].faceTags(), body.faceTags());
  EXPECT_EQ(lumps[0].markers(), body.markers());
  // An empty body has no lumps.
  EXPECT_TRUE(lumpsOf(Body{}).empty());
}

}  // namespace
}  // namespace torv::geom
