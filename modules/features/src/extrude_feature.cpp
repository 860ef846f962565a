// The extrude: the regions of one sketch swept straight out of their plane.
// The compute reads the inputs into an extrusion record; the geometry does
// the sweep and its extent rules, the shared steps the tool and operation.

#include <cmath>
#include <utility>

#include "manipulators.hpp"
#include "sweep_common.hpp"
#include "torv/features/profile_features.hpp"
#include "torv/geom/extent.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureInput;
using model::RegenContext;

// Moves each input of the second list onto the end of the first.
void appendExtrudeInputs(std::vector<FeatureInput>& to, std::vector<FeatureInput> more) {
  for (FeatureInput& input : more) to.push_back(std::move(input));
}

// Inputs read by extrudeExtent under the first-side keys. The sign of the distance is dealt with
// afterwards by readExtrudeDirection.
std::vector<FeatureInput> extrudeFirstSideInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::choiceInput("extent", "Extent", extentOptions(), "").withHelp("Where the first side ends."));
  in.push_back(model::valueInput("distance", "Distance", params::kLength, "")
                   .asOptional()
                   .withHelp("Extent: Distance. Negative: the other way (one side)."));
  appendExtrudeInputs(in, detail::faceOrPlaneInputs("to_face", "To face", "to_plane", "To plane",
                                       "Extent: To face \u2014 the face whose surface it ends at."));
  in.push_back(model::valueInput("taper", "Taper", params::kAngle, "")
                   .asOptional()
                   .withHelp("The sides lean in by this angle going away from the profile (negative: out)."));
  return in;
}

// The same layout as the first side, under keys ending in 2. The compute reads them only when
// Direction is two_sides.
std::vector<FeatureInput> extrudeSecondSideInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::choiceInput("extent2", "Extent 2", extentOptions(), "")
                   .withHelp("Direction: Two sides \u2014 where the second side ends."));
  in.push_back(model::valueInput("distance2", "Distance 2", params::kLength, "")
                   .asOptional()
                   .withHelp("Two sides: how far the second side goes, the other way from the sketch."));
  appendExtrudeInputs(in, detail::faceOrPlaneInputs("to_face2", "To face 2", "to_plane2", "To plane 2", "Extent 2: To face."));
  in.push_back(model::valueInput("taper2", "Taper 2", params::kAngle, "")
                   .asOptional()
                   .withHelp("Two sides: the second side's taper (positive narrows it)."));
  return in;
}

// The start choice and the inputs each of its options needs; readExtrudeStart reads them.
std::vector<FeatureInput> extrudeStartInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::choiceInput("start", "Start",
                                  {{"profile_plane", "Profile plane"}, {"offset", "Offset"}, {"from_face", "From face"}},
                                  "")
                   .withHelp("Where the sweep begins."));
  in.push_back(model::valueInput("start_offset", "Start offset", params::kLength, "")
                   .asOptional()
                   .withHelp("Start: Offset \u2014 how far from the profile's plane."));
  appendExtrudeInputs(in, detail::faceOrPlaneInputs("start_face", "Start face", "start_plane", "Start plane",
                                       "Start: From face \u2014 the face it begins at."));
  return in;
}

// Inputs in the order they are listed: profile, the operation inputs, direction, flipped, start,
// first side, second side.
std::vector<FeatureInput> extrudeInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::profileInput("profile", "Profile").asMany().withHelp("The regions of one sketch that are swept."));
  appendExtrudeInputs(in, detail::operationInputs());
  in.push_back(model::choiceInput("direction", "Direction",
                                  {{"one_side", "One side"}, {"two_sides", "Two sides"}, {"symmetric", "Symmetric"}}, "")
                   .withHelp("One side of the profile's plane, each side with its own extent, or the same both ways (a "
                             "distance is then the whole)."));
  in.push_back(
      model::flagInput("flipped", "Flipped", false).withHelp("The first side goes against the sketch's normal."));
  appendExtrudeInputs(in, extrudeStartInputs());
  appendExtrudeInputs(in, extrudeFirstSideInputs());
  appendExtrudeInputs(in, extrudeSecondSideInputs());
  return in;
}

core::Result<bool> readExtrudeStart(RegenContext& context, geom::ExtrudeSpec& extrusion) {
  // profile_plane, or any other value, leaves the record's start fields as they were.
  const std::string start = context.choice("start");
  if (start == "offset") {
    auto offset = context.value("start_offset");
    if (core::isError(offset)) return core::errorOf(offset);
    extrusion.startOffset = core::valueOf(offset).value;
  } else if (start == "from_face") {
    auto face = detail::faceOrPlane(context, "start_face", "start_plane");
    if (core::isError(face)) return core::errorOf(face);
    extrusion.startFace = core::valueOf(face).body;
    extrusion.startFaceIndex = core::valueOf(face).face;
  }
  return true;
}

