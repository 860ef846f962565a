#include "torv/geom/tessellation.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "curve_sampling.hpp"
#include "holed_face_tiles.hpp"
#include "mesh_lock.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

double deflectionFor(const Body& body, const TessellationOptions& options) {
  if (options.deflection > 0 && std::isfinite(options.deflection)) return options.deflection;
  const math::Bounds3 bounds = body.bounds();
  const double diagonal = bounds.isEmpty() ? 1.0 : (bounds.max - bounds.min).length();
  return std::max(1e-7, diagonal * std::clamp(options.relativeDeflection, 1e-6, 0.1));
}

bool onlyPlanesAndCylinders(const TopTools_IndexedMapOfShape& faces) {
  for (int i = 1; i <= faces.Extent(); ++i) {
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(TopoDS::Face(faces(i))).GetType();
    if (type != GeomAbs_Plane && type != GeomAbs_Cylinder) return false;
  }
  return true;
}

// std::clamp keeps NaN; the mesher needs a number.
double clampedAngle(double angle) { return std::isnan(angle) ? 0.01 : std::clamp(angle, 0.01, 1.5); }

double angleFor(const TessellationOptions& options, const TopTools_IndexedMapOfShape& faces) {
  if (!(options.flatAngle > 0)) return clampedAngle(options.angle);
  const bool flat = occt::guardedOr(false, [&] { return onlyPlanesAndCylinders(faces); });
  return clampedAngle(flat ? options.flatAngle : options.angle);
}

// The normal of the first triangle using `node`, in the triangulation's own
// winding: the stand-in for a node whose surface normal is undefined.
gp_Vec triangleNormalAt(const Poly_Triangulation& mesh, int node) {
  for (int t = 1; t <= mesh.NbTriangles(); ++t) {
    int n[3];
    mesh.Triangle(t).Get(n[0], n[1], n[2]);
    if (n[0] != node && n[1] != node && n[2] != node) continue;
    return gp_Vec(mesh.Node(n[0]), mesh.Node(n[1])).Crossed(gp_Vec(mesh.Node(n[0]), mesh.Node(n[2])));
  }
  return {};
}

// A zero normal that no triangle can stand in for raises (gp_Dir), failing
// the whole call as a kernel error.
gp_Dir nodeNormal(const Poly_Triangulation& mesh, int node) {
  gp_Vec3f stored;
  mesh.Normal(node, stored);
  const gp_Vec normal(stored.x(), stored.y(), stored.z());
  if (normal.Magnitude() > gp::Resolution()) return gp_Dir(normal);
  return gp_Dir(triangleNormalAt(mesh, node));
}

FaceTriangles faceTriangles(int index, const TopoDS_Face& face, const Handle(Poly_Triangulation)& mesh,
                         const gp_Trsf& place) {
  if (!mesh->HasNormals()) StdPrs_ToolTriangulatedShape::ComputeNormals(face, mesh);
  const bool reversed = face.Orientation() == TopAbs_REVERSED;
  FaceTriangles record;
  record.face = index;
  for (int i = 1; i <= mesh->NbNodes(); ++i) {
    record.points.push_back(occt::toVector(mesh->Node(i).Transformed(place)));
    gp_Dir normal = nodeNormal(*mesh, i).Transformed(place);
    if (reversed) normal.Reverse();
    record.normals.push_back(occt::toVector(normal));
  }
  for (int t = 1; t <= mesh->NbTriangles(); ++t) {
    int n1 = 0, n2 = 0, n3 = 0;
    mesh->Triangle(t).Get(n1, n2, n3);
    if (reversed) std::swap(n2, n3);
    record.triangles.insert(record.triangles.end(), {n1 - 1, n2 - 1, n3 - 1});
  }
  return record;
}

core::Result<std::vector<FaceTriangles>> meshFaces(const TopoDS_Shape& shape,
                                                   const TopTools_IndexedMapOfShape& faces,
                                                   double deflection, double angle) {
  IMeshTools_Parameters parameters;
  parameters.Deflection = parameters.DeflectionInterior = deflection;
  parameters.Angle = parameters.AngleInterior = angle;
  parameters.InParallel = false;
  parameters.Relative = false;
  BRepMesh_IncrementalMesh mesher(shape, parameters);
  if (!mesher.IsDone()) return occt::kernelError("Tessellate", nullptr);
  std::vector<FaceTriangles> records;
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face& face = TopoDS::Face(faces(i));
    TopLoc_Location location;
    const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
    if (mesh.IsNull() || mesh->NbTriangles() == 0) continue;
    records.push_back(faceTriangles(i - 1, face, mesh, location.Transformation()));
  }
  return records;
}

