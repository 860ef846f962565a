/*
 * Tests a step that splits faces pierced by many holes into pieces while leaving every original
 * edge intact. The `drilled` helper subtracts a grid of through-cylinders from a blank, and the
 * tests run `withHoledFacesTiled` on the result. They then compare the faces and edges before and
 * after using indexed kernel maps and the `faceOf` table, which maps each output face back to its
 * source face. The mesh tests tessellate the same plate with and without `tileHoledFaces`. They
 * check that the pieces are merged back under the body's own face indices and that the body's
 * shared shape keeps no triangulation.
 */
#include "holed_face_tiles.hpp"

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <map>
#include <vector>

#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/tessellation.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::expectValue;

// A plate or a disc of thickness 4 drilled with a side × side grid of holes
// of radius 2 at a pitch of 6, starting at (x0, y0).
Body drilled(const Body& blank, int side, double x0, double y0) {
  // Each cylinder runs from z = -1 to 5, so it passes fully through the blank's thickness of 4 and
  // cuts both the top and the bottom faces.
  std::vector<Body> tools;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) tools.push_back(expectValue(makeCylinder(at(x0 + 6 * i, y0 + 6 * j, -1), 2, 6)));
  // All the cylinders go to one subtract call as tools, and only the resulting body is kept.
  return expectValue(subtract(blank, tools, {})).body;
}

// For side 8 the box is 48 × 48, and hole centres run from 3 to 45. Each hole of radius 2 sits
// centred in its own 6 × 6 cell, which leaves a wall of 1 to the cell edge.
Body drilledPlate(int side) { return drilled(expectValue(makeBox(testing::world, 6 * side, 6 * side, 4)), side, 3, 3); }

double faceArea(const TopoDS_Shape& face) {
  GProp_GProps props;
  // For surface properties, the "mass" that GProp reports is the area.
  BRepGProp::SurfaceProperties(face, props);
  return props.Mass();
}

TEST(HoledFaceTiles, TilesCoverEachHoledFaceAndEveryEdgeStaysWhole) {
  const Body plate = drilledPlate(8);
  const TiledShape tiled = withHoledFacesTiled(plate.shape());
  ASSERT_TRUE(tiled.tiled);
  const TopTools_IndexedMapOfShape before = occt::indexedFaces(plate.shape());
  const TopTools_IndexedMapOfShape after = occt::indexedFaces(tiled.shape);
  // `faceOf` holds one entry per face of the tiled shape, in the order of its indexed face map.
  // Each entry is the 0-based index of the source face.
  ASSERT_EQ(tiled.faceOf.size(), static_cast<std::size_t>(after.Extent()));
  // Every face of the input is covered, by itself or by pieces of the same
  // total area; only the top and the bottom are split.
  std::vector<double> covered(static_cast<std::size_t>(before.Extent()), 0);
  std::vector<int> pieces(covered.size(), 0);
  // Indexed kernel maps are 1-based, so entry k of the map pairs with `faceOf[k - 1]`.
  for (int k = 1; k <= after.Extent(); ++k) {
    const int f = tiled.faceOf[static_cast<std::size_t>(k - 1)];
    ASSERT_TRUE(f >= 0 && f < before.Extent());
    covered[static_cast<std::size_t>(f)] += faceArea(after(k));
    ++pieces[static_cast<std::size_t>(f)];
  }
  int split = 0;
  for (int f = 0; f < before.Extent(); ++f) {
    SCOPED_TRACE(f);
    const TopoDS_Shape& face = before(f + 1);
    const auto i = static_cast<std::size_t>(f);
    // The tolerance is relative, 1e-9 of the face's own area, so the large top and the small hole
    // walls are held equally tight.
    EXPECT_NEAR(covered[i], faceArea(face), 1e-9 * faceArea(face));
    if (pieces[i] > 1) ++split;
    else EXPECT_TRUE(after.Contains(face));  // the very same face, not rebuilt
  }
  // Only the top and the bottom carry all 64 holes. The four sides and the hole walls stay single
  // faces.
  EXPECT_EQ(split, 2);
  TopTools_IndexedMapOfShape edgesBefore, edgesAfter;
  TopExp::MapShapes(plate.shape(), TopAbs_EDGE, edgesBefore);
  TopExp::MapShapes(tiled.shape, TopAbs_EDGE, edgesAfter);
  // Tiling adds seam edges between the pieces. The loop below requires every original edge to
  // survive as the very same edge, not split by a seam.
  EXPECT_GT(edgesAfter.Extent(), edgesBefore.Extent());
  for (int k = 1; k <= edgesBefore.Extent(); ++k) EXPECT_TRUE(edgesAfter.Contains(edgesBefore(k))) << "edge " << k;
}

