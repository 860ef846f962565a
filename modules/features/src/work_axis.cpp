/*
 * Builds the work axis feature. The chosen method picks one of five builders. Each builder reads
 * its own inputs and refuses when their count or kind is wrong. The line it returns is reversed
 * when "flipped" is set, then stored on the context, which happens only on success.
 */
#include <string>
#include <utility>

#include "sweep_common.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/distance.hpp"
#include "torv/geom/subshape.hpp"
#include "work_common.hpp"

namespace torv::kest::features {
namespace {

using detail::methodTakes;
using detail::refused;
using math::Vector3;
using model::AxisLine;
using model::RegenContext;

// Exactly one face is taken, and only a cylinder, cone or torus. Any other count or surface gets
// the same "method takes" refusal.
core::Result<AxisLine> throughFaceAxis(RegenContext& c) {
  const char* needs = "one cylindrical, conical or toroidal face";
  auto faces = c.inputSubshapes("faces");
  if (core::isError(faces)) return core::errorOf(faces);
  if (core::valueOf(faces).size() != 1) return methodTakes(c, needs);
  const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
  auto described = geom::faceGeometry(face.shape, face.index);
  if (core::isError(described)) return detail::fromKernel(c, core::errorOf(described));
  const geom::FaceGeometry& g = core::valueOf(described);
  if (g.surface != geom::SurfaceKind::cylinder && g.surface != geom::SurfaceKind::cone &&
      g.surface != geom::SurfaceKind::torus)
    return methodTakes(c, needs);
  Vector3 direction = g.axis.normalized();
  // The face's own orientation never decides which way the axis points.
  detail::flipToPositive(direction);
  return AxisLine{detail::closestToOrigin({g.origin, direction}), direction};
}

// Exactly one axis line must come from the inputs, and it is returned unchanged.
core::Result<AxisLine> alongEdgeAxis(RegenContext& c) {
  auto lines = detail::inputAxes(c);
  if (core::isError(lines)) return core::errorOf(lines);
  if (core::valueOf(lines).size() != 1) return methodTakes(c, "one straight edge");
  return core::valueOf(lines).front();
}

// The axis starts at the first point and runs toward the second. Points closer than 1e-9 are
// refused, and the negated test also refuses a NaN length.
core::Result<AxisLine> twoPointAxis(RegenContext& c) {
  auto points = detail::inputPoints(c);
  if (core::isError(points)) return core::errorOf(points);
  const std::vector<Vector3>& p = core::valueOf(points);
  if (p.size() != 2) return methodTakes(c, "two points");
  const Vector3 along = p[1] - p[0];
  if (!(along.length() > 1e-9)) return refused(c, "the two points are in one place");
  return AxisLine{p[0], along.normalized()};
}

// Exactly two planes are taken. When they are parallel, planesMeet gives nothing, and that is
// refused.
core::Result<AxisLine> twoPlaneAxis(RegenContext& c) {
  auto planes = detail::inputPlanes(c);
  if (core::isError(planes)) return core::errorOf(planes);
  if (core::valueOf(planes).size() != 2) return methodTakes(c, "two planes or flat faces");
  std::optional<AxisLine> line = detail::planesMeet(core::valueOf(planes)[0], core::valueOf(planes)[1]);
  if (!line) return refused(c, "the two planes are parallel: they meet nowhere");
  return *line;
}

// Exactly one point is taken, together with exactly one face or plane in total, so a face and a
// plane together are refused.
core::Result<AxisLine> normalToFaceAxis(RegenContext& c) {
  auto points = detail::inputPoints(c);
  if (core::isError(points)) return core::errorOf(points);
  auto faces = c.inputSubshapes("faces");
  if (core::isError(faces)) return core::errorOf(faces);
  const std::vector<std::uint64_t> planes = c.ids("planes");
  if (core::valueOf(points).size() != 1 || core::valueOf(faces).size() + planes.size() != 1)
    return methodTakes(c, "one face or plane, and one point");
  const Vector3 p = core::valueOf(points).front();
  if (!core::valueOf(faces).empty()) {
    const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
    // The normal comes from the face point closest to p, but the axis passes through p itself. A
    // zero normal there is refused.
    auto nearest = geom::closestPoint(face.shape, {geom::SubshapeRef::face, face.index}, p);
    if (core::isError(nearest)) return detail::fromKernel(c, core::errorOf(nearest));
    const Vector3 normal = core::valueOf(nearest).normal;
    if (!(normal.length() > 1e-9)) return refused(c, "the face has no normal there");
    return AxisLine{p, normal.normalized()};
  }
  auto plane = c.inputPlane(planes.front(), "planes");
  if (core::isError(plane)) return core::errorOf(plane);
  // The plane's normal is used as it is returned; it is not normalized here.
  return AxisLine{p, core::valueOf(plane).normal};
}

}  // namespace

model::FeatureType workAxisType() {
  model::FeatureType t;
  t.key = "work_axis";
  t.label = "Work axis";
  t.description =
      "A straight line made from other geometry, for features to turn about and planes to be made from. It follows "
      "what it was made from.";
  t.objectKind = model::ObjectKind::axisFeature;
  // The method defaults to "", which workAxisFrom sends to normal_to_face.
  t.inputs.push_back(
      model::choiceInput("method", "Method",
                         {{"through_face", "Through face"},
                          {"along_edge", "Along edge"},
                          {"two_points", "Two points"},
                          {"two_planes", "Two planes"},
                          {"normal_to_face", "Normal to face"}},
                         "")
          .withHelp("through_face: the axis of one cylindrical, conical or toroidal face. along_edge: one straight "
                    "edge (or axis). two_points: two points or places, from the first to the second. two_planes: "
                    "where two planes or flat faces meet. normal_to_face: one face or plane and one point \u2014 "
                    "through the point, along the face's normal there."));
  // The inputs go in this order: method, then the shared work inputs, then flipped.
  for (model::FeatureInput& input : detail::workInputs()) t.inputs.push_back(std::move(input));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("Its direction the other way."));
  t.compute = computeWorkAxis;
  return t;
}

// Any method text other than the four named here, including an empty one, falls through to
// normal_to_face.
core::Result<AxisLine> workAxisFrom(RegenContext& context) {
  const std::string method = context.choice("method");
  if (method == "through_face") return throughFaceAxis(context);
  if (method == "along_edge") return alongEdgeAxis(context);
  if (method == "two_points") return twoPointAxis(context);
  if (method == "two_planes") return twoPlaneAxis(context);
  return normalToFaceAxis(context);
}

// The flip is applied after the builder, so it also reverses the positive direction through_face
// chose.
core::Result<bool> computeWorkAxis(RegenContext& context) {
  auto line = workAxisFrom(context);
  if (core::isError(line)) return core::errorOf(line);
  AxisLine made = core::valueOf(line);
  if (context.flag("flipped")) made.direction = -made.direction;
  context.setWorkAxis(made);
  return true;
}

}  // namespace torv::kest::features
