// The coil: profile regions carried round an axis in their plane while they
// rise along it, applied to the target bodies like any sketch feature's tool.

#include <cmath>
#include <string>
#include <utility>

#include "surface_common.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/geom/coil.hpp"

namespace torv::kest::features {
// The unit's own namespace keeps its compute apart from the other features'
// when sources are compiled together.
namespace coil_unit {
namespace {

using detail::labelOf;
using detail::refused;
using math::Vector3;
using model::RegenContext;

// More turns than this are refused as a slip of the figures, not a spring.
constexpr double kMostTurns = 500;

// The negated comparison refuses zero, negatives and NaN alike. The 1e-9 floor keeps later
// divisions by these figures finite.
core::Result<double> positiveOf(RegenContext& context, std::string_view key) {
  auto read = context.value(key);
  if (core::isError(read)) return core::errorOf(read);
  const double value = core::valueOf(read).value;
  if (!(value > 1e-9)) return refused(context, labelOf(context, key) + " must be more than zero");
  return value;
}

// The rise per turn (mm) and the number of turns, which need not be whole.
struct Helix {
  double pitch = 0;
  double turns = 0;
};

// Both figures are read before either is judged; the first one's failure wins.
core::Result<Helix> helixOf(RegenContext& context) {
  const std::string method = context.choice("method");
  // Any method text other than the two named here is read as pitch and revolutions.
  const bool byHeight = method == "height_revolutions", pitchHeight = method == "pitch_height";
  const char* first = byHeight ? "height" : "pitch";
  const char* second = pitchHeight ? "height" : "revolutions";
  // Both figures are read before either is checked, so reading the second can also raise its own
  // messages.
  auto a = positiveOf(context, first);
  auto b = positiveOf(context, second);
  if (core::isError(a)) return core::errorOf(a);
  if (core::isError(b)) return core::errorOf(b);
  const double x = core::valueOf(a), y = core::valueOf(b);
  // Example: height 20 with 4 revolutions gives pitch 5 and 4 turns.
  if (byHeight) return Helix{x / y, y};
  // Example: pitch 2 with height 9 gives 4.5 turns.
  if (pitchHeight) return Helix{x, y / x};
  return Helix{x, y};
}

// Checks the axis after normalising it. Its direction must be perpendicular to the sketch normal
// within 1e-9, and its origin must be within 1e-7 of the sketch plane.
core::Result<model::AxisLine> coilAxisOf(RegenContext& context, const model::SketchFrame& sketch) {
  auto axis = detail::axisOrEdge(context, "axis", "axis_edge");
  if (core::isError(axis)) return core::errorOf(axis);
  model::AxisLine line = core::valueOf(axis);
  const double length = line.direction.length();
  // A zero or NaN length is refused before the division below.
  if (!(length > 1e-12)) return refused(context, labelOf(context, "axis") + " has no direction");
  line.direction = line.direction / length;
  if (std::fabs(math::dot(line.direction, sketch.normal)) > 1e-9 ||
      std::fabs(math::dot(line.origin - sketch.origin, sketch.normal)) > 1e-7)
    return refused(context, "the axis must lie in the profile's plane");
  // Flipping comes after the plane check, which does not depend on the direction's sign.
  if (context.flag("flipped")) line.direction = -line.direction;
  return line;
}

// Profiles, axis, helix and targets are all read and checked before any tool body is built.
core::Result<bool> compute(RegenContext& context) {
  auto profiles = detail::profilesOf(context);
  if (core::isError(profiles)) return core::errorOf(profiles);
  // The first profile's sketch frame is used for the axis check and for the sweep of every loop.
  const model::SketchFrame& sketch = core::valueOf(profiles).front().frame;
  auto axis = coilAxisOf(context, sketch);
  if (core::isError(axis)) return core::errorOf(axis);
  auto helix = helixOf(context);
  if (core::isError(helix)) return core::errorOf(helix);
  const Helix h = core::valueOf(helix);
  // The limit is checked after the third figure is derived. Example: pitch 0.01 with height 10
  // gives 1000 turns, which is refused.
  if (h.turns > kMostTurns) return refused(context, "more than 500 turns");
  const bool leftHand = context.flag("left_hand");
  auto targets = detail::targetsOf(context);
  if (core::isError(targets)) return core::errorOf(targets);
  const detail::Operation operation = detail::operationOf(context);
  const geom::Frame frame = detail::frameOf(sketch);
  const model::AxisLine line = core::valueOf(axis);
  // The sweeper captures frame, line and h by reference, so it must not outlive this call. toolOf
  // calls it with the loops it builds.
  const detail::ProfileSweeper sweep =
      [&](const std::vector<geom::ProfileLoop>& loops) -> core::Result<geom::ProfileSweep> {
    auto made = geom::makeCoilTraced(frame, loops, line.origin, line.direction, h.pitch, h.turns, leftHand);
    // A success or a refusal passes through unchanged. Any other error from the coil builder is
    // replaced by a refusal that names the likeliest cause.
    if (!core::isError(made) || core::errorOf(made).code == core::code::refused) return made;
    return core::Error(core::code::refused,
                       "no valid body comes of it (a profile that crosses the axis cannot be coiled)");
  };
  // The two empty arguments pass no extra settings to toolOf.
  auto tool = detail::toolOf(context, core::valueOf(profiles), sweep, {}, {});
  if (core::isError(tool)) return core::errorOf(tool);
  // The coiled tool is joined to, cut from or intersected with the targets, as the operation
  // inputs say.
  return detail::applyTool(context, operation, std::move(core::valueOf(targets)), std::move(core::valueOf(tool)), {});
}

}  // namespace
}  // namespace coil_unit

model::FeatureType coilType() {
  using model::ObjectKind;
  model::FeatureType t;
  t.key = "coil";
  t.label = "Coil";
  t.description =
      "Profiles of a sketch carried round an axis in their plane while they rise along it: a spring, or a thread cut "
      "from a shaft.";
  t.inputs.push_back(model::profileInput("profile", "Profile")
                         .asMany()
                         .withHelp("The regions of one sketch that are carried round; all on one side of the axis."));
  t.inputs.push_back(
      model::objectInput("axis", "Axis", {ObjectKind::sketchEntity, ObjectKind::originAxis, ObjectKind::axisFeature})
          .asOptional()
          .withHelp(
              "A line of a sketch, an origin axis or a work axis, in the profile's plane. The coil rises from the "
              "axis's start towards its end."));
  t.inputs.push_back(model::subshapeInput("axis_edge", "Axis edge", {model::SubshapeKind::edge})
                         .asOptional()
                         .withHelp("Instead of Axis: a straight edge of a body."));
  // The shared operation inputs (operation, bodies, assembly_only and the like) sit between the
  // axis and the size inputs.
  for (model::FeatureInput& input : detail::operationInputs()) t.inputs.push_back(std::move(input));
  t.inputs.push_back(model::choiceInput("method", "Size by",
                                        {{"pitch_revolutions", "Pitch and revolutions"},
                                         {"height_revolutions", "Height and revolutions"},
                                         {"pitch_height", "Pitch and height"}},
                                        "")
                         .withHelp("Which two of the three figures are given; the third follows."));
  t.inputs.push_back(model::valueInput("pitch", "Pitch", params::kLength, "")
                         .asOptional()
                         .withHelp("The rise along the axis in one turn."));
  t.inputs.push_back(model::valueInput("revolutions", "Revolutions", params::kNumber, "")
                         .asOptional()
                         .withHelp("How many turns; need not be whole."));
  t.inputs.push_back(model::valueInput("height", "Height", params::kLength, "")
                         .asOptional()
                         .withHelp("The rise along the axis from the first section to the last."));
  t.inputs.push_back(model::flagInput("left_hand", "Left-handed", false)
                         .withHelp("Turning clockwise as it rises, seen from where it rises to."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("Rising the other way along the axis."));
  t.applyWhen({"bodies", "assembly_only"}, "operation", {"join", "cut", "intersect"});
  // Each size input applies under exactly the two methods that read it, matching helixOf.
  t.applyWhen({"pitch"}, "method", {"pitch_revolutions", "pitch_height"});
  t.applyWhen({"revolutions"}, "method", {"pitch_revolutions", "height_revolutions"});
  t.applyWhen({"height"}, "method", {"height_revolutions", "pitch_height"});
  t.compute = coil_unit::compute;
  return t;
}

}  // namespace torv::kest::features