// The tiles' meshes joined into one record per face of the input, under the
// input's face index, in its face order.
std::vector<FaceTriangles> joinedByFace(std::vector<FaceTriangles> pieces, const std::vector<int>& faceOf) {
  std::map<int, FaceTriangles> joined;
  for (FaceTriangles& piece : pieces) {
    const int face = faceOf[static_cast<std::size_t>(piece.face)];
    FaceTriangles& record = joined[face];
    record.face = face;
    const int offset = static_cast<int>(record.points.size());
    record.points.insert(record.points.end(), piece.points.begin(), piece.points.end());
    record.normals.insert(record.normals.end(), piece.normals.begin(), piece.normals.end());
    for (const int index : piece.triangles) record.triangles.push_back(index + offset);
  }
  std::vector<FaceTriangles> records;
  for (auto& [face, record] : joined) records.push_back(std::move(record));
  return records;
}

// The tiles share the shape's edges and its faces not tiled; unless the shape
// is a copy already they are meshed on a copy of their own, so that the
// tiles' triangulations, and the edges' polygons on them, stay out of the
// body's shared shape. Tiling only saves time: should the kernel fail at it,
// the faces are meshed whole.
core::Result<std::vector<FaceTriangles>> meshTiled(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& faces,
                                                   bool ownShape, double deflection, double angle) {
  const TiledShape tiled = occt::guardedOr(TiledShape{shape, {}, false}, [&] { return withHoledFacesTiled(shape); });
  if (!tiled.tiled) return meshFaces(shape, faces, deflection, angle);
  const TopoDS_Shape meshed = ownShape ? tiled.shape : BRepBuilderAPI_Copy(tiled.shape, true, false).Shape();
  auto pieces = meshFaces(meshed, occt::indexedFaces(meshed), deflection, angle);
  if (core::isError(pieces)) return core::errorOf(pieces);
  return joinedByFace(std::move(core::valueOf(pieces)), tiled.faceOf);
}

bool isSeam(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
  for (TopTools_ListIteratorOfListOfShape it(faces); it.More(); it.Next()) {
    if (BRep_Tool::IsClosed(edge, TopoDS::Face(it.Value()))) return true;
  }
  return false;
}

std::vector<EdgePolyline> edgeRecords(const TopoDS_Shape& shape, const Body& body, double deflection,
                                      double angle) {
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  const TopTools_IndexedMapOfShape edges = occt::indexedEdges(shape);
  const auto& tags = body.edgeTags();
  std::vector<EdgePolyline> records;
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
    if (BRep_Tool::Degenerated(edge)) continue;
    EdgePolyline record;
    record.edge = i - 1;
    const int mapped = edgeFaces.FindIndex(edge);
    record.seam = mapped > 0 && isSeam(edge, edgeFaces(mapped));
    if (static_cast<std::size_t>(i - 1) < tags.size()) record.tag = tags[i - 1];
    for (const gp_Pnt& p : occt::sampledCurve(BRepAdaptor_Curve(edge), angle, deflection)) {
      record.points.push_back(occt::toVector(p));
    }
    if (record.points.size() > 1) records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

core::Result<Tessellation> tessellateBody(const Body& body, const TessellationOptions& options) {
  if (body.isEmpty()) return Tessellation{};
  // The mesher writes triangulations into the faces and polygons into the
  // representation lists of the edges, which other bodies may hold too (see
  // MeshLock). The copy, the bounds and the edge sampling read those same
  // lists, so the lock is taken before all of them, and outside the guard: a
  // kernel fault leaves the guard without unwinding what lies inside it.
  const MeshLock lock(body.shape());
  return occt::guarded<Tessellation>("Tessellate", [&]() -> core::Result<Tessellation> {
    // The copy keeps faces and edges in the body's map order.
    const TopoDS_Shape shape =
        options.copyShape ? BRepBuilderAPI_Copy(body.shape(), true, false).Shape() : body.shape();
    const double deflection = deflectionFor(body, options);
    const TopTools_IndexedMapOfShape faces = occt::indexedFaces(shape);
    const double angle = angleFor(options, faces);
    Tessellation result;
    auto meshed = options.tileHoledFaces ? meshTiled(shape, faces, options.copyShape, deflection, angle)
                                         : meshFaces(shape, faces, deflection, angle);
    if (core::isError(meshed)) return core::errorOf(meshed);
    result.faces = std::move(core::valueOf(meshed));
    result.edges = edgeRecords(shape, body, deflection, angle);
    return result;
  });
}

}  // namespace torv::geom
