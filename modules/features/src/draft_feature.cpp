// Faces leaned to an angle with the pull direction about a neutral plane.
// The plane comes from a flat face or a construction plane, or from parting
// edges that lie in one plane; the pull from an axis or the plane's normal.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "edited_results.hpp"
#include "sweep_common.hpp"
#include "torv/features/finishing.hpp"
#include "torv/geom/face_edit.hpp"
#include "torv/geom/subshape.hpp"
#include "work_common.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using math::Vector3;
using model::RegenContext;

// Points closer than this to the plane lie on it; two directions from the
// first point whose cross product is no longer than this are in line.
constexpr double kDraftFlat = 1e-6;

// The plane the drafted faces keep their place on: a point on it and its normal. Both go to the
// kernel's draft together with the pull direction.
struct NeutralPlane {
  Vector3 point;
  Vector3 normal;  // unit
};

// Reads the face or construction plane through the shared face-or-plane pair and asks the kernel
// for its surface. Only a flat surface gives a plane: its origin becomes the point, and its axis
// scaled to length one becomes the normal. Kernel failures come back through fromKernel, and a
// curved face comes back as a refusal naming the input.
core::Result<NeutralPlane> draftPlaneFromFace(RegenContext& context) {
  auto picked = detail::faceOrPlane(context, "neutral_face", "plane");
  if (core::isError(picked)) return core::errorOf(picked);
  const detail::PickedFace& face = core::valueOf(picked);
  auto described = geom::faceGeometry(face.body, face.face);
  if (core::isError(described)) return detail::fromKernel(context, core::errorOf(described));
  const geom::FaceGeometry& g = core::valueOf(described);
  if (g.surface != geom::SurfaceKind::plane)
    return refused(context, labelOf(context, "neutral_face") + ": the neutral face must be flat");
  // A normal of length one lets later dot products with it be read directly as distances from the
  // plane.
  return NeutralPlane{g.origin, g.axis.normalized()};
}

// Start, halfway point and end of every parting edge, in order.
core::Result<std::vector<Vector3>> draftPartingPoints(RegenContext& context) {
  auto edges = context.inputSubshapes("parting_edges");
  if (core::isError(edges)) return core::errorOf(edges);
  std::vector<Vector3> points;
  for (const RegenContext::FoundSubshape& edge : core::valueOf(edges)) {
    auto described = geom::edgeGeometry(edge.shape, edge.index);
    if (core::isError(described)) return detail::fromKernel(context, core::errorOf(described));
    const geom::EdgeGeometry& g = core::valueOf(described);
    // Three points per edge: an arc whose two ends sit in the plane but whose middle leaves it
    // still fails the flatness test. Two edges give six points.
    points.insert(points.end(), {g.start, g.middle, g.end});
  }
  return points;
}

// The first pair of points not in line with the first point spans the
// plane; its normal is turned to point up whichever way the edges run.
std::optional<Vector3> draftSpanNormal(const std::vector<Vector3>& points) {
  // Index 0 is the common start of both directions, so pairs start at 1. For points (0,0,0),
  // (2,0,0), (4,0,0), (0,3,0), pair 1,2 crosses to length zero and is skipped; pair 1,3 gives
  // (0,0,6), length 6, so the normal is (0,0,1). One straight edge yields start, middle and end
  // all in line, so no pair passes and the result is empty.
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const Vector3 across = math::cross(points[i] - points[0], points[j] - points[0]);
      const double length = across.length();
      // The negated test skips a NaN length as well.
      if (!(length > kDraftFlat)) continue;
      Vector3 normal = across / length;
      detail::flipToPositive(normal);
      return normal;
    }
  }
  return std::nullopt;
}

// The plane's point is the first edge's start. A given pull fixes the normal; otherwise the edges
// must span it. After that, every point must lie within kDraftFlat of the plane. With pull (0,0,2)
// the normal is (0,0,1), and a point 0.001 above the first start is 0.001 from the plane, more
// than 1e-6, so the edges are refused.
core::Result<NeutralPlane> draftPlaneFromEdges(RegenContext& context, const std::optional<model::AxisLine>& pull) {
  auto found = draftPartingPoints(context);
  if (core::isError(found)) return core::errorOf(found);
  const std::vector<Vector3>& points = core::valueOf(found);
  // Names that find no edge leave nothing to span a plane.
  if (points.empty()) return refused(context, labelOf(context, "parting_edges") + " is not set");
  NeutralPlane plane{points.front(), {}};
  // With a pull, a single straight edge is enough, as long as it runs square to the pull.
  if (pull) {
    plane.normal = pull->direction.normalized();
  } else if (std::optional<Vector3> normal = draftSpanNormal(points)) {
    plane.normal = *normal;
  } else {
    return refused(context, labelOf(context, "parting_edges") +
                                ": one straight edge does not say which way to pull: give " + labelOf(context, "pull") +
                                " as well");
  }
  for (const Vector3& p : points) {
    if (std::abs(math::dot(p - plane.point, plane.normal)) > kDraftFlat) {
      return refused(context, labelOf(context, "parting_edges") +
                                  ": the edges do not lie in one plane square to the pull direction");
    }
  }
  return plane;
}

