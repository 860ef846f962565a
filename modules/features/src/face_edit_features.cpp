// Delete, move, push and replace picked faces of existing bodies. The four
// share the face input and one driver; each only chooses the geometry edit,
// the naming word and its sentence for a kernel failure.

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "edited_results.hpp"
#include "sweep_common.hpp"
#include "torv/features/finishing.hpp"
#include "torv/geom/face_edit.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// Distances and angles this small move nothing the kernel can see.
constexpr double kFaceEditZero = 1e-12;

using FaceEdit = std::function<core::Result<geom::TracedBody>(const geom::Body&, const std::vector<int>&)>;

// The required multi-face input every face edit reads under "faces"; only the help text differs
// between them.
model::FeatureInput facesInput(std::string help) {
  return model::subshapeInput("faces", "Faces", {model::SubshapeKind::face}).asMany().withHelp(std::move(help));
}

// One edit per body, each with only its own faces, in the order the bodies'
// first faces were picked; stops at the first body that fails.
core::Result<bool> editFaces(RegenContext& context, const FaceEdit& edit, std::string_view word,
                             const std::string& text) {
  // Faces come from the faces input alone, grouped by body, with no whole-body input.
  auto grouped = detail::facesByBody(context, "faces", "");
  if (core::isError(grouped)) return core::errorOf(grouped);
  const detail::FacesByBody& found = core::valueOf(grouped);
  if (found.ids.empty()) return refused(context, labelOf(context, "faces") + " is not set");
  for (model::BodyId id : found.ids) {
    const detail::BodyFaces& entry = found.bodies.at(id);
    // The edit sees one body's faces only, so a body never receives another body's indices.
    auto edited = edit(entry.body, entry.faces);
    // The kernel's own refusal keeps its words; any other failure gets this edit's sentence.
    if (core::isError(edited)) return detail::editRefusal(context, core::errorOf(edited), text);
    auto applied =
        detail::applyResult(context, id, entry.body, entry.naming, std::move(core::valueOf(edited)), word);
    if (core::isError(applied)) return applied;
    // A cancel after a written body keeps that body, skips the rest and reports success.
    if (context.cancelled()) return true;
  }
  return true;
}

// The kernel's delete is passed as the edit directly; "heal" is the naming word for its result.
core::Result<bool> computeDelete(RegenContext& context) {
  return editFaces(context, geom::deleteFacesTraced, "heal",
                   "the faces cannot be deleted: the faces round them do not close the gap");
}

// Rotate turns the faces about the axis by the angle. Any other method value moves them along the
// axis by the distance. Both refuse a zero amount before any body changes.
core::Result<bool> computeMove(RegenContext& context) {
  // The axis comes first, so its refusals show whatever the method.
  auto axis = detail::axisOrEdge(context, "direction", "direction_edge");
  if (core::isError(axis)) return core::errorOf(axis);
  const model::AxisLine line = core::valueOf(axis);
  if (context.choice("method") == "rotate") {
    auto angle = context.value("angle");
    if (core::isError(angle)) return core::errorOf(angle);
    const double radians = core::valueOf(angle).value;
    // The negated test refuses NaN as well as any size of 1e-12 or less; an angle of 0 stops here.
    if (!(std::abs(radians) > kFaceEditZero)) return refused(context, labelOf(context, "angle") + " must not be zero");
    return editFaces(
        context,
        [&](const geom::Body& body, const std::vector<int>& faces) {
          // The rotation receives the axis direction as read, not scaled to length one.
          return geom::rotateFacesTraced(body, faces, line.origin, line.direction, radians);
        },
        "move", "the faces cannot be turned that far: the faces round them would not meet them");
  }
  auto distance = context.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  const double mm = core::valueOf(distance).value;
  if (!(std::abs(mm) > kFaceEditZero)) return refused(context, labelOf(context, "distance") + " must not be zero");
  // Scaled to length one first, so the distance alone sets how far: direction (0,0,5) with
  // distance 2 gives delta (0,0,2). A negative distance moves the other way.
  const math::Vector3 delta = line.direction.normalized() * mm;
  return editFaces(
      context,
      [&](const geom::Body& body, const std::vector<int>& faces) { return geom::moveFacesTraced(body, faces, delta); },
      "move", "the faces cannot be moved that far: the faces round them would not meet them");
}

// The distance is applied along each face's own normal, with the same zero check as Move Face.
core::Result<bool> computeOffset(RegenContext& context) {
  auto distance = context.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  const double mm = core::valueOf(distance).value;
  if (!(std::abs(mm) > kFaceEditZero)) return refused(context, labelOf(context, "distance") + " must not be zero");
  return editFaces(
      context,
      [&](const geom::Body& body, const std::vector<int>& faces) { return geom::offsetFacesTraced(body, faces, mm); },
      "offset", "the faces cannot be offset by that distance: the faces round them would not meet them");
}

