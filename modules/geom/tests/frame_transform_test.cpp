/*
 * Tests the conversions between this library and the geometry kernel: error wrapping through
 * kernelError and guarded, the reported kernel version, and turning a Frame into an axis system
 * with toAx2. It then tests Body::transformed and Body::healed. Rigid moves keep the same kernel
 * shape (IsPartner) along with its tags and markers. Mirrors and uniform scales copy the geometry
 * but still keep the tags, and non-similar matrices are refused. Healing returns a valid body
 * unchanged, and otherwise repairs it and drops its face tags and markers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>

#include "body_impl.hpp"
#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/kernel_version.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// An empty text and a null text both give the bare message. Any other text is added after ": ".
TEST(KernelError, NamesTheOperationAndAddsTheKernelTextOnlyWhenThereIsOne) {
  const core::Error bare = occt::kernelError("Transform", "");
  EXPECT_EQ(bare.code, core::code::kernel);
  EXPECT_EQ(bare.message, "Transform failed in the geometry kernel");
  EXPECT_EQ(occt::kernelError("Heal", nullptr).message, "Heal failed in the geometry kernel");
  EXPECT_EQ(occt::kernelError("BOX", "bad").message, "BOX failed in the geometry kernel: bad");
}

// Kernel failures and standard exceptions both become kernel-code errors, with the exception's own
// text after the colon.
TEST(KernelError, GuardTurnsKernelAndStandardExceptionsIntoErrors) {
  auto kernel = occt::guarded<int>("LOFT", []() -> core::Result<int> { throw Standard_Failure("no way"); });
  expectError(kernel, core::code::kernel, "LOFT failed in the geometry kernel: no way");
  auto standard = occt::guarded<int>("LOFT", []() -> core::Result<int> { throw std::bad_alloc(); });
  expectError(standard, core::code::kernel, "LOFT failed in the geometry kernel: std::bad_alloc");
}

TEST(KernelVersion, IsTheExtendedVersionOfTheKernel) {
  const KernelVersion v = kernelVersion();
  EXPECT_TRUE(v.known);
  EXPECT_EQ(v.name, "Open CASCADE Technology");
  // rfind at position 0 is used as a prefix test on the version string.
  EXPECT_EQ(v.version.rfind("7.6", 0), 0u);
}

TEST(Frame, AxisSystemTakesDefaultAndProjectedXDirections) {
  const double r2 = std::sqrt(0.5);
  const struct {
    math::Vector3 z, x, expectedX;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}},
      {{0, 0, -1}, {0, 0, 0}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
      {{0.01, 0, 1}, {0, 0, 0}, math::Vector3{1, 0, -0.01}.normalized()},
      {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}},
      {{0, 0, 2}, {3, 3, 7}, {r2, r2, 0}},
      {{0, 1, 0}, {2, -5, 0}, {1, 0, 0}},
      {{1, 1, 0}, {0, 4, 1}, math::Vector3{-2, 2, 1}.divided(3)},
      {{0, 0, 3}, {0, 2, 0}, {0, 1, 0}},
  };
  // Y must be Z × X, so the axes are right-handed. The origin must pass through unchanged, and Z
  // must come out normalised.
  for (const auto& c : cases) {
    auto axes = expectValue(occt::toAx2({{1, 2, 3}, c.z, c.x}));
    const math::Vector3 z = c.z.normalized();
    expectNear(occt::toVector(axes.XDirection()), c.expectedX);
    expectNear(occt::toVector(axes.YDirection()), math::cross(z, c.expectedX));
    expectNear(occt::toVector(axes.Location()), {1, 2, 3});
    expectNear(occt::toVector(axes.Direction()), z);
  }
}

TEST(Frame, DegenerateAxesAreRefused) {
  // A Z of length 1e-11 counts as zero, and so does a NaN Z.
  expectError(occt::toAx2({{}, {0, 0, 1e-11}, {1, 0, 0}}), core::code::refused, "frame Z axis is zero");
  expectError(occt::toAx2({{}, {NAN, 0, 1}, {1, 0, 0}}), core::code::refused, "frame Z axis is zero");
  // An X along Z, nearly along Z (1e-11 off) or NaN has no usable part across Z, so all three are
  // reported as parallel.
  expectError(occt::toAx2({{}, {0, 0, 1}, {0, 0, 5}}), core::code::refused, "frame X axis is parallel to Z");
  expectError(occt::toAx2({{}, {0, 0, 1}, {1e-11, 0, 1}}), core::code::refused, "frame X axis is parallel to Z");
  expectError(occt::toAx2({{}, {0, 0, 1}, {NAN, 0, 0}}), core::code::refused, "frame X axis is parallel to Z");
  expectError(occt::toAx2({{0, INFINITY, 0}, {0, 0, 1}, {1, 0, 0}}), core::code::refused,
              "frame origin is not a number");
}

// This sets one element of a default matrix. The mirror case, m[0] = -1, shows the default acts as
// the identity, so only the chosen element differs.
math::Matrix4 withElement(int index, double value) {
  math::Matrix4 m;
  m.m[index] = value;
  return m;
}

// Identity, translation and rotation all leave a partner of the same kernel shape, so a rigid move
// only changes the shape's placement.
TEST(Transform, RigidMoveSharesTheKernelShapeAndKeepsTags) {
  const Body b = box(1, 2, 3).withFaceTags({SubshapeColor{4, 0x00ff00}}).withMarkers({2, 7});
  const Body same = expectValue(b.transformed(math::Matrix4::identity()));
  EXPECT_TRUE(same.shape().IsPartner(b.shape()));
  const Body moved = expectValue(b.transformed(math::Matrix4::translation({10, 0, 0})));
  expectBounds(moved.bounds(), {10, 0, 0}, {11, 2, 3});
  EXPECT_TRUE(moved.shape().IsPartner(b.shape()));
  EXPECT_EQ(moved.faceTags(), b.faceTags());
  EXPECT_EQ(moved.markers(), b.markers());
  const Body turned = expectValue(b.transformed(math::Matrix4::rotation({1, 1, 1}, 0.9)));
  EXPECT_TRUE(turned.shape().IsPartner(b.shape()));
  EXPECT_EQ(turned.faceTags(), b.faceTags());
}

TEST(Transform, RigidMovePutsListsLoadedAsStoredIntoNormalForm) {
  // Saved bodies load their lists as stored: here tags without colour and
  // unsorted, repeated markers.
  const Body loaded(std::make_shared<const Body::Impl>(box(1, 1, 1).shape(),
                                                       std::vector<SubshapeTag>{std::nullopt, std::nullopt},
                                                       std::vector<SubshapeTag>{}, std::vector<std::int32_t>{7, 2, 7}));
  const Body moved = expectValue(loaded.transformed(math::Matrix4::translation({5, 0, 0})));
  // Face tags that carry no colour reduce to an empty list, and the markers {7, 2, 7} come out
  // sorted and de-duplicated as {2, 7}.
  EXPECT_TRUE(moved.faceTags().empty());
  EXPECT_EQ(moved.markers(), (std::vector<std::int32_t>{2, 7}));
}

TEST(Transform, MirrorAndUniformScaleCopyTheGeometryAndKeepTags) {
  const Body b = box(1, 2, 3).withEdgeTags({std::nullopt, SubshapeColor{9, std::nullopt}});
  const Body mirrored = expectValue(b.transformed(withElement(0, -1)));
  expectBounds(mirrored.bounds(), {-1, 0, 0}, {0, 2, 3});
  EXPECT_TRUE(mirrored.isValid());
  EXPECT_EQ(mirrored.edgeTags(), b.edgeTags());
  const Body doubled = expectValue(b.transformed(math::Matrix4::scaling(2)));
  expectBounds(doubled.bounds(), {0, 0, 0}, {2, 4, 6});
  // Scaling by 2 needs new geometry, so the result is no longer a partner of the input, yet the
  // edge tags still carry over.
  EXPECT_FALSE(doubled.shape().IsPartner(b.shape()));
  EXPECT_EQ(doubled.edgeTags(), b.edgeTags());
}

TEST(Transform, MirrorKeepsEveryFaceInItsPlaceWithItsTagsAndAPositiveVolume) {
  const Body b = everyFaceTagged(box(1, 2, 3)).withEdgeTags({SubshapeColor{9, 0x123456}}).withMarkers({4, 1});
  math::Matrix4 mirrorInXy = math::Matrix4::translation({0, 0, 10});
  // Setting m[10] = -1 on top of the translation maps z to 10 − z, so the box's z range 0..3
  // becomes 7..10.
  mirrorInXy.m[10] = -1;
  const Body mirrored = expectValue(b.transformed(mirrorInXy));
  EXPECT_TRUE(mirrored.isValid());
  EXPECT_EQ(mirrored.kind(), Body::Kind::solid);
  // The volume stays positive at 1·2·3 = 6, even though a mirror reverses handedness.
  EXPECT_NEAR(volumeOf(mirrored), 6, 1e-9);
  expectBounds(mirrored.bounds(), {0, 0, 7}, {1, 2, 10});
  EXPECT_EQ(mirrored.faceTags(), b.faceTags());
  EXPECT_EQ(mirrored.edgeTags(), b.edgeTags());
  EXPECT_EQ(mirrored.markers(), b.markers());
  // Position p still names the mirror image of face p.
  const auto before = occt::indexedFaces(b.shape()), after = occt::indexedFaces(mirrored.shape());
  ASSERT_EQ(after.Extent(), before.Extent());
  for (int i = 1; i <= before.Extent(); ++i) {
    SCOPED_TRACE(i);
    const math::Bounds3 face = Body(before(i)).bounds(), image = Body(after(i)).bounds();
    expectBounds(image, {face.min.x, face.min.y, 10 - face.max.z}, {face.max.x, face.max.y, 10 - face.min.z});
  }
}

// The cases cover a non-uniform scale, a projective row entry (m[3]) and corner entry (m[15]), a
// zero scale, a collapsed column and non-finite entries. Each must be refused with its own
// message.
TEST(Transform, NonSimilarMatricesAreRefused) {
  math::Matrix4 secondColumnZero = math::Matrix4::identity();
  secondColumnZero.m[5] = 0;
  const struct {
    math::Matrix4 m;
    const char* says;
  } cases[] = {
      {math::Matrix4::scaling({2, 2, 1}), "a solid can only be moved, rotated, mirrored or scaled uniformly"},
      {withElement(15, 2), "a solid cannot take a projective transform"},
      {withElement(3, 0.5), "a solid cannot take a projective transform"},
      {math::Matrix4::scaling({0, 1, 1}), "a solid cannot be scaled to nothing"},
      {secondColumnZero, "a solid can only be moved, rotated, mirrored or scaled uniformly"},
      {withElement(4, NAN), "a solid can only be moved, rotated, mirrored or scaled uniformly"},
      {math::Matrix4::translation({NAN, 0, 0}), "a solid can only be moved, rotated, mirrored or scaled uniformly"},
      {math::Matrix4::translation({0, 0, -INFINITY}), "a solid can only be moved, rotated, mirrored or scaled uniformly"},
  };
  const Body b = box(1, 1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(b.transformed(c.m), core::code::refused, c.says);
  }
}

TEST(Transform, EmptyBodiesPassUnchangedEvenUnderAProjectiveMatrix) {
  // An empty body has a null impl, and the projective matrix is not checked for it.
  EXPECT_EQ(core::valueOf(Body().transformed(withElement(15, 2))).impl(), nullptr);
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  const Body emptyCompound(compound);
  // An empty compound comes back with the very same impl.
  EXPECT_EQ(expectValue(emptyCompound.transformed(withElement(15, 2))).impl(), emptyCompound.impl());
}

TEST(Heal, ValidBodyIsReturnedAsItIs) {
  const Body b = box(1, 1, 1).withFaceTags({SubshapeColor{1, std::nullopt}});
  // A valid body is not copied: the same impl comes back with its tags.
  EXPECT_EQ(expectValue(b.healed()).impl(), b.impl());
}

TEST(Heal, EmptyBodiesAreRefused) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  expectError(Body().healed(), core::code::refused, "nothing to heal: the body is empty");
  // Both a null body and a compound with nothing in it count as empty.
  expectError(Body(compound).healed(), core::code::refused, "nothing to heal: the body is empty");
}

TEST(Heal, BrokenSolidIsRepairedWhole) {
  // A box with one face's wire reversed inside the solid.
  const TopoDS_Shape cube = box(1, 2, 3).shape();
  const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(cube, TopAbs_FACE).Current());
  TopoDS_Face broken = TopoDS::Face(face.EmptyCopied());
  BRep_Builder builder;
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) builder.Add(broken, it.Current().Reversed());
  Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
  reshape->Replace(face, broken);
  // Tags and markers are set so the test can check that repair drops them.
  const Body b = everyFaceTagged(Body(reshape->Apply(cube))).withMarkers({0});
  ASSERT_FALSE(b.isValid());
  const Body repaired = expectValue(b.healed());
  EXPECT_TRUE(repaired.isValid());
  EXPECT_EQ(repaired.kind(), Body::Kind::solid);
  EXPECT_EQ(repaired.faceCount(), 6);
  EXPECT_NEAR(volumeOf(repaired), 6, 1e-9);
  EXPECT_TRUE(repaired.faceTags().empty());
  EXPECT_TRUE(repaired.markers().empty());
  EXPECT_FALSE(b.isValid());  // the input is left as it was
}

TEST(Heal, FaceOnAnOpenWireIsBeyondRepair) {
  const TopoDS_Wire open = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)).Wire();
  TopoDS_Face face;
  BRep_Builder builder;
  builder.MakeFace(face, new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))), 1e-7);
  builder.Add(face, open);
  // The polygon's three points are not closed, so the face has an open boundary that healing
  // cannot turn into a valid body.
  expectError(Body(face).healed(), core::code::kernel, "the body is damaged beyond repair");
}

TEST(Heal, RepairedBodyIsValidAndCarriesNoTags) {
  // A face whose outer wire runs clockwise with respect to its normal fails
  // the checker; the fixer reorients it.
  gp_Pln plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
  TopoDS_Face face = BRepBuilderAPI_MakeFace(plane, 0, 1, 0, 1).Face();
  TopoDS_Face broken = TopoDS::Face(face.EmptyCopied());
  BRep_Builder builder;
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) builder.Add(broken, it.Current().Reversed());
  // Even a single-face body loses its tags once it is repaired.
  const Body b = Body(broken).withFaceTags({SubshapeColor{1, std::nullopt}});
  ASSERT_FALSE(b.isValid());
  const Body repaired = expectValue(b.healed());
  EXPECT_TRUE(repaired.isValid());
  EXPECT_TRUE(repaired.faceTags().empty());
}

}  // namespace
}  // namespace torv::geom
