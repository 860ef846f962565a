/*
 * Turns a blend builder's outcome into results the caller can use. failureCause reads the fillet
 * builder's diagnostics into a sentence that names input edges or vertices by zero-based index.
 * carryFaceTags moves the input's face tags onto the faces of the built shape.
 */
#include "blend_finish.hpp"

#include <vector>

#include <TopTools_ListOfShape.hxx>

#include "occt_bridge.hpp"
#include "torv/core/number_text.hpp"

namespace torv::geom {
namespace {

// What the builder says went wrong on one contour that it could not round.
std::string contourCause(ChFiDS_ErrorStatus status, const std::string& edge) {
  // Statuses without their own wording fall back to a general cause.
  switch (status) {
    case ChFiDS_StartsolFailure:
      return "the rounding of " + edge + " cannot start: the radius is too large for the faces beside it";
    case ChFiDS_TwistedSurface: return "the rounding of " + edge + " would twist through itself";
    case ChFiDS_WalkingFailure: return "the rounding of " + edge + " cannot be carried along the faces beside it";
    default: return "the rounding of " + edge + " could not be made at that size";
  }
}

std::string indexText(const TopTools_IndexedMapOfShape& map, const TopoDS_Shape& s) {
  // The kernel map is one-based; the text gives the zero-based index callers use.
  return core::integerText(map.FindIndex(s) - 1);
}

}  // namespace

Body carryFaceTags(const Body& input, BRepBuilderAPI_MakeShape& builder, const TopoDS_Shape& shape) {
  const Body result(shape);
  const std::vector<SubshapeTag>& tags = input.faceTags();
  if (tags.empty()) return result;
  const TopTools_IndexedMapOfShape source = occt::indexedFaces(input.shape());
  const TopTools_IndexedMapOfShape target = occt::indexedFaces(shape);
  // There is one slot per face of the result, and it stays empty unless a tag is carried to it.
  std::vector<SubshapeTag> carried(target.Extent());
  const auto copyTo = [&](const TopoDS_Shape& face, const SubshapeTag& tag) {
    // Faces that are not found in the result are skipped.
    if (const int p = target.FindIndex(face); p > 0) carried[p - 1] = tag;
  };
  // The loop stops at whichever runs out first: the input's faces or its tag list.
  for (int i = 0; i < source.Extent() && i < static_cast<int>(tags.size()); ++i) {
    if (!tags[i]) continue;
    // A face the builder rebuilt lives on in its images only; the face itself
    // carries its tag only when the builder left it alone.
    const TopTools_ListOfShape& images = builder.Modified(source(i + 1));
    for (const TopoDS_Shape& image : images) copyTo(image, tags[i]);
    if (images.IsEmpty()) copyTo(source(i + 1), tags[i]);
  }
  return result.withFaceTags(std::move(carried));
}

std::string failureCause(const BRepFilletAPI_MakeFillet& builder, const Body& input) {
  if (builder.NbFaultyContours() > 0) {
    // Only the first faulty contour is reported, named by its first edge, and contours are looked
    // at before vertices.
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
