// The revolve: the regions of one sketch turned about an axis in their
// plane. The compute reads the inputs into a revolution record; the geometry
// turns the loops, the shared steps make the tool and apply it.

#include <cmath>
#include <numbers>
#include <utility>

#include "manipulators.hpp"
#include "sweep_common.hpp"
#include "torv/features/profile_features.hpp"
#include "torv/geom/extent.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureInput;
using model::RegenContext;

// An axis direction no longer than this has none.
constexpr double kNoDirection = 1e-12;
// How far the unit direction may lean out of the sketch plane (a cosine) and
// how far, in millimetres, its point may stand off it.
constexpr double kAxisLean = 1e-9;
// The axis point's distance from the sketch plane, measured along the normal, must not exceed
// this.
constexpr double kAxisOffPlane = 1e-7;

// Moves each input onto the end of `to`, keeping their order.
void appendRevolveInputs(std::vector<FeatureInput>& to, std::vector<FeatureInput> more) {
  for (FeatureInput& input : more) to.push_back(std::move(input));
}

// Both inputs are optional; revolveAxis refuses the case where both are set.
std::vector<FeatureInput> revolveAxisInputs() {
  return {
      model::objectInput("axis", "Axis",
                         {model::ObjectKind::sketchEntity, model::ObjectKind::originAxis, model::ObjectKind::axisFeature})
          .asOptional()
          .withHelp("A line of a sketch (construction or not), an origin axis or a work axis, in the profile's plane. "
                    "Angles are counter-clockwise about it, from its start to its end."),
      model::subshapeInput("axis_edge", "Axis edge", {model::SubshapeKind::edge})
          .asOptional()
          .withHelp("Instead of Axis: a straight edge of a body."),
  };
}

// The first side's inputs come first and the second side's after them; each "to face" input is
// paired with a plane input by faceOrPlaneInputs.
std::vector<FeatureInput> revolveSideInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::choiceInput("extent", "Extent",
                                  {{"full", "Full"}, {"angle", "Angle"}, {"to_face", "To face"}, {"to_next", "To next"}},
                                  "")
                   .withHelp("How far the first side turns. Full: the whole turn."));
  in.push_back(model::valueInput("angle", "Angle", params::kAngle, "")
                   .asOptional()
                   .withHelp("Extent: Angle. Negative: the other way (one side)."));
  appendRevolveInputs(in, detail::faceOrPlaneInputs("to_face", "To face", "to_plane", "To plane",
                                                    "Extent: To face \u2014 the face whose surface it ends at."));
  in.push_back(model::choiceInput("extent2", "Extent 2", {{"angle", "Angle"}, {"to_face", "To face"}, {"to_next", "To next"}},
                                  "")
                   .withHelp("Direction: Two sides \u2014 how far the second side turns."));
  in.push_back(model::valueInput("angle2", "Angle 2", params::kAngle, "")
                   .asOptional()
                   .withHelp("Two sides: how far it turns the other way from the sketch."));
  appendRevolveInputs(in, detail::faceOrPlaneInputs("to_face2", "To face 2", "to_plane2", "To plane 2", "Extent 2: To face."));
  return in;
}

// The order here is the order of the inputs in the list: profile, axis, operation, direction,
// flipped, then the two sides.
std::vector<FeatureInput> revolveInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::profileInput("profile", "Profile")
                   .asMany()
                   .withHelp("The regions of one sketch that are turned; all on one side of the axis."));
  appendRevolveInputs(in, revolveAxisInputs());
  appendRevolveInputs(in, detail::operationInputs());
  in.push_back(model::choiceInput("direction", "Direction",
                                  {{"one_side", "One side"}, {"two_sides", "Two sides"}, {"symmetric", "Symmetric"}}, "")
                   .withHelp("One way about the axis, each way with its own extent, or the same both ways (an angle is "
                             "then the whole)."));
  in.push_back(model::flagInput("flipped", "Flipped", false).withHelp("The first side turns the other way."));
  appendRevolveInputs(in, revolveSideInputs());
  return in;
}

// The unit direction of an axis that lies in the sketch's plane.
core::Result<math::Vector3> axisInPlane(const RegenContext& context, const std::pair<math::Vector3, math::Vector3>& axis,
                                        const model::SketchFrame& sketch) {
  // Using `!(length > kNoDirection)` also refuses a NaN length. The unit direction must be square
  // to the normal within kAxisLean, and the point must lie within kAxisOffPlane of the plane. For
  // example, with direction (1,0,0), normal (0,0,1) and the sketch origin at z = 0, an axis point
  // at z = 0.001 is refused.
  const double length = axis.second.length();
  if (!(length > kNoDirection)) return detail::refused(context, detail::labelOf(context, "axis") + " has no direction");
  const math::Vector3 direction = axis.second / length;
  const math::Vector3 normal = sketch.normal.normalized();
  if (std::fabs(math::dot(direction, normal)) > kAxisLean ||
      std::fabs(math::dot(axis.first - sketch.origin, normal)) > kAxisOffPlane) {
    return detail::refused(context, "the axis must lie in the profile's plane");
  }
  return direction;
}

// A full turn ignores the direction. One side: a negative angle turns the
// other way, which is turning about the reversed axis.
core::Result<bool> readRevolveDirection(RegenContext& context, geom::RevolveSpec& revolution, bool& flipped) {
  // A full turn returns before the direction is read, so side1 keeps its 2π and there is no second
  // side, no symmetry and no change of sign.
  if (context.choice("extent") == "full") return true;
  const std::string direction = context.choice("direction");
  // The symmetric angle is made positive; as the input's help says, it is the whole angle spread
  // both ways.
  if (direction == "symmetric") {
    revolution.symmetric = true;
    revolution.side1.value = std::fabs(revolution.side1.value);
  } else if (direction == "two_sides") {
    // The second side is read with the same rules as the first, but from its own inputs.
    auto second = revolveExtent(context, "extent2", "angle2", "to_face2", "to_plane2");
    if (core::isError(second)) return core::errorOf(second);
    revolution.side2 = core::valueOf(second);
  } else if (revolution.side1.kind == geom::ExtentKind::Distance && revolution.side1.value < 0) {
    revolution.side1.value = -revolution.side1.value;
    flipped = !flipped;
  }
  return true;
}

