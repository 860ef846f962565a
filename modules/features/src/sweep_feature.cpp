// The sweep: the regions of one sketch carried along a path of sketch curves
// or body edges. The path is read, chained and turned so that it leaves the
// profile's plane; the geometry sweeps each region along it.

#include <algorithm>
#include <cmath>
#include <utility>

#include "profile_steps.hpp"
#include "torv/features/profile_features.hpp"
#include "torv/geom/sweep.hpp"

namespace torv::kest::features {
namespace {

using detail::Piece;
using model::FeatureInput;
using model::RegenContext;

// How far from the profile's plane a path end still counts as on it (mm).
constexpr double kOnPlane = 1e-6;
// A twist or a scale step this small is none.
constexpr double kNeutral = 1e-12;

// Counts a point as on the plane when its distance along the plane's normal, measured from the
// plane's origin, is under kOnPlane. For example, 5e-7 passes and 2e-6 does not. The value reads
// as millimetres only when the normal has unit length.
bool inPlane(const math::Vector3& point, const model::SketchFrame& plane) {
  return std::fabs(math::dot(point - plane.origin, plane.normal)) < kOnPlane;
}

// Both "path" and "path_edges" are optional here. sweepPath refuses when the two together yield no
// piece.
std::vector<FeatureInput> sweepInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::profileInput("profile", "Profile")
                   .asMany()
                   .withHelp("The regions of one sketch that are swept, where they are drawn."));
  in.push_back(model::objectInput("path", "Path", {model::ObjectKind::sketchEntity})
                   .asOptional()
                   .asMany()
                   .withHelp("Lines, arcs, circles and splines of a sketch that follow one another, in any order. The "
                             "path starts in the profile's plane."));
  in.push_back(model::subshapeInput("path_edges", "Path edges", {model::SubshapeKind::edge})
                   .asOptional()
                   .asMany()
                   .withHelp("Instead of Path: straight and round edges of bodies that follow one another."));
  // The operation inputs ("operation", "bodies", "assembly_only") sit between the path inputs and
  // the orientation.
  for (FeatureInput& i : detail::operationInputs()) in.push_back(std::move(i));
  // The default is the empty choice. sweepOptionsOf treats anything but "parallel" as
  // perpendicular, so an unset orientation sweeps perpendicular.
  in.push_back(model::choiceInput("orientation", "Orientation",
                                  {{"perpendicular", "Perpendicular"}, {"parallel", "Parallel"}}, "")
                   .withHelp("Perpendicular: the profile turns with the path, keeping its angle to it. Parallel: it "
                             "keeps the direction it was drawn in all the way."));
  in.push_back(model::valueInput("twist", "Twist", params::kAngle, "")
                   .asOptional()
                   .withHelp("Orientation: Perpendicular \u2014 how far the profile turns about the path by its end."));
  in.push_back(model::valueInput("scale", "End scale", params::kNumber, "")
                   .asOptional()
                   .withHelp("The profile's size at the end of the path, as a multiple of its size at the start. "
                             "Unset: 1."));
  return in;
}

// Orientation, twist and end scale; the twist and the scale only on a path
// that runs on smoothly.
core::Result<geom::SweepOptions> sweepOptionsOf(RegenContext& context, const std::vector<Piece>& path) {
  // A twist or scale left unset keeps the value geom::SweepOptions starts with.
  geom::SweepOptions options;
  options.parallel = context.choice("orientation") == "parallel";
  // Under parallel, a given twist is skipped, not refused.
  if (!options.parallel) {
    if (auto twist = context.optionalValue("twist")) options.twist = twist->value;
  }
  if (auto scale = context.optionalValue("scale")) {
    // The negated test also refuses NaN, since every comparison with NaN is false. For example, 0
    // and -2 are refused and 0.5 is kept.
    if (!(scale->value > 0)) return detail::refused(context, detail::labelOf(context, "scale") + " must be more than zero");
    options.scale = scale->value;
  }
  // Changes below kNeutral count as none, so a twist of 1e-13 still lets a cornered path through.
  // When both twist and scale are set on a cornered path, the refusal names the twist.
  const bool twisted = std::fabs(options.twist) > kNeutral;
  if ((twisted || std::fabs(options.scale - 1) > kNeutral) && !detail::isSmooth(path)) {
    return detail::refused(context, detail::labelOf(context, twisted ? "twist" : "scale") +
                                        " needs a path that runs on smoothly, without corners");
  }
  return options;
}

// Copies a chained piece into the geometry's form. The kind goes over as its integer value, so the
// geometry must read the kinds by the same numbers.
geom::PathPiece geometryOf(const Piece& piece) {
  geom::PathPiece out;
  out.kind = static_cast<int>(piece.kind);
  out.start = piece.start;
  out.middle = piece.middle;
  out.end = piece.end;
  // Only a spline carries degree, knots and poles. Other kinds leave those fields at their
  // defaults.
  if (piece.kind == detail::PieceKind::spline) {
    out.degree = piece.degree;
    out.knots = piece.knots;
    out.poles = piece.controlPoints;
  }
  return out;
}

