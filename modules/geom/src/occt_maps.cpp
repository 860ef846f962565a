/*
 * Builds the face, edge, vertex and solid maps from one helper that fills a kernel indexed map
 * only for a non-null shape. A null shape therefore yields an empty map without calling the
 * kernel's explorer.
 */
#include <TopExp.hxx>

#include "occt_bridge.hpp"

namespace torv::geom::occt {
namespace {

TopTools_IndexedMapOfShape indexed(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
  TopTools_IndexedMapOfShape map;
  if (!shape.IsNull()) TopExp::MapShapes(shape, type, map);
  return map;
}

}  // namespace

TopTools_IndexedMapOfShape indexedFaces(const TopoDS_Shape& shape) { return indexed(shape, TopAbs_FACE); }
TopTools_IndexedMapOfShape indexedEdges(const TopoDS_Shape& shape) { return indexed(shape, TopAbs_EDGE); }
TopTools_IndexedMapOfShape indexedVertices(const TopoDS_Shape& shape) { return indexed(shape, TopAbs_VERTEX); }
TopTools_IndexedMapOfShape indexedSolids(const TopoDS_Shape& shape) { return indexed(shape, TopAbs_SOLID); }

}  // namespace torv::geom::occt
