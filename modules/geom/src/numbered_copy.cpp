#include "numbered_copy.hpp"

#include <BRepBuilderAPI_Copy.hxx>

namespace torv::geom::occt {

Body numberedCopy(const Body& body) {
  if (body.shape().IsNull()) return body;
  // The copy is rebuilt child by child in the original's order, keeping
  // locations and orientations, so exploring it meets each copy where the
  // original was met. Meshes are not copied: they belong to the original.
  BRepBuilderAPI_Copy copy(body.shape(), true, false);
  return Body(copy.Shape()).withFaceTags(body.faceTags()).withEdgeTags(body.edgeTags()).withMarkers(body.markers());
}

}  // namespace torv::geom::occt