TEST(HoledFaceTiles, FacesWithFewerHolesOrARoundRimStayWhole) {
  // A 7 × 7 grid at pitch 6 from (3, 3) on a 60 × 60 box.
  const Body few = drilled(expectValue(makeBox(testing::world, 60, 60, 4)), 7, 3, 3);  // 49 holes
  const TiledShape fewTiled = withHoledFacesTiled(few.shape());
  EXPECT_FALSE(fewTiled.tiled);
  // When nothing is tiled, the input shape itself comes back, and `faceOf` is the identity
  // mapping.
  EXPECT_TRUE(fewTiled.shape.IsSame(few.shape()));
  ASSERT_EQ(fewTiled.faceOf.size(), static_cast<std::size_t>(few.faceCount()));
  for (std::size_t k = 0; k < fewTiled.faceOf.size(); ++k) EXPECT_EQ(fewTiled.faceOf[k], static_cast<int>(k));
  // 64 holes, but the disc's round rim meets any rectangle around them.
  const Body disc = drilled(expectValue(makeCylinder(testing::world, 35, 4)), 8, -21, -21);
  EXPECT_FALSE(withHoledFacesTiled(disc.shape()).tiled);
  // A null shape yields a null shape and an empty mapping, with no failure.
  const TiledShape none = withHoledFacesTiled(TopoDS_Shape());
  EXPECT_TRUE(none.shape.IsNull());
  EXPECT_TRUE(none.faceOf.empty());
}

struct FaceSums {
  double area = 0;
  math::Vector3 normal;  // area-weighted
};

// Each face's meshed area and normal, by the face index reported.
std::map<int, FaceSums> sumsByFace(const Tessellation& mesh) {
  std::map<int, FaceSums> sums;
  // Several entries may share one face index, and they sum into the same record through
  // `operator[]`.
  for (const FaceTriangles& face : mesh.faces) {
    FaceSums& sum = sums[face.face];
    // `triangles` is a flat list of point indices, three per triangle. The `t + 2` bound stops
    // before any incomplete final triple.
    for (std::size_t t = 0; t + 2 < face.triangles.size(); t += 3) {
      const math::Vector3& a = face.points[static_cast<std::size_t>(face.triangles[t])];
      const math::Vector3& b = face.points[static_cast<std::size_t>(face.triangles[t + 1])];
      const math::Vector3& c = face.points[static_cast<std::size_t>(face.triangles[t + 2])];
      // The cross product's length is twice the triangle's area. Half of the vector is the
      // triangle's area-weighted normal, so the summed normal is comparable across different
      // triangulations.
      const math::Vector3 twice = math::cross(b - a, c - a);
      sum.area += twice.length() / 2;
      sum.normal = sum.normal + twice * 0.5;
    }
  }
  return sums;
}

TEST(HoledFaceTiles, ATiledMeshNamesTheBodysOwnFacesOncePerFace) {
  const Body plate = drilledPlate(8);
  TessellationOptions options;
  // With `copyShape`, meshing works on a copy, and the two tessellations start from the same
  // untouched plate.
  options.copyShape = true;
  const Tessellation whole = expectValue(tessellateBody(plate, options));
  options.tileHoledFaces = true;
  const Tessellation tiled = expectValue(tessellateBody(plate, options));
  // The face records are expected to line up one to one, in the same order, even though the tiled
  // run meshed more faces.
  ASSERT_EQ(tiled.faces.size(), whole.faces.size());
  for (std::size_t k = 0; k < tiled.faces.size(); ++k) {
    EXPECT_EQ(tiled.faces[k].face, whole.faces[k].face);
    EXPECT_EQ(tiled.faces[k].normals.size(), tiled.faces[k].points.size());
  }
  const auto before = sumsByFace(whole), after = sumsByFace(tiled);
  for (const auto& [face, sum] : before) {
    SCOPED_TRACE(face);
    const FaceSums& other = after.at(face);
    EXPECT_NEAR(other.area, sum.area, 1e-6 * sum.area);
    // The normals agree only if every piece was meshed with the orientation of the face it came
    // from.
    EXPECT_NEAR((other.normal - sum.normal).length(), 0, 1e-6 * sum.area);
  }
  // Edges come from the body's own edges, never from the seams.
  ASSERT_EQ(tiled.edges.size(), whole.edges.size());
  // The two edge lists must match point for point, so seam edges never reach the output.
  for (std::size_t k = 0; k < tiled.edges.size(); ++k) EXPECT_EQ(tiled.edges[k].points, whole.edges[k].points);
}

