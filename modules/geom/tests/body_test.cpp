/*
 * Checks Body, a wrapper around a kernel shape that also carries face tags, edge tags and markers.
 * Shapes are built with kernel primitives, compounds and boolean cuts, wrapped in Body, and
 * checked for element counts, kind, emptiness, validity, planarity and bounds. Bounds must stay
 * tight on trimmed curved faces and conic edges: helpers cut solids by a slanted plane and sample
 * edges to measure how far any edge point lies outside the reported box. The last tests check that
 * tag and marker lists are normalised and that an unchanged list keeps the same impl.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_CompSolid.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include "fixtures.hpp"

namespace torv::geom {
namespace {

using namespace testing;

// Adds each shape to a new compound as it is; an empty list gives an empty compound.
TopoDS_Compound compoundOf(std::initializer_list<TopoDS_Shape> shapes) {
  BRep_Builder builder;
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const auto& s : shapes) builder.Add(compound, s);
  return compound;
}

// A one-by-one face on the plane at height z, with parameters 0 to 1 each way; flipped turns the
// plane's normal to -z.
TopoDS_Shape squareFace(double z, bool flipped = false) {
  gp_Pln plane(gp_Pnt(0, 0, z), flipped ? gp_Dir(0, 0, -1) : gp_Dir(0, 0, 1));
  return BRepBuilderAPI_MakeFace(plane, 0, 1, 0, 1).Shape();
}

TopoDS_CompSolid compSolidOf(const TopoDS_Shape& solid) {
  BRep_Builder builder;
  TopoDS_CompSolid compound;
  builder.MakeCompSolid(compound);
  builder.Add(compound, solid);
  return compound;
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
  // Tagging or marking an empty body still gives an empty body, and a null shape makes a body with
  // no impl.
  EXPECT_EQ(empty.withFaceTags({colour(3)}).impl(), nullptr);
  EXPECT_EQ(empty.withMarkers({1}).impl(), nullptr);
  EXPECT_EQ(Body(TopoDS_Shape()).impl(), nullptr);
}

TEST(Body, BoxWithNegativeWidthHasItsCountsKindAndBounds) {
  // A negative y size builds the box toward -y, so its bounds run from y -20 to 0.
  const Body b = box(10, -20, 5);
  expectBounds(b.bounds(), {0, -20, 0}, {10, 0, 5});
  EXPECT_EQ(b.faceCount(), 6);
  EXPECT_EQ(b.edgeCount(), 12);
  EXPECT_EQ(b.vertexCount(), 8);
  EXPECT_EQ(b.solidCount(), 1);
  EXPECT_EQ(b.kind(), Body::Kind::solid);
  EXPECT_TRUE(b.isValid());
  // A box's faces lie on six planes, so it is not planar.
  EXPECT_FALSE(b.isPlanar());
  EXPECT_TRUE(b.faceTags().empty());
  EXPECT_TRUE(b.edgeTags().empty());
  EXPECT_TRUE(b.markers().empty());
}

// Solids and compound solids give solid, faces and shells give surface, edges and wires give wire;
// a solid or a wire together with faces is mixed. Vertices alone are empty in kind yet not
// isEmpty, which holds only for compounds with nothing in them.
TEST(Body, KindFollowsWhatTheShapeHolds) {
  const TopoDS_Shape solid = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape();
  const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape();
  const TopoDS_Shape shell = TopExp_Explorer(solid, TopAbs_SHELL).Current();
  const TopoDS_Shape wire = TopExp_Explorer(solid, TopAbs_WIRE).Current();
  const struct {
    const char* what;
    TopoDS_Shape shape;
    Body::Kind kind;
    bool empty;
  } cases[] = {
      {"solid", solid, Body::Kind::solid, false},
      {"face", squareFace(0), Body::Kind::surface, false},
      {"shell", shell, Body::Kind::surface, false},
      {"edge", edge, Body::Kind::wire, false},
      {"solid and loose face", compoundOf({solid, squareFace(5)}), Body::Kind::mixed, false},
      {"solid and sheet", compoundOf({solid, shell.Moved(TopLoc_Location(gp_Trsf()))}), Body::Kind::mixed, false},
      {"wire and face", compoundOf({wire, squareFace(5)}), Body::Kind::mixed, false},
      {"wires only", compoundOf({wire, compoundOf({edge, vertex})}), Body::Kind::wire, false},
      {"compound solid", compSolidOf(solid), Body::Kind::solid, false},
      {"compound solid beside a solid", compoundOf({compSolidOf(solid), solid}), Body::Kind::solid, false},
      {"vertices only", compoundOf({vertex}), Body::Kind::empty, false},
      {"empty compound", compoundOf({}), Body::Kind::empty, true},
      {"compound of empty compounds", compoundOf({compoundOf({}), compoundOf({})}), Body::Kind::empty, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Body b(c.shape);
    EXPECT_EQ(b.kind(), c.kind);
    EXPECT_EQ(b.isEmpty(), c.empty);
  }
}

TEST(Body, VerticesOnlyHaveAVertexCountAndNothingElse) {
  const Body b(compoundOf({BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape(),
                           BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape()}));
  // Two loose vertices give bounds from one point to the other.
  EXPECT_EQ(b.vertexCount(), 2);
  EXPECT_EQ(b.faceCount() + b.edgeCount() + b.solidCount(), 0);
  expectBounds(b.bounds(), {0, 0, 0}, {1, 2, 3});
}

// Unlike a null shape, an empty compound keeps an impl, so a tag list sticks to it.
TEST(Body, EmptyCompoundIsInvalidWithEmptyBoundsButTakesTags) {
  const Body b(compoundOf({}));
  EXPECT_FALSE(b.isValid());
  EXPECT_TRUE(b.bounds().isEmpty());
  EXPECT_EQ(b.withFaceTags({colour(1)}).faceTags().size(), 1u);
}

// Coplanar faces count as planar even with opposite normals, but two faces 1e-6 apart do not;
// curved faces, wires and vertex-only bodies are not planar.
TEST(Body, PlanarityNeedsFacesOnOnePlane) {
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape();
  const TopoDS_Shape cube = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1, 2).Shape();
  gp_Trsf tilt;
  // Tilts about an axis through (3, 0, 0), so the moved face is neither at the origin nor
  // axis-aligned.
  tilt.SetRotation(gp_Ax1(gp_Pnt(3, 0, 0), gp_Dir(1, 1, 0)), 0.3);
  const struct {
    const char* what;
    TopoDS_Shape shape;
    bool planar;
  } cases[] = {
      {"one face", squareFace(0), true},
      {"one face of a box", TopExp_Explorer(cube, TopAbs_FACE).Current(), true},
      {"one face of a box, moved and tilted", TopExp_Explorer(cube, TopAbs_FACE).Current().Moved(TopLoc_Location(tilt)), true},
      {"coplanar faces with opposite normals", compoundOf({squareFace(0), squareFace(0, true)}), true},
      {"parallel faces 1e-6 apart", compoundOf({squareFace(0), squareFace(1e-6)}), false},
      {"a box", cube, false},
      {"a cylinder", cylinder, false},
      {"the round face of a cylinder", TopExp_Explorer(cylinder, TopAbs_FACE).Current(), false},
      {"a wire", edge, false},
      {"vertices only", compoundOf({BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Shape()}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Body(c.shape).isPlanar(), c.planar);
  }
}

TEST(Body, BoundsOfATrimmedCylinderHoldOnlyTheTrimmedPart) {
  // A cylinder of radius 5 cut by a box leaves half of it (x >= 0); its
  // cylindrical face fails the patch test and goes through the search.
  TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
  TopoDS_Shape cutter = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -1), gp_Pnt(0, 10, 11)).Shape();
  const Body half(BRepAlgoAPI_Cut(cylinder, cutter).Shape());
  expectBounds(half.bounds(), {0, -5, 0}, {5, 5, 10}, 1e-7);
}

// Everything of `solid` above the plane through (0, 0, height) that rises
// by `slope` along x is cut away.
TopoDS_Shape cutAboveSlantedPlane(const TopoDS_Shape& solid, double height, double slope) {
  gp_Trsf tilt;
  tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), -std::atan(slope));
  gp_Trsf lift;
  lift.SetTranslation(gp_Vec(0, 0, height));
  const TopoDS_Shape above = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 0), gp_Pnt(50, 50, 50)).Shape();
  return BRepAlgoAPI_Cut(solid, above.Moved(TopLoc_Location(lift * tilt))).Shape();
}

TEST(Body, BoundsOfACylinderTrimmedBySlantedEdgeStopAtTheEdge) {
  // The top edge is an ellipse rising from z 3.5 to 6.5: the untrimmed side
  // would reach z 10.
  const Body trimmed(cutAboveSlantedPlane(BRepPrimAPI_MakeCylinder(5, 10).Shape(), 5, 0.3));
  expectBounds(trimmed.bounds(), {-5, -5, 0}, {5, 5, 6.5}, 1e-7);
}

TEST(Body, BoundsOfASphereCapHoldItsInteriorExtremes) {
  // The cap's edges (the slanted cut circle, the seam at +x) reach neither
  // -x nor +-y at the equator: only the search inside the face finds them.
  // The top is the highest point of the cut circle.
  const Body cap(cutAboveSlantedPlane(BRepPrimAPI_MakeSphere(5).Shape(), 3, 0.2));
  // The plane z = 3 + 0.2x has unit normal (-0.2, 0, 1) / k with k = sqrt(1.04), so it lies d = 3
  // / k from the centre and cuts a circle of radius rho; the circle's centre is at height d / k
  // and its steepest direction (1, 0, 0.2) / k adds rho * 0.2 / k.
  const double k = std::sqrt(1.04), d = 3 / k, rho = std::sqrt(25 - d * d);
  // The kept part is below the plane, so it still reaches -5 on every axis.
  expectBounds(cap.bounds(), {-5, -5, -5}, {5, 5, d / k + rho * 0.2 / k}, 1e-7);
}

// The largest distance by which a point sampled on an edge of the body
// (10,000 per edge) lies outside its bounds.
double farthestEdgePointOutside(const Body& body) {
  const math::Bounds3 b = body.bounds();
  double outside = 0;
  for (TopExp_Explorer it(body.shape(), TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    // Degenerated edges, such as a pole or an apex, have no 3D curve to sample.
    if (BRep_Tool::Degenerated(edge)) continue;
    const BRepAdaptor_Curve curve(edge);
    for (int i = 0; i < 10000; ++i) {
      // i / 9999 runs from 0 to 1, so both end points are sampled.
      const double t = curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * i / 9999.0;
      const gp_Pnt p = curve.Value(t);
      // Each term is how far p lies past one side of the box, negative when inside, so outside
      // stays 0 for a contained edge.
      outside = std::max({outside, b.min.x - p.X(), p.X() - b.max.x, b.min.y - p.Y(), p.Y() - b.max.y,
                          b.min.z - p.Z(), p.Z() - b.max.z});
    }
  }
  return outside;
}

// The first edge of `shape` whose curve is of the given type, alone.
Body firstEdgeOfType(const TopoDS_Shape& shape, GeomAbs_CurveType type) {
  for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
    if (BRepAdaptor_Curve(TopoDS::Edge(it.Current())).GetType() == type) return Body(it.Current());
  }
  // An empty body when no edge has that type.
  return {};
}

TEST(Body, BoundsHoldTheHyperbolicAndParabolicEdgesOfACutCone) {
  // Radius 5 at the base, apex 10 above it, seam toward +y. A plane parallel
  // to the axis at distance 2 cuts it in a hyperbola; one parallel to a side
  // line, in a parabola. The kernel's own box of these arcs falls short once
  // turned.
  const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(0, 1, 0)), 5, 0, 10).Shape();
  // Removing x >= 2 leaves the plane x = 2, parallel to the axis, which cuts the cone in a
  // hyperbola.
  const TopoDS_Shape pastPlane = BRepPrimAPI_MakeBox(gp_Pnt(2, -10, -1), gp_Pnt(10, 10, 11)).Shape();
  const TopoDS_Shape hyperbolic = BRepAlgoAPI_Cut(cone, pastPlane).Shape();
  // The plane z = 6 - 2x has the side line's slope, so it cuts a parabola.
  const TopoDS_Shape parabolic = cutAboveSlantedPlane(cone, 6, -2);
  // Angle 0 checks the unturned shapes; the others turn them about a skew axis.
  for (const double angle : {0.0, 0.3, 1.2, 2.0}) {
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 2, 3)), angle);
    const TopLoc_Location place(turn);
    // Each whole cut body and its lone conic edge are checked, so edge bounds are tested apart
    // from the faces around them.
    for (const Body& cut : {Body(hyperbolic.Moved(place)), Body(parabolic.Moved(place)),
                            firstEdgeOfType(hyperbolic.Moved(place), GeomAbs_Hyperbola),
                            firstEdgeOfType(parabolic.Moved(place), GeomAbs_Parabola)}) {
      ASSERT_FALSE(cut.isEmpty());
      EXPECT_LE(farthestEdgePointOutside(cut), 1e-9) << "turned by " << angle;
    }
  }
  // Tight too: the hyperbola's vertex, inside the arc, is its highest point,
  // z 6; its ends at the base are at y = ±sqrt(21).
  expectBounds(Body(hyperbolic).bounds(), {-5, -5, 0}, {2, 5, 10}, 1e-9);
  expectBounds(firstEdgeOfType(hyperbolic, GeomAbs_Hyperbola).bounds(), {2, -std::sqrt(21.0), 0},
               {2, std::sqrt(21.0), 6}, 1e-9);
}

TEST(Body, BoundsOfARotatedBoxAreTheBoxOfItsCorners) {
  const Body cube = box(1, 2, 3);
  for (const math::Matrix4& m : {math::Matrix4::rotation({0, 0, 1}, M_PI / 4),
                                 math::Matrix4::rotation({1, 1, 1}, 0.9),
                                 math::Matrix4::translation({5, -1, 2}) * math::Matrix4::rotation({1, -2, 0.5}, 2.0)}) {
    math::Bounds3 corners;
    for (double x : {0.0, 1.0})
      for (double y : {0.0, 2.0})
        for (double z : {0.0, 3.0}) corners.add(m.transformPoint({x, y, z}));
    // The moved box's bounds equal the box of its eight moved corners, to 1e-9, with no padding.
    expectBounds(expectValue(cube.transformed(m)).bounds(), corners.min, corners.max, 1e-9);
  }
}

TEST(Body, BoundsOfASphereAreExactWithoutPadding) {
  // A sphere's face is its whole parameter rectangle, bounded by its seam
  // and its poles, so the kernel box is exact; tilted or rotated alike.
  const Body upright = expectValue(makeSphere(Frame{{1, 2, 3}, {0, 0, 1}, {1, 0, 0}}, 3));
  // Centre (1, 2, 3) and radius 3 give bounds from (-2, -1, 0) to (4, 5, 6).
  expectBounds(upright.bounds(), {-2, -1, 0}, {4, 5, 6}, 1e-12);
  const Body tilted = expectValue(makeSphere(Frame{{1, 2, 3}, {1, 1, 0}, {0, 0, 1}}, 3));
  // A different axis gives the same bounds, since a sphere's extent does not depend on its
  // orientation.
  expectBounds(tilted.bounds(), {-2, -1, 0}, {4, 5, 6}, 1e-12);
  const math::Matrix4 turn = math::Matrix4::rotation({1, 0, 0}, 0.7);
  // Rotating moves only the centre; the bounds are still that centre ±3.
  const math::Vector3 centre = turn.transformPoint({1, 2, 3});
  expectBounds(expectValue(upright.transformed(turn)).bounds(), centre - math::Vector3{3, 3, 3},
               centre + math::Vector3{3, 3, 3}, 1e-12);
}

TEST(Body, WireBoundsComeFromTheWholeShape) {
  const Body b(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 3), gp_Pnt(4, 6, 3)).Shape());
  expectBounds(b.bounds(), {1, 2, 3}, {4, 6, 3});
}

TEST(Body, ColourlessTagListIsStoredEmptyAndUnchangedListsShareTheImpl) {
  const Body b = box(1, 1, 1);
  // A list with no colour at all is stored as empty, which matches what the box already has, so
  // the same impl is returned.
  const Body blank = b.withFaceTags({std::nullopt, std::nullopt});
  EXPECT_TRUE(blank.faceTags().empty());
  EXPECT_EQ(blank.impl(), b.impl());
  const Body tagged = b.withFaceTags({std::nullopt, colour(3, 0xff0000)});
  EXPECT_NE(tagged.impl(), b.impl());
  // The same list again keeps the impl; dropping the rgb from one entry makes a new one.
  EXPECT_EQ(tagged.withFaceTags({std::nullopt, colour(3, 0xff0000)}).impl(), tagged.impl());
  EXPECT_NE(tagged.withFaceTags({std::nullopt, colour(3)}).impl(), tagged.impl());
  // Only the tags changed; both bodies hold the same shape.
  EXPECT_TRUE(tagged.shape().IsSame(b.shape()));
}

TEST(Body, TagListsOfAnyLengthAreStoredAsGiven) {
  const Body b = box(1, 1, 1);
  // Twenty edge tags on a box with twelve edges are all kept, so length is not checked against the
  // edge count.
  std::vector<SubshapeTag> long_(20, colour(7));
  EXPECT_EQ(b.withEdgeTags(long_).edgeTags().size(), 20u);
  EXPECT_EQ(b.withEdgeTags({colour(1)}).edgeTags().size(), 1u);
}

TEST(Body, MarkersAreSortedWithoutDuplicates) {
  const Body b = box(1, 1, 1).withMarkers({5, 2, 5, 1});
  EXPECT_EQ(b.markers(), (std::vector<std::int32_t>{1, 2, 5}));
  // The same set in another order normalises to the stored list, so the impl is shared.
  EXPECT_EQ(b.withMarkers({2, 1, 5}).impl(), b.impl());
}

}  // namespace
}  // namespace torv::geom
