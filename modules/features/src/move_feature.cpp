// Whole bodies moved, or copied, by one rigid transform. Moved bodies and
// copies keep every tag they had.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "body_operation_steps.hpp"
#include "sweep_common.hpp"
#include "torv/features/body_operations.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/math/matrix.hpp"

namespace torv::kest::features {
namespace {

using detail::fromKernel;
using detail::labelOf;
using detail::refused;
using math::Matrix4;
using math::Vector3;
using model::RegenContext;

// Adds unit times value for each of X, Y and Z that is set, so X = 5 and Z = -2 give the offset
// (5, 0, -2).
core::Result<Matrix4> translationOf(RegenContext& context) {
  Vector3 offset;
  bool any = false;
  const std::pair<const char*, Vector3> axes[] = {{"x", {1, 0, 0}}, {"y", {0, 1, 0}}, {"z", {0, 0, 1}}};
  for (const auto& [key, unit] : axes) {
    // An unset value and one that cannot be worked out are alike skipped.
    const std::optional<params::Quantity> value = context.optionalValue(key);
    if (!value) continue;
    offset = offset + unit * value->value;
    any = true;
  }
  // With all three unset the move is refused rather than treated as a move by nothing.
  if (!any) return refused(context, "none of X, Y and Z is set");
  return Matrix4::translation(offset);
}

// About the axis line itself, not a parallel line through the origin.
core::Result<Matrix4> rotationOf(RegenContext& context) {
  // Only the first axis id is used, and an angle that fails to resolve returns its error.
  const std::vector<std::uint64_t> axes = context.ids("axis");
  if (axes.empty()) return refused(context, labelOf(context, "axis") + " is not set");
  auto axis = context.inputAxis(axes.front(), "axis");
  if (core::isError(axis)) return core::errorOf(axis);
  auto angle = context.value("angle");
  if (core::isError(angle)) return core::errorOf(angle);
  const model::AxisLine& line = core::valueOf(axis);
  // Shifts the axis origin to zero, turns about the normalised direction by the angle, and shifts
  // back, so points on the axis line stay where they are.
  return Matrix4::translation(line.origin) *
         Matrix4::rotation(line.direction.normalized(), core::valueOf(angle).value) *
         Matrix4::translation(-line.origin);
}

// Both ends resolve through pointFrom, and the translation is to minus from. Moving from (1, 2, 0)
// to (4, 2, 0) moves by (3, 0, 0).
core::Result<Matrix4> pointToPointOf(RegenContext& context) {
  auto from = detail::pointFrom(context, "from_point", "from_place");
  if (core::isError(from)) return core::errorOf(from);
  auto to = detail::pointFrom(context, "to_point", "to_place");
  if (core::isError(to)) return core::errorOf(to);
  return Matrix4::translation(core::valueOf(to) - core::valueOf(from));
}

core::Result<Matrix4> transformOf(RegenContext& context) {
  const std::string type = context.choice("type");
  if (type == "translate") return translationOf(context);
  if (type == "rotate") return rotationOf(context);
  // Point to point, and an unset type alike.
  return pointToPointOf(context);
}

}  // namespace

namespace detail {

// Exactly one of the vertex input and the place input must be set. The vertex input is resolved
// before the place is checked, so an error from it is returned even when a place is given. Only
// the first entry of either is used.
core::Result<Vector3> pointFrom(RegenContext& context, std::string_view cornerKey, std::string_view placeKey) {
  const std::vector<std::uint64_t> places = context.ids(placeKey);
  auto corners = context.inputSubshapes(cornerKey);
  if (core::isError(corners)) return core::errorOf(corners);
  const std::vector<RegenContext::FoundSubshape>& found = core::valueOf(corners);
  if (!places.empty()) {
    if (!found.empty()) {
      return refused(context, "both " + labelOf(context, cornerKey) + " and " + labelOf(context, placeKey) +
                                  " are set: give one of them");
    }
    return context.inputPoint(places.front(), placeKey);
  }
  if (found.empty()) {
    return refused(context,
                   "neither " + labelOf(context, cornerKey) + " nor " + labelOf(context, placeKey) + " is set");
  }
  // A corner's position is read from the body's vertex, and a kernel failure goes through
  // fromKernel.
  auto point = geom::vertexPoint(found.front().shape, found.front().index);
  if (core::isError(point)) return fromKernel(context, core::errorOf(point));
  return core::valueOf(point);
}

}  // namespace detail

// Works out the transform once and applies it to every body in turn. A copy is added as a new body
// with the original's naming; otherwise the body is rewritten in place with the same naming.
// Cancellation is checked after each body, so bodies already handled stay written and the rest are
// left alone.
core::Result<bool> computeMoveBodies(RegenContext& context) {
  auto given = context.inputBodies("bodies");
  if (core::isError(given)) return core::errorOf(given);
  const std::vector<RegenContext::InputBody>& bodies = core::valueOf(given);
  if (bodies.empty()) return refused(context, labelOf(context, "bodies") + " is not set");
  auto transform = transformOf(context);
  if (core::isError(transform)) return core::errorOf(transform);
  const bool copy = context.flag("copy");
  for (const RegenContext::InputBody& body : bodies) {
    auto moved = body.shape.transformed(core::valueOf(transform));
    if (core::isError(moved)) return fromKernel(context, core::errorOf(moved));
    geom::Body& shape = core::valueOf(moved);
    // The tags are carried face by face, so the faces must stay as they were.
    if (shape.faceCount() != body.shape.faceCount())
      return refused(context, detail::bodyLabel(context, body.id) + " could not be moved as it is");
    if (copy) {
      context.addBody(std::move(shape), body.naming, "");
    } else {
      auto written = context.modifyBody(body.id, std::move(shape), body.naming);
      // A failed write is returned as it is, without going through fromKernel.
      if (core::isError(written)) return written;
    }
    if (context.cancelled()) return true;
  }
  return true;
}

// Each group of inputs applies only to its own type. The four point-to-point help texts read as
// one sentence across the inputs.
model::FeatureType moveType() {
  using model::ObjectKind;
  model::FeatureType t;
  t.key = "move";
  t.label = "Move";
  t.description = "Bodies moved or copied: along a vector, about an axis, or from one point to another.";
  t.inputs.push_back(
      model::objectInput("bodies", "Bodies", {ObjectKind::body}).asMany().withHelp("The bodies moved (or copied)."));
  t.inputs.push_back(
      model::flagInput("copy", "Copy", false).withHelp("The bodies stay where they are and copies are made."));
  t.inputs.push_back(
      model::choiceInput("type", "Type",
                         {{"translate", "Translate"}, {"rotate", "Rotate"}, {"point_to_point", "Point to point"}}, "")
          .withHelp("Moved by X, Y and Z, turned about an axis, or from one point to another."));
  t.inputs.push_back(model::valueInput("x", "X", params::kLength, "")
                         .asOptional()
                         .withHelp("Type: Translate \u2014 along the component's X (and Y, Z)."));
  t.inputs.push_back(
      model::valueInput("y", "Y", params::kLength, "").asOptional().withHelp("Translate: how far along Y."));
  t.inputs.push_back(
      model::valueInput("z", "Z", params::kLength, "").asOptional().withHelp("Translate: how far along Z."));
  t.inputs.push_back(
      model::objectInput("axis", "Axis", {ObjectKind::originAxis, ObjectKind::axisFeature, ObjectKind::sketchEntity})
          .asOptional()
          .withHelp("Type: Rotate \u2014 the axis turned about."));
  t.inputs.push_back(model::valueInput("angle", "Angle", params::kAngle, "")
                         .asOptional()
                         .withHelp("Type: Rotate \u2014 counter-clockwise about the axis."));
  t.inputs.push_back(model::subshapeInput("from_point", "From", {model::SubshapeKind::vertex})
                         .asOptional()
                         .withHelp("Type: Point to point \u2014 a corner that is moved ..."));
  t.inputs.push_back(model::objectInput("from_place", "From place",
                                        {ObjectKind::originPoint, ObjectKind::pointFeature, ObjectKind::sketchEntity})
                         .asOptional()
                         .withHelp("... or a point given as an object."));
  t.inputs.push_back(model::subshapeInput("to_point", "To", {model::SubshapeKind::vertex})
                         .asOptional()
                         .withHelp("... to this corner ..."));
  t.inputs.push_back(model::objectInput("to_place", "To place",
                                        {ObjectKind::originPoint, ObjectKind::pointFeature, ObjectKind::sketchEntity})
                         .asOptional()
                         .withHelp("... or to this point."));
  t.applyWhen({"x", "y", "z"}, "type", {"translate"});
  t.applyWhen({"axis", "angle"}, "type", {"rotate"});
  t.applyWhen({"from_point", "from_place", "to_point", "to_place"}, "type", {"point_to_point"});
  t.compute = computeMoveBodies;
  return t;
}

}  // namespace torv::kest::features