TEST(HoledFaceTiles, TilingLeavesNoMeshInTheBodysSharedShape) {
  const Body plate = drilledPlate(8);
  TessellationOptions options;
  options.tileHoledFaces = true;
  ASSERT_FALSE(expectValue(tessellateBody(plate, options)).faces.empty());
  // After a tiled tessellation without `copyShape`, none of the plate's own faces may carry a
  // triangulation.
  for (int k = 1; k <= occt::indexedFaces(plate.shape()).Extent(); ++k) {
    TopLoc_Location location;
    EXPECT_TRUE(BRep_Tool::Triangulation(TopoDS::Face(occt::indexedFaces(plate.shape())(k)), location).IsNull());
  }
}

TEST(HoledFaceTiles, OnlyAcceptedFacesAreTiledAndTheirSeamsCanBeMarkedSmooth) {
  const Body plate = drilledPlate(8);
  TilingOptions options;
  options.smoothSeams = true;
  options.accepts = [](const TopoDS_Face& face) {
    const BRepAdaptor_Surface surface(face);
    // The predicate passes only planar faces whose plane location lies above z = 2. Among the
    // holed faces, only the top at z = 4 qualifies.
    return surface.GetType() == GeomAbs_Plane && surface.Plane().Location().Z() > 2;
  };
  const TiledShape tiled = withHoledFacesTiled(plate.shape(), options);
  ASSERT_TRUE(tiled.tiled);
  std::map<int, int> pieces;
  for (const int f : tiled.faceOf) ++pieces[f];
  int split = 0;
  for (const auto& [face, count] : pieces) split += count > 1 ? 1 : 0;
  EXPECT_EQ(split, 1);  // the top, not the bottom

  TopTools_IndexedMapOfShape edgesBefore;
  TopExp::MapShapes(plate.shape(), TopAbs_EDGE, edgesBefore);
  TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
  TopExp::MapShapesAndAncestors(tiled.shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
  int seams = 0;
  for (int k = 1; k <= facesOfEdge.Extent(); ++k) {
    // Edges that already existed in the plate are skipped, so what remains are the seams made by
    // tiling.
    if (edgesBefore.Contains(facesOfEdge.FindKey(k))) continue;
    const TopTools_ListOfShape& faces = facesOfEdge(k);
    // Each seam must join exactly two pieces, and `smoothSeams` records CN continuity between
    // them.
    ASSERT_EQ(faces.Extent(), 2);
    EXPECT_EQ(BRep_Tool::Continuity(TopoDS::Edge(facesOfEdge.FindKey(k)), TopoDS::Face(faces.First()),
                                    TopoDS::Face(faces.Last())),
              GeomAbs_CN);
    ++seams;
  }
  EXPECT_GT(seams, 0);
  // Without the option the seams stay unmarked, as meshing wants them.
  const TiledShape plain = withHoledFacesTiled(plate.shape());
  TopTools_IndexedDataMapOfShapeListOfShape plainFaces;
  TopExp::MapShapesAndAncestors(plain.shape, TopAbs_EDGE, TopAbs_FACE, plainFaces);
  for (int k = 1; k <= plainFaces.Extent(); ++k) {
    const TopoDS_Edge edge = TopoDS::Edge(plainFaces.FindKey(k));
    // Without `smoothSeams`, no seam edge carries any recorded continuity.
    if (!edgesBefore.Contains(edge)) {
      EXPECT_FALSE(BRep_Tool::HasContinuity(edge));
    }
  }
}

}  // namespace
}  // namespace torv::geom
