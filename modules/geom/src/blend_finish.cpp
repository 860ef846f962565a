#include "blend_finish.hpp"

#include "body_edit_internal.hpp"
#include "occt_bridge.hpp"
#include "torv/core/number_text.hpp"

namespace torv::geom {
namespace {

// What the builder says went wrong on one contour that it could not round.
std::string contourCause(ChFiDS_ErrorStatus status, const std::string& edge) {
  switch (status) {
    case ChFiDS_StartsolFailure:
      return "the rounding of " + edge + " cannot start: the radius is too large for the faces beside it";
    case ChFiDS_TwistedSurface: return "the rounding of " + edge + " would twist through itself";
    case ChFiDS_WalkingFailure: return "the rounding of " + edge + " cannot be carried along the faces beside it";
    default: return "the rounding of " + edge + " could not be made at that size";
  }
}

std::string indexText(const TopTools_IndexedMapOfShape& map, const TopoDS_Shape& s) {
  return core::integerText(map.FindIndex(s) - 1);
}

}  // namespace

Body carryFaceTags(const Body& input, BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& shape) {
  // Only face tags travel, so the input is stripped of the rest first.
  return carryTags(Body(input.shape()).withFaceTags(input.faceTags()), shape, imagesOf(builder));
}

std::string failureCause(const BRepFilletAPI_MakeFillet& builder, const Body& input) {
  if (builder.NbFaultyContours() > 0) {
    const int contour = builder.FaultyContour(1);
    const std::string edge = "edge " + indexText(occt::indexedEdges(input.shape()), builder.Edge(contour, 1));
    return contourCause(builder.StripeStatus(contour), edge);
  }
  if (builder.NbFaultyVertices() > 0) {
    const std::string vertex = indexText(occt::indexedVertices(input.shape()), builder.FaultyVertex(1));
    return "the corner where roundings meet at vertex " + vertex + " cannot be filled";
  }
  return kNotBlended;
}

}  // namespace torv::geom
