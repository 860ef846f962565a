/*
 * Copies colour and no-merge markers from probe points onto a body's faces and edges by nearest
 * distance. `tagged` indexes the body's faces and edges and runs each probe through
 * `nearestShape`. That function moves the probe point by the body's transform and takes the
 * closest subshape within a scaled tolerance. `pointInsideFace` looks for a surface point strictly
 * inside a face by sampling finer UV grids in turn.
 */
#include "acis_reader_colors.hpp"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <limits>

#include "occt_bridge.hpp"

namespace torv::geom::acis::reading {

std::optional<math::Vector3> pointInsideFace(const TopoDS_Face& face) {
  try {
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    BRepTopAdaptor_FClass2d classifier(face, 1e-9);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    // Grids give 3x3, 15x15, then 63x63 interior samples (n=4 samples 1/4, 2/4, 3/4 of each
    // range), so coarse tries are cheap.
    for (int n : {4, 16, 64}) {
      for (int i = 1; i < n; ++i) {
        for (int j = 1; j < n; ++j) {
          const gp_Pnt2d uv(u1 + (u2 - u1) * i / n, v1 + (v2 - v1) * j / n);
          if (classifier.Perform(uv, true) == TopAbs_IN) return occt::toVector(surface->Value(uv.X(), uv.Y()));
        }
      }
    }
  } catch (const Standard_Failure&) {
    // A face the kernel cannot classify keeps no colour.
  }
  return std::nullopt;
}

int nearestShape(const detail::View& view, const TopTools_IndexedMapOfShape& shapes, const ColorProbe& probe) {
  // A body with no transform falls back to a default Transform.
  const Transform t = view.bodyTransform(probe.body).value_or(Transform{});
  const TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(occt::toPnt(t.apply(probe.point)));
  // A scale of 1000 accepts distances up to 0.1, while scales below 1 stay at 1e-4.
  const double accept = std::max(t.scale, 1.0) * 1e-4;
  double best = std::numeric_limits<double>::infinity();
  int found = -1;
  for (int i = 1; i <= shapes.Extent(); ++i) {
    BRepExtrema_DistShapeShape distance(at, shapes(i));
    if (distance.IsDone() && distance.NbSolution() > 0 && distance.Value() < best) {
      best = distance.Value();
      // The map is one-based but the result is zero-based; ties keep the lower index.
      found = i - 1;
    }
  }
  return best < accept ? found : -1;
}

Body tagged(const detail::View& view, const Body& body, const Probes& probes) {
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(body.shape());
  const TopTools_IndexedMapOfShape edges = occt::indexedEdges(body.shape());
  std::vector<SubshapeTag> faceTags(std::size_t(faces.Extent()));
  for (const ColorProbe& p : probes.faceColors)
    if (const int k = nearestShape(view, faces, p); k >= 0) faceTags[std::size_t(k)] = p.color;
  std::vector<SubshapeTag> edgeTags(std::size_t(edges.Extent()));
  for (const ColorProbe& p : probes.edgeColors)
    if (const int k = nearestShape(view, edges, p); k >= 0) edgeTags[std::size_t(k)] = p.color;
  std::vector<std::int32_t> markers;
  for (const ColorProbe& p : probes.noMergeProbes)
    if (const int k = nearestShape(view, edges, p); k >= 0) markers.push_back(k);
  return body.withFaceTags(std::move(faceTags)).withEdgeTags(std::move(edgeTags)).withMarkers(std::move(markers));
}

}  // namespace torv::geom::acis::reading
