// Inputs a user may give in either of two ways, each kept as its own input so
// that the picked thing keeps its own kind of reference: a face or a plane,
// an axis or a straight edge.

#include <utility>

#include "sweep_common.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features::detail {
namespace {

// A square of side 2 mm round the plane's origin, counter-clockwise in the
// plane's own axes from (-1, -1). Its size limits nothing: callers use the
// plane it lies on.
geom::ProfileLoop planeSquare() {
  // Corners run counter-clockwise from (-1, -1), with one bulge per point. Each bulge is zero, so
  // every side is straight.
  geom::ProfileLoop square;
  square.points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  square.bulges = {0, 0, 0, 0};
  return square;
}

}  // namespace

std::vector<model::FeatureInput> faceOrPlaneInputs(std::string faceKey, std::string faceLabel, std::string planeKey,
                                                   std::string planeLabel, std::string faceHelp) {
  // Both inputs are optional. faceOrPlane enforces that exactly one of them is given.
  model::FeatureInput face = model::subshapeInput(std::move(faceKey), std::move(faceLabel), {model::SubshapeKind::face})
                                 .asOptional()
                                 .withHelp(std::move(faceHelp));
  // Only origin planes and work-plane features are accepted here.
  model::FeatureInput plane = model::objectInput(std::move(planeKey), std::move(planeLabel),
                                                 {model::ObjectKind::originPlane, model::ObjectKind::planeFeature})
                                  .asOptional()
                                  .withHelp("Or, instead of the face: an origin plane or a work plane.");
  return {std::move(face), std::move(plane)};
}

core::Result<PickedFace> faceOrPlane(RegenContext& context, std::string_view faceKey, std::string_view planeKey) {
  const std::vector<std::uint64_t> planes = context.ids(planeKey);
  // Faces are looked up before the planes are checked, so a failing face lookup returns its error
  // even when a plane is also given.
  auto faces = context.inputSubshapes(faceKey);
  if (core::isError(faces)) return core::errorOf(faces);
  const std::vector<RegenContext::FoundSubshape>& found = core::valueOf(faces);
  // Four cases. A face alone gives its first pick, and any further picks are ignored. Neither
  // given is refused. Both given is refused. A plane alone gives a sheet.
  if (planes.empty()) {
    if (!found.empty()) return PickedFace{found.front().shape, found.front().index};
    return refused(context, "neither " + labelOf(context, faceKey) + " nor " + labelOf(context, planeKey) + " is set");
  }
  if (!found.empty()) {
    return refused(context, "both " + labelOf(context, faceKey) + " and " + labelOf(context, planeKey) +
                                " are set: give one of them");
  }
  auto plane = context.inputPlane(planes.front(), planeKey);
  if (core::isError(plane)) return core::errorOf(plane);
  const model::FacePlane& p = core::valueOf(plane);
  // The sheet takes the plane's origin, normal and x axis. Only its first plane pick is used, and
  // kernel errors keep their code through fromKernel.
  auto sheet = geom::makeRegion(geom::Frame{p.origin, p.normal, p.x}, {planeSquare()});
  if (core::isError(sheet)) return fromKernel(context, core::errorOf(sheet));
  return PickedFace{std::move(core::valueOf(sheet)), 0};
}

core::Result<model::AxisLine> axisOrEdge(RegenContext& context, std::string_view axisKey, std::string_view edgeKey) {
  const std::vector<std::uint64_t> axes = context.ids(axisKey);
  // Presence of the edge is judged by its stored names, without resolving them. That way an axis
  // and an edge given together are refused before any edge lookup.
  const bool edgeGiven = !context.subshapeNames(edgeKey).empty();
  if (!axes.empty() && edgeGiven) {
    return refused(context, labelOf(context, axisKey) + " is given twice: also as " + labelOf(context, edgeKey));
  }
  // Only the first axis is used.
  if (!axes.empty()) return context.inputAxis(axes.front(), axisKey);
  if (!edgeGiven) return refused(context, labelOf(context, axisKey) + " is not set");
  auto edges = context.inputSubshapes(edgeKey);
  if (core::isError(edges)) return core::errorOf(edges);
  // Names were stored but none resolved to an edge. This is reported as the axis not being set.
  if (core::valueOf(edges).empty()) return refused(context, labelOf(context, axisKey) + " is not set");
  const RegenContext::FoundSubshape& edge = core::valueOf(edges).front();
  auto described = geom::edgeGeometry(edge.shape, edge.index);
  if (core::isError(described)) return fromKernel(context, core::errorOf(described));
  const geom::EdgeGeometry& g = core::valueOf(described);
  // Arcs and every other curve kind are refused. A straight edge gives a line through its start
  // along its axis.
  if (g.curve != geom::CurveKind::line)
    return refused(context, labelOf(context, edgeKey) + ": the edge is not straight");
  return model::AxisLine{g.start, g.axis};
}

}  // namespace torv::kest::features::detail