// Every input is read and checked before any geometry is built: profiles, path, targets, then
// options. applyTool is the only step that changes the design.
core::Result<bool> computeSweep(RegenContext& context) {
  auto profiles = detail::profilesOf(context);
  if (core::isError(profiles)) return core::errorOf(profiles);
  // The first region's frame stands for all of them, since profilesOf keeps the regions to one
  // sketch.
  const model::SketchFrame& plane = core::valueOf(profiles).front().frame;
  auto path = detail::sweepPath(context, plane);
  if (core::isError(path)) return core::errorOf(path);
  const std::vector<Piece>& pieces = core::valueOf(path);
  auto targets = detail::targetsOf(context);
  if (core::isError(targets)) return core::errorOf(targets);
  auto options = sweepOptionsOf(context, pieces);
  if (core::isError(options)) return core::errorOf(options);
  std::vector<geom::PathPiece> geometry;
  for (const Piece& piece : pieces) geometry.push_back(geometryOf(piece));
  // sweepPath refuses an empty path, so front() exists. This start is where the path was turned to
  // begin in the profile's plane.
  const math::Vector3 start = pieces.front().start;
  const geom::Frame frame = detail::frameOf(plane);
  const detail::Operation operation = detail::operationOf(context);
  // Default boolean options, used both when toolOf joins the region pieces and when the tool is
  // applied to the targets.
  const geom::BooleanOptions zero;
  auto tool = detail::toolOf(
      context, core::valueOf(profiles),
      [&](const std::vector<geom::ProfileLoop>& loops) -> core::Result<geom::ProfileSweep> {
        auto swept = geom::makeSweptTraced(frame, loops, geometry, start, core::valueOf(options), true);
        // An error that already has the refused code passes through with its own message. Any
        // other kernel error becomes one general refusal.
        if (core::isError(swept) && core::errorOf(swept).code != core::code::refused) {
          return core::refused("the profile cannot be swept along this path: no valid body comes of it");
        }
        return swept;
      },
      zero,
      [&pieces](std::int32_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < pieces.size() ? pieces[static_cast<std::size_t>(i)].label
                                                                     : std::to_string(i);
      });
  if (core::isError(tool)) return core::errorOf(tool);
  // The lambdas capture pieces, geometry and options by reference. They are used only inside
  // toolOf, before these locals go away.
  return detail::applyTool(context, operation, std::move(core::valueOf(targets)), std::move(core::valueOf(tool)), zero);
}

}  // namespace

namespace detail {

// Reads the pieces from whichever path input is given, chains them end to end, then orients the
// chain so that it starts in the profile's plane.
core::Result<std::vector<Piece>> sweepPath(RegenContext& context, const model::SketchFrame& profilePlane) {
  auto read = pathPieces(context, "path", "path_edges");
  if (core::isError(read)) return core::errorOf(read);
  const std::string name = pathLabel(context, "path", "path_edges");
  auto chained = chainPieces(context, std::move(core::valueOf(read)), name);
  if (core::isError(chained)) return core::errorOf(chained);
  std::vector<Piece> path = std::move(core::valueOf(chained));
  // The message uses the label of "path" even when only path edges were given.
  if (path.empty()) return refused(context, labelOf(context, "path") + " is not set");
  // A closed path is rotated, not reversed, so that the first piece starting on the plane comes
  // first. For example, pieces A, B, C, D where only C starts on the plane become C, D, A, B, each
  // with its direction kept.
  if (samePoint(path.front().start, path.back().end)) {
    const auto first = std::find_if(path.begin(), path.end(),
                                    [&](const Piece& p) { return inPlane(p.start, profilePlane); });
    if (first == path.end()) {
      return refused(context, name + ": a closed path must have the end of one of its pieces in the profile's plane");
    }
    std::rotate(path.begin(), first, path.end());
    return path;
  }
  // An open path that already starts on the plane is kept as is, even if its end is on the plane
  // too.
  if (inPlane(path.front().start, profilePlane)) return path;
  if (!inPlane(path.back().end, profilePlane)) {
    return refused(context, name + ": the path must start in the profile's plane");
  }
  // Otherwise the order and the direction of every piece are reversed. For example, A, B, C ending
  // on the plane become C', B', A', starting there.
  std::reverse(path.begin(), path.end());
  for (Piece& piece : path) piece = reversed(std::move(piece));
  return path;
}

}  // namespace detail

model::FeatureType sweepType() {
  model::FeatureType type;
  type.key = "sweep";
  type.label = "Sweep";
  type.description =
      "Profiles of a sketch carried along a path: a new body, or joined to, cut from or intersected with bodies.";
  type.inputs = sweepInputs();
  type.compute = computeSweep;
  // Bodies and this assembly only apply just to join, cut and intersect. For any other choice,
  // applyTool adds a new body and reads neither.
  type.applyWhen({"bodies", "assembly_only"}, "operation", {"join", "cut", "intersect"});
  type.applyWhen({"twist"}, "orientation", {"perpendicular"});
  return type;
}

}  // namespace torv::kest::features