// The target face is read once, before any body is edited. It may lie on one of the edited bodies,
// and every body takes the same one.
core::Result<bool> computeReplace(RegenContext& context) {
  auto target = detail::faceOrPlane(context, "with_face", "with_plane");
  if (core::isError(target)) return core::errorOf(target);
  const detail::PickedFace with = core::valueOf(target);
  return editFaces(
      context,
      [&](const geom::Body& body, const std::vector<int>& faces) {
        return geom::replaceFacesTraced(body, faces, with.body, with.face);
      },
      "replace", "the faces cannot be replaced by that one: the faces round them would not meet it");
}

// Sets only key, label and description; each type adds its own inputs and compute.
model::FeatureType faceEditType(std::string key, std::string label, std::string description) {
  model::FeatureType t;
  t.key = std::move(key);
  t.label = std::move(label);
  t.description = std::move(description);
  return t;
}

}  // namespace

model::FeatureType deleteFacesType() {
  model::FeatureType t = faceEditType(
      "delete_faces", "Delete Face",
      "Faces of bodies taken away, the faces round them carried on until they close the gap: a round edge made "
      "sharp, a hole or a pocket filled.");
  t.inputs.push_back(facesInput("The faces that are taken away."));
  t.compute = computeDelete;
  return t;
}

model::FeatureType moveFacesType() {
  model::FeatureType t =
      faceEditType("move_faces", "Move Face",
                   "Faces of bodies moved along a direction, or turned about an axis; the faces round them are "
                   "re-trimmed to meet them.");
  t.inputs.push_back(facesInput("The faces that are moved."));
  // The method decides which of distance and angle computeMove reads.
  t.inputs.push_back(model::choiceInput("method", "Method", {{"translate", "Move"}, {"rotate", "Rotate"}}, "")
                         .withHelp("Whether the faces are moved along a line or turned about one."));
  // Direction and direction_edge are two ways of giving the one axis that axisOrEdge reads.
  t.inputs.push_back(model::objectInput("direction", "Direction",
                                        {model::ObjectKind::sketchEntity, model::ObjectKind::originAxis,
                                         model::ObjectKind::axisFeature})
                         .asOptional()
                         .withHelp("Move: the way the faces go. Rotate: the axis they turn about. A line of a "
                                   "sketch, an origin axis or a work axis."));
  t.inputs.push_back(model::subshapeInput("direction_edge", "Direction edge", {model::SubshapeKind::edge})
                         .asOptional()
                         .withHelp("Instead of Direction: a straight edge of a body."));
  t.inputs.push_back(
      model::valueInput("distance", "Distance", params::kLength, "").asOptional().withHelp("Method: Move."));
  t.inputs.push_back(model::valueInput("angle", "Angle", params::kAngle, "")
                         .asOptional()
                         .withHelp("Method: Rotate \u2014 counter-clockwise about the axis, seen against it."));
  // Ties distance to translate and angle to rotate, matching the two branches of computeMove.
  t.applyWhen({"distance"}, "method", {"translate"});
  t.applyWhen({"angle"}, "method", {"rotate"});
  t.compute = computeMove;
  return t;
}

model::FeatureType offsetFacesType() {
  model::FeatureType t = faceEditType(
      "offset_faces", "Press Pull",
      "Faces of bodies pushed out or in along their normals; the faces round them are re-trimmed to meet them.");
  t.inputs.push_back(facesInput(
      "The faces that are moved along their own normals: flat ones, and round ones (whose radius then changes)."));
  // Required here, unlike the distance of Move Face.
  t.inputs.push_back(model::valueInput("distance", "Distance", params::kLength, "")
                         .withHelp("How far out of the body; negative: into it."));
  t.compute = computeOffset;
  return t;
}

model::FeatureType replaceFaceType() {
  model::FeatureType t = faceEditType(
      "replace_face", "Replace Face",
      "Faces of bodies given the surface of another face or of a plane; the faces round them are re-trimmed to meet "
      "it.");
  t.inputs.push_back(facesInput("The faces that are replaced."));
  // The same face-or-plane pair that computeReplace reads through faceOrPlane.
  for (model::FeatureInput& input : detail::faceOrPlaneInputs("with_face", "With face", "with_plane", "With plane",
                                                              "The face whose surface they take: of this body or of "
                                                              "another."))
    t.inputs.push_back(std::move(input));
  t.compute = computeReplace;
  return t;
}

}  // namespace torv::kest::features