// Which of the two ways the neutral plane is given; refused when both or
// neither.
core::Result<bool> draftPlaneFromFaceOrPlane(RegenContext& context) {
  // A plane id or a neutral face name counts as the plane way; the pull input plays no part in
  // this choice.
  const bool planeGiven = !context.ids("plane").empty() || !context.subshapeNames("neutral_face").empty();
  const bool partingGiven = !context.subshapeNames("parting_edges").empty();
  if (planeGiven && partingGiven) {
    return refused(context, "the neutral plane is given twice: as a plane or face, and as " +
                                labelOf(context, "parting_edges"));
  }
  if (!planeGiven && !partingGiven) {
    return refused(context, "none of " + labelOf(context, "plane") + ", " + labelOf(context, "neutral_face") +
                                " and " + labelOf(context, "parting_edges") + " is set");
  }
  // True leads to draftPlaneFromFace, false to draftPlaneFromEdges.
  return planeGiven;
}

}  // namespace

// Every input that can be refused is read before the first body is edited: faces, angle, plane
// source, pull axis and the plane itself. A kernel failure on a later body returns after the
// earlier bodies have already been written.
core::Result<bool> computeDraft(RegenContext& context) {
  // An empty body key means only bodies reached through a picked face are drafted.
  auto grouped = detail::facesByBody(context, "faces", "");
  if (core::isError(grouped)) return core::errorOf(grouped);
  const detail::FacesByBody& found = core::valueOf(grouped);
  if (found.ids.empty()) return refused(context, labelOf(context, "faces") + " is not set");
  auto angle = context.value("angle");
  if (core::isError(angle)) return core::errorOf(angle);
  auto fromFace = draftPlaneFromFaceOrPlane(context);
  // Returned unchanged, since both carry a bool result.
  if (core::isError(fromFace)) return fromFace;
  std::optional<model::AxisLine> pullAxis;
  // Only the first pull id is read. It is read before the plane because the parting-edge plane
  // takes its normal from the pull.
  if (const std::vector<std::uint64_t> pulls = context.ids("pull"); !pulls.empty()) {
    auto axis = context.inputAxis(pulls.front(), "pull");
    if (core::isError(axis)) return core::errorOf(axis);
    pullAxis = core::valueOf(axis);
  }
  // The face path does not use the pull axis for the plane, so there the plane normal and the pull
  // can differ.
  auto neutral = core::valueOf(fromFace) ? draftPlaneFromFace(context) : draftPlaneFromEdges(context, pullAxis);
  if (core::isError(neutral)) return core::errorOf(neutral);
  const NeutralPlane& plane = core::valueOf(neutral);
  // Flipped turns the pull only; the plane and the angle stay.
  Vector3 pull = pullAxis ? pullAxis->direction.normalized() : plane.normal;
  // With no pull, normal (0,0,1) and flipped set give pull (0,0,-1), while plane.normal stays
  // (0,0,1).
  if (context.flag("flipped")) pull = -pull;
  // The angle input's value goes to the kernel unchanged.
  const double radians = core::valueOf(angle).value;
  for (model::BodyId id : found.ids) {
    const detail::BodyFaces& entry = found.bodies.at(id);
    // Each body gets only its own picked faces, with the same plane, pull and angle as the others.
    auto leaned = geom::draftFacesTraced(entry.body, entry.faces, plane.point, plane.normal, pull, radians);
    if (core::isError(leaned)) {
      return detail::editRefusal(context, core::errorOf(leaned), "the faces cannot be drafted at that angle");
    }
    auto applied =
        detail::applyResult(context, id, entry.body, entry.naming, std::move(core::valueOf(leaned)), "draft");
    if (core::isError(applied)) return applied;
    // On cancellation the bodies already written stay edited, and the compute reports success.
    if (context.cancelled()) return true;
  }
  return true;
}

// At the type level the faces, both plane ways, the pull and the angle are optional. computeDraft
// refuses missing faces, and a plane given both ways or neither.
model::FeatureType draftType() {
  model::FeatureType t;
  t.key = "draft";
  t.label = "Draft";
  t.description =
      "Faces leaned to an angle with the pull direction, about a neutral plane where they stay as they are.";
  t.inputs.push_back(model::subshapeInput("faces", "Faces", {model::SubshapeKind::face})
                         .asMany()
                         .asOptional()
                         .withHelp("The faces leaned."));
  for (model::FeatureInput& input : detail::faceOrPlaneInputs("neutral_face", "Neutral face", "plane", "Plane",
                                                              "The flat face where the drafted faces stay as they "
                                                              "are."))
    t.inputs.push_back(std::move(input));
  t.inputs.push_back(model::subshapeInput("parting_edges", "Parting edges", {model::SubshapeKind::edge})
                         .asMany()
                         .asOptional()
                         .withHelp("Instead of a neutral plane: edges that stay as they are. They must lie in one "
                                   "plane square to the pull direction."));
  t.inputs.push_back(model::objectInput("pull", "Pull",
                                        {model::ObjectKind::originAxis, model::ObjectKind::axisFeature,
                                         model::ObjectKind::sketchEntity})
                         .asOptional()
                         .withHelp("The direction the part leaves its mould. Unset: square to the neutral plane."));
  t.inputs.push_back(model::valueInput("angle", "Angle", params::kAngle, "")
                         .asOptional()
                         .withHelp("Between each face and the pull direction: the body narrows going along the pull "
                                   "for a positive angle."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("Pulled the other way."));
  t.compute = computeDraft;
  return t;
}

}  // namespace torv::kest::features
