#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "body_impl.hpp"
#include "fixtures.hpp"

namespace torv::geom {
namespace {

using namespace testing;

TopoDS_Compound compoundOf(std::initializer_list<TopoDS_Shape> shapes) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const auto& s : shapes) builder.Add(compound, s);
  return compound;
}

TopoDS_Shape squareFace(double z, bool flipped = false) {
  gp_Pln plane(gp_Pnt(0, 0, z), flipped ? gp_Dir(0, 0, -1) : gp_Dir(0, 0, 1));
  return BRepBuilderAPI_MakeFace(plane, 0, 1, 0, 1).Shape();
}

SubshapeTag colour(std::uint32_t index, std::optional<std::uint32_t> rgb = std::nullopt) {
  return SubshapeColor{index, rgb};
}

TEST(Body, EmptyBodyAnswersEveryQueryWithNothing) {
  const Body empty;
  EXPECT_TRUE(empty.shape().IsNull());
  EXPECT_TRUE(empty.faceTags().empty());
  EXPECT_TRUE(empty.markers().empty());
  EXPECT_EQ(empty.faceCount() + empty.edgeCount() + empty.vertexCount() + empty.solidCount(), 0);
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.kind(), Body::Kind::empty);
  EXPECT_FALSE(empty.isValid());
  EXPECT_FALSE(empty.isPlanar());
  EXPECT_TRUE(empty.bounds().isEmpty());
  EXPECT_EQ(empty.withFaceTags({colour(3)}).impl(), nullptr);
  EXPECT_EQ(empty.withMarkers({1}).impl(), nullptr);
  EXPECT_EQ(Body(TopoDS_Shape()).impl(), nullptr);
}

TEST(Body, BoxWithNegativeWidthHasItsCountsKindAndBounds) {
  const Body b = box(10, -20, 5);
  expectBounds(b.bounds(), {0, -20, 0}, {10, 0, 5});
  EXPECT_EQ(b.faceCount(), 6);
  EXPECT_EQ(b.edgeCount(), 12);
  EXPECT_EQ(b.vertexCount(), 8);
  EXPECT_EQ(b.solidCount(), 1);
  EXPECT_EQ(b.kind(), Body::Kind::solid);
  EXPECT_TRUE(b.isValid());
  EXPECT_FALSE(b.isPlanar());
  EXPECT_TRUE(b.faceTags().empty());
  EXPECT_TRUE(b.edgeTags().empty());
  EXPECT_TRUE(b.markers().empty());
}

TEST(Body, KindFollowsWhatTheShapeHolds) {
  const TopoDS_Shape solid = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape();
  const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape();
  const struct {
    TopoDS_Shape shape;
    Body::Kind kind;
    bool empty;
  } cases[] = {
      {solid, Body::Kind::solid, false},
      {squareFace(0), Body::Kind::surface, false},
      {edge, Body::Kind::wire, false},
      {compoundOf({solid, squareFace(5)}), Body::Kind::mixed, false},
      {compoundOf({vertex}), Body::Kind::empty, false},
      {compoundOf({}), Body::Kind::empty, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const Body b(c.shape);
    EXPECT_EQ(b.kind(), c.kind);
    EXPECT_EQ(b.isEmpty(), c.empty);
  }
}

TEST(Body, EmptyCompoundIsInvalidWithEmptyBoundsButTakesTags) {
  const Body b(compoundOf({}));
  EXPECT_FALSE(b.isValid());
  EXPECT_TRUE(b.bounds().isEmpty());
  EXPECT_EQ(b.withFaceTags({colour(1)}).faceTags().size(), 1u);
}

TEST(Body, PlanarityNeedsFacesOnOnePlane) {
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape();
  EXPECT_TRUE(Body(squareFace(0)).isPlanar());
  EXPECT_TRUE(Body(compoundOf({squareFace(0), squareFace(0, true)})).isPlanar());
  EXPECT_FALSE(Body(compoundOf({squareFace(0), squareFace(1e-6)})).isPlanar());
  EXPECT_FALSE(Body(edge).isPlanar());
}

TEST(Body, BoundsOfATrimmedCylinderHoldOnlyTheTrimmedPart) {
  // A cylinder of radius 5 cut by a box leaves half of it (x >= 0); its
  // cylindrical face fails the patch test and goes through the search.
  TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  TopoDS_Shape cutter = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -1), gp_Pnt(0, 10, 11)).Shape();
  const Body half(BRepAlgoAPI_Cut(cylinder, cutter).Shape());
  expectBounds(half.bounds(), {0, -5, 0}, {5, 5, 10}, 1e-7);
}

TEST(Body, WireBoundsComeFromTheWholeShape) {
  const Body b(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 3), gp_Pnt(4, 6, 3)).Shape());
  expectBounds(b.bounds(), {1, 2, 3}, {4, 6, 3});
}

TEST(Body, ColourlessTagListIsStoredEmptyAndUnchangedListsShareTheImpl) {
  const Body b = box(1, 1, 1);
  const Body blank = b.withFaceTags({std::nullopt, std::nullopt});
  EXPECT_TRUE(blank.faceTags().empty());
  EXPECT_EQ(blank.impl(), b.impl());
  const Body tagged = b.withFaceTags({std::nullopt, colour(3, 0xff0000)});
  EXPECT_NE(tagged.impl(), b.impl());
  EXPECT_EQ(tagged.withFaceTags({std::nullopt, colour(3, 0xff0000)}).impl(), tagged.impl());
  EXPECT_NE(tagged.withFaceTags({std::nullopt, colour(3)}).impl(), tagged.impl());
  EXPECT_TRUE(tagged.shape().IsSame(b.shape()));
}

TEST(Body, TagListsOfAnyLengthAreStoredAsGiven) {
  const Body b = box(1, 1, 1);
  std::vector<SubshapeTag> long_(20, colour(7));
  EXPECT_EQ(b.withEdgeTags(long_).edgeTags().size(), 20u);
  EXPECT_EQ(b.withEdgeTags({colour(1)}).edgeTags().size(), 1u);
}

TEST(Body, MarkersAreSortedWithoutDuplicates) {
  const Body b = box(1, 1, 1).withMarkers({5, 2, 5, 1});
  EXPECT_EQ(b.markers(), (std::vector<std::int32_t>{1, 2, 5}));
  EXPECT_EQ(b.withMarkers({2, 1, 5}).impl(), b.impl());
}

TEST(Body, DerivedBodiesShareTheMeshLockOfTheirKernelShape) {
  const Body b = box(1, 1, 1);
  const Body tagged = b.withFaceTags({colour(2)}).withMarkers({3});
  EXPECT_EQ(tagged.impl()->meshLock, b.impl()->meshLock);
  EXPECT_NE(box(1, 1, 1).impl()->meshLock, b.impl()->meshLock);
}

}  // namespace
}  // namespace torv::geom
