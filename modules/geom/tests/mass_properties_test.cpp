#include <gtest/gtest.h>

#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "fixtures.hpp"
#include "torv/geom/mass_properties.hpp"

namespace torv::geom {
namespace {

using namespace testing;

constexpr double kTol = 1e-9;

bool hasOffsetFace(const TopoDS_Shape& shape) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    if (BRep_Tool::Surface(TopoDS::Face(it.Current()))->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return true;
  }
  return false;
}

TEST(MassProperties, BoxMatchesTheAnalyticValues) {
  const MassProperties p = expectValue(massProperties(box(1, 2, 3)));
  EXPECT_NEAR(p.volume, 6, kTol);
  EXPECT_NEAR(p.area, 22, kTol);
  expectNear(p.centroid, {0.5, 1, 1.5});
  expectBounds(p.bounds, {0, 0, 0}, {1, 2, 3});
  const std::array<double, 9> inertia = {6.5, 0, 0, 0, 5, 0, 0, 0, 2.5};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(p.inertia[i], inertia[i], kTol) << i;
  EXPECT_NEAR(p.inertiaAtOrigin[0], 26, kTol);
  EXPECT_NEAR(p.inertiaAtOrigin[1], -3, kTol);
  EXPECT_NEAR(p.inertiaAtOrigin[3], -3, kTol);
  // Each principal moment comes with its world axis, of either sign.
  for (int i = 0; i < 3; ++i) {
    const math::Vector3 a = p.principalAxes[i];
    const double expected = std::fabs(a.x) > 0.9 ? 6.5 : std::fabs(a.y) > 0.9 ? 5 : 2.5;
    EXPECT_NEAR(p.principalMoments[i], expected, kTol);
    EXPECT_NEAR(a.length(), 1, kTol);
  }
}

TEST(MassProperties, MovedBoxKeepsItsCentralInertia) {
  const Body moved = expectValue(box(1, 2, 3).transformed(math::Matrix4::translation({10, -4, 7})));
  const MassProperties p = expectValue(massProperties(moved));
  expectNear(p.centroid, {10.5, -3, 8.5});
  EXPECT_NEAR(p.inertia[0], 6.5, kTol);
  EXPECT_NEAR(p.inertia[4], 5, kTol);
}

TEST(MassProperties, SingleFaceHasAreaAndCentreOnly) {
  const Body face(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 4, 0, 2).Shape());
  const MassProperties p = expectValue(massProperties(face));
  EXPECT_EQ(p.volume, 0);
  EXPECT_NEAR(p.area, 8, kTol);
  expectNear(p.centroid, {2, 1, 0});
  EXPECT_EQ(p.inertia, (std::array<double, 9>{}));
  EXPECT_EQ(p.principalAxes[0], (math::Vector3{1, 0, 0}));
  EXPECT_EQ(p.principalAxes[2], (math::Vector3{0, 0, 1}));
}

TEST(MassProperties, SolidWithLooseSheetTakesVolumeFromTheSolidOnly) {
  BRep_Builder builder;
  TopoDS_Compound both;
  builder.MakeCompound(both);
  builder.Add(both, box(1, 2, 3).shape());
  builder.Add(both, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Shape());
  const MassProperties p = expectValue(massProperties(Body(both)));
  EXPECT_NEAR(p.volume, 6, kTol);
  EXPECT_NEAR(p.area, 23, kTol);
  expectNear(p.centroid, {0.5, 1, 1.5});
}

TEST(MassProperties, EmptyAndWireBodiesAreRefused) {
  const Body wire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape());
  for (const Body& b : {Body(), wire}) {
    expectError(massProperties(b), core::code::refused, "mass properties need a solid or a surface");
  }
}

TEST(MassProperties, OffsetSurfacesAreIntegratedOnAPrivateCopy) {
  // A sphere of radius 2 offset by 1: radius 3 (the kernel keeps this one analytic).
  const Body sphere = expectValue(makeSphere(world, 2));
  BRepOffsetAPI_MakeOffsetShape offset;
  offset.PerformBySimple(sphere.shape(), 1.0);
  ASSERT_TRUE(offset.IsDone());
  const Body grown(offset.Shape());
  const MassProperties p = expectValue(massProperties(grown));
  EXPECT_NEAR(p.volume, 4.0 / 3 * M_PI * 27, 1e-6 * 4.0 / 3 * M_PI * 27);
  EXPECT_TRUE(grown.shape().IsSame(offset.Shape()));
}

TEST(MassProperties, SolidWithAnOffsetFaceIsMeasuredWithoutChangingIt) {
  // One face on a sphere of radius 2 offset by 1; integrated as is, its inertia drifts.
  const Handle(Geom_OffsetSurface) surface =
      new Geom_OffsetSurface(new Geom_SphericalSurface(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 2), 1);
  BRepBuilderAPI_MakeFace face(surface, 1e-7);
  ASSERT_TRUE(face.IsDone());
  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  builder.Add(shell, face.Face());
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  const Body body(solid);
  ASSERT_TRUE(hasOffsetFace(body.shape()));
  const MassProperties p = expectValue(massProperties(body));
  const double volume = 4.0 / 3 * M_PI * 27;
  EXPECT_NEAR(p.volume, volume, 1e-6 * volume);
  EXPECT_NEAR(p.area, 4 * M_PI * 9, 1e-6 * 4 * M_PI * 9);
  expectNear(p.centroid, {1, 2, 3}, 1e-6);
  EXPECT_NEAR(p.inertia[0], 0.4 * volume * 9, 1e-6 * volume * 9);
  EXPECT_TRUE(hasOffsetFace(body.shape()));
}

}  // namespace
}  // namespace torv::geom