// Symmetric: the first side's distance is the whole, whatever its sign. One
// side: a negative distance goes the other way.
core::Result<bool> readExtrudeDirection(RegenContext& context, geom::ExtrudeSpec& extrusion) {
  // This has to run after side1 is read, because it rewrites side1. Symmetric: distance -10
  // becomes 10, the whole length. One side: distance -5 becomes 5 and flipped is toggled, so a
  // flipped extrusion of -5 ends unflipped with 5. Two sides and non-distance extents keep side1
  // as read.
  const std::string direction = context.choice("direction");
  if (direction == "symmetric") {
    extrusion.symmetric = true;
    extrusion.side1.value = std::fabs(extrusion.side1.value);
  } else if (direction == "two_sides") {
    auto second = extrudeExtent(context, "extent2", "distance2", "to_face2", "to_plane2", "taper2");
    if (core::isError(second)) return core::errorOf(second);
    extrusion.side2 = core::valueOf(second);
  } else if (extrusion.side1.kind == geom::ExtentKind::Distance && extrusion.side1.value < 0) {
    extrusion.side1.value = -extrusion.side1.value;
    extrusion.flipped = !extrusion.flipped;
  }
  return true;
}

// Profiles and targets are read first. Then the frame, flip, operation and target bodies go into
// the record, followed by the start, the first side and the direction. Last, the tool is built and
// applied to the targets.
core::Result<bool> computeExtrude(RegenContext& context) {
  auto profiles = detail::profilesOf(context);
  if (core::isError(profiles)) return core::errorOf(profiles);
  auto targets = detail::targetsOf(context);
  if (core::isError(targets)) return core::errorOf(targets);
  geom::ExtrudeSpec extrusion;
  extrusion.frame = detail::frameOf(core::valueOf(profiles).front().frame);
  // Read before readExtrudeDirection, which may toggle it.
  extrusion.flipped = context.flag("flipped");
  const detail::Operation operation = detail::operationOf(context);
  // The feature's operation enters the record as the geometry's tool operation of the same value.
  extrusion.operation = static_cast<geom::ToolOperation>(operation);
  extrusion.targets = detail::targetBodies(core::valueOf(targets));
  if (auto started = readExtrudeStart(context, extrusion); core::isError(started)) return started;
  auto first = extrudeExtent(context, "extent", "distance", "to_face", "to_plane", "taper");
  if (core::isError(first)) return core::errorOf(first);
  extrusion.side1 = core::valueOf(first);
  if (auto read = readExtrudeDirection(context, extrusion); core::isError(read)) return read;
  auto tool = detail::toolOf(
      context, core::valueOf(profiles),
      [&extrusion](const std::vector<geom::ProfileLoop>& loops) {
        // extrusion is captured by reference, so each call stores its loops into the shared record
        // before the sweep is built from it.
        extrusion.loops = loops;
        return geom::makeExtrudeTool(extrusion);
      },
      extrusion.boolean, {});
  if (core::isError(tool)) return core::errorOf(tool);
  return detail::applyTool(context, operation, std::move(core::valueOf(targets)), std::move(core::valueOf(tool)),
                           extrusion.boolean);
}

}  // namespace

// The keys match the branches of extrudeExtent; the same list serves both sides.
std::vector<model::InputOption> extentOptions() {
  return {{"distance", "Distance"}, {"to_face", "To face"}, {"to_next", "To next"}, {"through_all", "Through all"}};
}

// Taper is read whatever the extent. Distance keeps the Extent's default kind and sets only the
// value. to_face takes the face through the face-or-plane pair. to_next needs nothing more.
core::Result<geom::Extent> extrudeExtent(RegenContext& context, std::string_view extentKey,
                                         std::string_view distanceKey, std::string_view faceKey,
                                         std::string_view planeKey, std::string_view taperKey) {
  geom::Extent extent;
  // An unset taper leaves the Extent's default.
  if (auto taper = context.optionalValue(taperKey)) extent.taper = taper->value;
  const std::string chosen = context.choice(extentKey);
  if (chosen == "distance") {
    auto distance = context.value(distanceKey);
    if (core::isError(distance)) return core::errorOf(distance);
    extent.value = core::valueOf(distance).value;
  } else if (chosen == "to_face") {
    auto face = detail::faceOrPlane(context, faceKey, planeKey);
    if (core::isError(face)) return core::errorOf(face);
    extent.kind = geom::ExtentKind::ToFace;
    extent.face = core::valueOf(face).body;
    extent.faceIndex = core::valueOf(face).face;
  } else if (chosen == "to_next") {
    extent.kind = geom::ExtentKind::ToNext;
  } else {
    // Reached by through_all and by any other choice value, an empty one included.
    extent.kind = geom::ExtentKind::ThroughAll;
  }
  return extent;
}

model::FeatureType extrudeType() {
  model::FeatureType type;
  type.key = "extrude";
  type.label = "Extrude";
  type.description =
      "Profiles of a sketch swept straight out of their plane: a new body, or joined to, cut from or intersected "
      "with bodies.";
  type.inputs = extrudeInputs();
  type.manipulators = detail::extrudeManipulators;
  type.compute = computeExtrude;
  // Each rule lists inputs that matter only for the listed values of one choice. distance2 depends
  // on direction through extent2, and on extent2 itself.
  type.applyWhen({"bodies", "assembly_only"}, "operation", {"join", "cut", "intersect"});
  type.applyWhen({"start_offset"}, "start", {"offset"});
  type.applyWhen({"start_face", "start_plane"}, "start", {"from_face"});
  type.applyWhen({"distance"}, "extent", {"distance"});
  type.applyWhen({"to_face", "to_plane"}, "extent", {"to_face"});
  type.applyWhen({"extent2", "distance2", "to_face2", "to_plane2", "taper2"}, "direction", {"two_sides"});
  type.applyWhen({"distance2"}, "extent2", {"distance"});
  type.applyWhen({"to_face2", "to_plane2"}, "extent2", {"to_face"});
  return type;
}

}  // namespace torv::kest::features