// The inputs are read in this order: profiles, axis, the check that the axis lies in the plane,
// targets, then the spec. The tool is built from the profiles' loops and applied to the targets
// through the shared steps.
core::Result<bool> computeRevolve(RegenContext& context) {
  auto profiles = detail::profilesOf(context);
  if (core::isError(profiles)) return core::errorOf(profiles);
  // The first profile's sketch frame stands for all of them, since the profiles are regions of one
  // sketch.
  const model::SketchFrame& sketch = core::valueOf(profiles).front().frame;
  auto axis = revolveAxis(context);
  if (core::isError(axis)) return core::errorOf(axis);
  auto direction = axisInPlane(context, core::valueOf(axis), sketch);
  if (core::isError(direction)) return core::errorOf(direction);
  auto targets = detail::targetsOf(context);
  if (core::isError(targets)) return core::errorOf(targets);
  geom::RevolveSpec revolution;
  revolution.frame = detail::frameOf(sketch);
  revolution.axisPoint = core::valueOf(axis).first;
  const detail::Operation operation = detail::operationOf(context);
  revolution.operation = static_cast<geom::ToolOperation>(operation);
  revolution.targets = detail::targetBodies(core::valueOf(targets));
  bool flipped = context.flag("flipped");
  auto first = revolveExtent(context, "extent", "angle", "to_face", "to_plane");
  if (core::isError(first)) return core::errorOf(first);
  revolution.side1 = core::valueOf(first);
  if (auto read = readRevolveDirection(context, revolution, flipped); core::isError(read)) return read;
  // This comes after readRevolveDirection because that step may toggle `flipped`.
  revolution.axisDirection = flipped ? -core::valueOf(direction) : core::valueOf(direction);
  auto tool = detail::toolOf(
      context, core::valueOf(profiles),
      [&revolution](const std::vector<geom::ProfileLoop>& loops) {
        revolution.loops = loops;
        return geom::makeRevolveTool(revolution);
      },
      revolution.boolean, {});
  if (core::isError(tool)) return core::errorOf(tool);
  return detail::applyTool(context, operation, std::move(core::valueOf(targets)), std::move(core::valueOf(tool)),
                           revolution.boolean);
}

}  // namespace

// Refuses an axis given both ways. The direction is returned as found, not made unit length;
// axisInPlane does that.
core::Result<std::pair<math::Vector3, math::Vector3>> revolveAxis(RegenContext& context) {
  if (!context.ids("axis").empty() && !context.subshapeNames("axis_edge").empty()) {
    return detail::refused(context, "the axis is given twice: as " + detail::labelOf(context, "axis") + " and as " +
                                        detail::labelOf(context, "axis_edge"));
  }
  auto line = detail::axisOrEdge(context, "axis", "axis_edge");
  if (core::isError(line)) return core::errorOf(line);
  return std::make_pair(core::valueOf(line).origin, core::valueOf(line).direction);
}

core::Result<geom::Extent> revolveExtent(RegenContext& context, std::string_view extentKey,
                                         std::string_view angleKey, std::string_view faceKey,
                                         std::string_view planeKey) {
  geom::Extent extent;
  const std::string chosen = context.choice(extentKey);
  if (chosen == "full") {
    // A full turn is 2π radians.
    extent.value = 2 * std::numbers::pi;
  } else if (chosen == "angle") {
    auto angle = context.value(angleKey);
    if (core::isError(angle)) return core::errorOf(angle);
    // The angle is kept with its sign; readRevolveDirection deals with a negative one.
    extent.value = core::valueOf(angle).value;
  } else if (chosen == "to_face") {
    auto face = detail::faceOrPlane(context, faceKey, planeKey);
    if (core::isError(face)) return core::errorOf(face);
    extent.kind = geom::ExtentKind::ToFace;
    extent.face = core::valueOf(face).body;
    extent.faceIndex = core::valueOf(face).face;
  } else {
    extent.kind = geom::ExtentKind::ToNext;
  }
  return extent;
}

// Each applyWhen ties inputs to a choice. For example, "angle" goes with extent "angle", and every
// second-side input goes with direction "two_sides"; "angle2" and the second face inputs also
// depend on extent2.
model::FeatureType revolveType() {
  model::FeatureType type;
  type.key = "revolve";
  type.label = "Revolve";
  type.description =
      "Profiles of a sketch turned about an axis in their plane: a new body, or joined to, cut from or intersected "
      "with bodies.";
  type.inputs = revolveInputs();
  type.manipulators = detail::revolveManipulators;
  type.compute = computeRevolve;
  type.applyWhen({"bodies", "assembly_only"}, "operation", {"join", "cut", "intersect"});
  type.applyWhen({"angle"}, "extent", {"angle"});
  type.applyWhen({"to_face", "to_plane"}, "extent", {"to_face"});
  type.applyWhen({"extent2", "angle2", "to_face2", "to_plane2"}, "direction", {"two_sides"});
  type.applyWhen({"angle2"}, "extent2", {"angle"});
  type.applyWhen({"to_face2", "to_plane2"}, "extent2", {"to_face"});
  return type;
}

}  // namespace torv::kest::features
