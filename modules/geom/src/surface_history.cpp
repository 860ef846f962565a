/*
 * Turns kernel answers into a History. historyFromBecame hands its inputs to the shared walk with
 * self-modified images skipped. historyFromFaceImages traces faces only, looking each reported
 * image up in the result's own face map, and leaves the edge and vertex lists sized but empty.
 */
#include "surface_history.hpp"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include "occt_bridge.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {

History historyFromBecame(const BecameFunction& became, const std::vector<TopoDS_Shape>& inputs,
                          const TopoDS_Shape& result) {
  return historyFromAnswers(became, inputs, result, true);
}

void historyFromFaceImages(TracedBody& result, const std::vector<int>& chosen,
                           const TopTools_IndexedMapOfShape& inputFaces, const FaceImagesFunction& images) {
  const TopoDS_Shape& shape = result.body.shape();
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(shape);
  History h;
  h.faces.resize(faces.Extent());
  h.edges.resize(occt::indexedEdges(shape).Extent());
  h.vertices.resize(occt::indexedVertices(shape).Extent());
  // One deleted slot each, for the single input that every record below names as 0.
  h.deletedFaces.resize(1);
  h.deletedEdges.resize(1);
  for (const int f : chosen) {
    for (const TopoDS_Shape& image : images(inputFaces(f + 1))) {
      if (image.ShapeType() != TopAbs_FACE) continue;
      // An image that is not in the result maps to 0 and is dropped.
      const int p = faces.FindIndex(image);
      if (p > 0) h.faces[p - 1].push_back({0, f, History::Relation::Generated, SubshapeRef::face});
    }
  }
  result.history = std::move(h);
}

}  // namespace torv::geom

namespace torv::geom::occt {

double volumeOf(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props, false, false, false);
  return props.Mass();
}

}  // namespace torv::geom::occt
