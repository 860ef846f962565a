// Surfaces made from sketches and faces: outlines swept straight or turned
// into walls, faces copied off themselves, surfaces thickened into solids,
// and openings patched.

#include "torv/features/surface_features.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "edited_results.hpp"
#include "surface_common.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/revolve.hpp"
#include "torv/geom/surface_ops.hpp"

namespace torv::kest::features {
namespace surface_unit {
namespace {

using detail::labelOf;
using detail::refused;
using math::Vector3;
using model::FeatureInput;
using model::ObjectKind;
using model::RegenContext;

// Shared refusal for when addBody reports that nothing was added, or when no loop at all was
// swept.
constexpr const char* kNoSurface = "no surface came of it";

// Sweeps one loop in its sketch's frame; the caller names nothing.
using LoopSweeper =
    std::function<core::Result<geom::ProfileSweep>(const model::SketchFrame&, const geom::ProfileLoop&)>;

// Adds one swept loop as a new surface named after its pieces.
core::Result<bool> addSweptLoop(RegenContext& context, core::Result<geom::ProfileSweep> swept,
                                const model::PieceNamer& namer) {
  // A kernel failure of the sweep is reported here, so a refusal built inside a LoopSweeper
  // reaches the user through fromKernel.
  if (core::isError(swept)) return detail::fromKernel(context, core::errorOf(swept));
  const geom::ProfileSweep& sweep = core::valueOf(swept);
  const model::FeatureId id = context.feature().id;
  // Face names come from the piece namer; rim names are added after, over the same naming.
  model::Naming naming = model::sweepNaming(id, sweep, namer, {});
  model::sweepRimNaming(naming, id, sweep);
  if (!context.addBody(sweep.body, std::move(naming), "")) return refused(context, kNoSurface);
  return true;
}

// A nonzero curve id names the piece by that id; without one the name is loop and piece index, so
// loop 1 piece 2 gives "1.2".
std::string profilePieceName(const detail::RegionLoops& loops, int loop, int piece) {
  const std::uint64_t id = loops.curveId(loop, piece);
  return id ? std::to_string(id) : std::to_string(loop) + "." + std::to_string(piece);
}

// The sorted piece names of a loop: equal for the hole of one region and the
// outline of the region that fills it.
std::vector<std::string> loopKey(const detail::RegionLoops& loops, int loop) {
  // A loop with no pieces still gets a one-name key, so it is compared like any other loop.
  const std::size_t pieces = loops.loops[static_cast<std::size_t>(loop)].pieces.size();
  std::vector<std::string> key;
  for (std::size_t j = 0; j < std::max<std::size_t>(pieces, 1); ++j)
    key.push_back(profilePieceName(loops, loop, static_cast<int>(j)));
  // Sorting makes the key ignore where the loop starts and which way it runs, so a hole and the
  // outline filling it compare equal.
  std::sort(key.begin(), key.end());
  return key;
}

// What the walk sweeps: the regions of "profile" and the chain of "curves".
struct Outlines {
  std::vector<RegenContext::InputProfile> profiles;
  detail::Chain chain;
};

// Either input may be given, or both; only when both are empty is the feature refused.
core::Result<Outlines> outlinesOf(RegenContext& context) {
  auto profiles = context.inputProfiles("profile");
  if (core::isError(profiles)) return core::errorOf(profiles);
  auto chain = detail::chainOf(context, "curves");
  if (core::isError(chain)) return core::errorOf(chain);
  Outlines out{std::move(core::valueOf(profiles)), std::move(core::valueOf(chain))};
  if (out.profiles.empty() && out.chain.curveIds.empty()) {
    return refused(context,
                   "neither " + labelOf(context, "profile") + " nor " + labelOf(context, "curves") + " is set");
  }
  return out;
}

// Every distinct profile loop once, then the chain, each as its own surface.
core::Result<bool> sweepOutlines(RegenContext& context, const Outlines& outlines, const LoopSweeper& sweep) {
  std::vector<std::vector<std::string>> made;
  int surfaces = 0;
  for (const RegenContext::InputProfile& profile : outlines.profiles) {
    const detail::RegionLoops loops = detail::loopsOf(*profile.sketch, profile.region);
    for (int i = 0; i < static_cast<int>(loops.loops.size()); ++i) {
      std::vector<std::string> key = loopKey(loops, i);
      if (std::find(made.begin(), made.end(), key) != made.end()) continue;
      made.push_back(std::move(key));
      // The namer captures loops by reference; addSweptLoop uses it before this iteration ends and
      // loops goes away.
      auto added =
          addSweptLoop(context, sweep(profile.frame, loops.loops[static_cast<std::size_t>(i)]),
                       [&loops, i](std::int32_t, std::int32_t piece) { return profilePieceName(loops, i, piece); });
      if (core::isError(added)) return added;
      ++surfaces;
    }
    // Cancellation is checked after each whole profile, so every loop of the current region is
    // finished first.
    if (context.cancelled()) return true;
  }
  const detail::Chain& chain = outlines.chain;
  if (!chain.curveIds.empty()) {
    // The chain is swept as one open or closed loop after all profiles; a piece index out of
    // curveIds falls back to the index itself.
    auto added = addSweptLoop(context, sweep(chain.frame, chain.loop), [&chain](std::int32_t, std::int32_t piece) {
      return piece >= 0 && static_cast<std::size_t>(piece) < chain.curveIds.size()
                 ? std::to_string(chain.curveIds[static_cast<std::size_t>(piece)])
                 : std::to_string(piece);
    });
    if (core::isError(added)) return added;
    ++surfaces;
  }
  // Reached with zero when the given profiles yielded no loops and no chain was set.
  if (surfaces == 0) return refused(context, kNoSurface);
  return true;
}

// Optional and many so that the curves input can stand in for it; the caller supplies the help
// text.
FeatureInput profilesInput(const char* help) {
  return model::profileInput("profile", "Profile").asOptional().asMany().withHelp(help);
}

FeatureInput curvesInput() {
  return model::objectInput("curves", "Curves", {ObjectKind::sketchEntity})
      .asOptional()
      .asMany()
      .withHelp("Or: lines and arcs of one sketch that follow one another. They need not close.");
}

// The angle of a revolve: a full turn unless a smaller one is given.
core::Result<double> turnOf(RegenContext& context) {
  std::optional<params::Quantity> given = context.optionalValue("angle");
  if (!given) return 2 * std::numbers::pi;
  // Only zero is refused here; negative angles turn the other way.
  if (std::fabs(given->value) <= 1e-12) return refused(context, labelOf(context, "angle") + " must not be zero");
  // Magnitudes of a full turn or more become exactly 2π, and positive: -7 gives 2π while -3 stays
  // -3.
  return std::fabs(given->value) < 2 * std::numbers::pi ? given->value : 2 * std::numbers::pi;
}

// The axis lies in the plane when its direction is square to the normal
// within 1e-9 and its point within 1e-7 mm of the plane.
bool axisInPlane(const model::SketchFrame& frame, const model::AxisLine& axis) {
  return std::fabs(math::dot(frame.normal, axis.direction)) <= 1e-9 &&
         std::fabs(math::dot(frame.normal, axis.origin - frame.origin)) <= 1e-7;
}

// Patch naming: "patch" for a lone face, else "patch:i" per face.
model::Naming patchNaming(model::FeatureId feature, const geom::Body& body) {
  // An empty body gets no face names at all.
  model::Naming naming;
  const int faces = body.isEmpty() ? 0 : body.faceCount();
  for (int i = 0; i < faces; ++i)
    naming.faces.push_back({model::numberedTag(feature, faces == 1 ? "patch" : "patch:" + std::to_string(i))});
  return naming;
}

// Used by both patch paths, so region patches and edge-loop patches are named alike.
core::Result<bool> addPatch(RegenContext& context, geom::Body body) {
  model::Naming naming = patchNaming(context.feature().id, body);
  if (!context.addBody(std::move(body), std::move(naming), "")) return refused(context, kNoSurface);
  return true;
}

// Each profile region becomes one flat sheet with its hole loops left open. The first kernel
// failure stops the loop, and patches added before it remain.
core::Result<bool> patchRegions(RegenContext& context, const std::vector<RegenContext::InputProfile>& profiles) {
  for (const RegenContext::InputProfile& profile : profiles) {
    const detail::RegionLoops loops = detail::loopsOf(*profile.sketch, profile.region);
    auto sheet = geom::makeRegion(detail::frameOf(profile.frame), loops.loops);
    if (core::isError(sheet)) return detail::fromKernel(context, core::errorOf(sheet));
    auto added = addPatch(context, std::move(core::valueOf(sheet)));
    if (core::isError(added)) return added;
  }
  return true;
}

core::Result<bool> patchEdgeLoop(RegenContext& context) {
  const std::string label = labelOf(context, "edges");
  auto found = context.inputSubshapes("edges");
  if (core::isError(found)) return core::errorOf(found);
  const std::vector<RegenContext::FoundSubshape>& edges = core::valueOf(found);
  // An empty edge list is refused with the same text as computePatch's check, since no edges were
  // resolved.
  if (edges.empty()) return refused(context, "neither " + labelOf(context, "profile") + " nor " + label + " is set");
  std::vector<int> indices;
  for (const RegenContext::FoundSubshape& edge : edges) {
    // Bodies are compared by id against the first edge; the indices are only meaningful in that
    // one body's shape.
    if (edge.body != edges.front().body) return refused(context, label + ": the edges must be of one body");
    indices.push_back(edge.index);
  }
  auto filled = geom::fillEdgeLoop(edges.front().shape, indices);
  if (core::isError(filled)) {
    const core::Error& e = core::errorOf(filled);
    // A kernel refusal keeps its own message; any other failure means no surface fitted the loop.
    if (e.code == core::code::refused) return refused(context, label + ": " + e.message);
    return refused(context, label + ": no surface could be fitted through them");
  }
  return addPatch(context, std::move(core::valueOf(filled)));
}

}  // namespace
}  // namespace surface_unit

using detail::labelOf;
using detail::refused;
using math::Vector3;
using model::RegenContext;

// Registers the feature: profiles or curves, a required distance, one-sided or symmetric, and
// flipped.
model::FeatureType extrudeSurfaceType() {
  model::FeatureType t;
  t.key = "extrude_surface";
  t.label = "Extrude Surface";
  t.description =
      "The outlines of sketch profiles, or sketch curves that need not close, swept straight into walls: surfaces, "
      "with no ends and no inside.";
  t.inputs.push_back(
      surface_unit::profilesInput("Regions of a sketch: the outline of each, and of each hole in it, is swept."));
  t.inputs.push_back(surface_unit::curvesInput());
  t.inputs.push_back(
      model::valueInput("distance", "Distance", params::kLength, "").withHelp("Along the sketch's normal."));
  t.inputs.push_back(
      model::choiceInput("direction", "Direction", {{"one_side", "One side"}, {"symmetric", "Symmetric"}}, "")
          .withHelp("Symmetric: half the distance each way."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("Against the sketch's normal."));
  t.compute = computeExtrudeSurface;
  return t;
}

// Distance is read and checked before the outlines, so a missing or zero distance is reported
// first.
core::Result<bool> computeExtrudeSurface(RegenContext& context) {
  auto distance = context.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  const double length = core::valueOf(distance).value;
  if (std::fabs(length) <= 1e-12) return refused(context, labelOf(context, "distance") + " must not be zero");
  const bool symmetric = context.choice("direction") == "symmetric";
  const double sign = context.flag("flipped") ? -1.0 : 1.0;
  auto outlines = surface_unit::outlinesOf(context);
  if (core::isError(outlines)) return core::errorOf(outlines);
  return surface_unit::sweepOutlines(context, core::valueOf(outlines),
                                     [&](const model::SketchFrame& sketchFrame, const geom::ProfileLoop& loop) {
                                       // The sweep vector is the sketch normal scaled by the
                                       // signed length: 10 flipped along +z gives (0,0,-10).
                                       const Vector3 along = sketchFrame.normal * (length * sign);
                                       geom::Frame frame = detail::frameOf(sketchFrame);
                                       // Symmetric moves the start back by half the vector, so
                                       // with normal +z and length 10 the wall spans z from -5 to
                                       // +5.
                                       if (symmetric) frame.origin = frame.origin - along * 0.5;
                                       return geom::makeExtrudedSurfaceTraced(frame, loop, along);
                                     });
}

// Registers the feature: profiles or curves, an axis entity or an axis edge, an optional angle and
// flipped.
model::FeatureType revolveSurfaceType() {
  model::FeatureType t;
  t.key = "revolve_surface";
  t.label = "Revolve Surface";
  t.description =
      "The outlines of sketch profiles, or sketch curves that need not close, turned about an axis in their plane: "
      "surfaces of revolution.";
  t.inputs.push_back(
      surface_unit::profilesInput("Regions of a sketch: the outline of each, and of each hole in it, is turned."));
  t.inputs.push_back(surface_unit::curvesInput());
  t.inputs.push_back(model::objectInput("axis", "Axis",
                                        {model::ObjectKind::sketchEntity, model::ObjectKind::originAxis,
                                         model::ObjectKind::axisFeature})
                         .asOptional()
                         .withHelp("A line of a sketch, an origin axis or a work axis, in the sketch's plane; what is "
                                   "turned lies on one side of it."));
  t.inputs.push_back(model::subshapeInput("axis_edge", "Axis edge", {model::SubshapeKind::edge})
                         .asOptional()
                         .withHelp("Instead of Axis: a straight edge of a body."));
  t.inputs.push_back(model::valueInput("angle", "Angle", params::kAngle, "")
                         .asOptional()
                         .withHelp("How far round, counter-clockwise about the axis. Unset: all the way."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("The other way round."));
  t.compute = computeRevolveSurface;
  return t;
}

// The axis is resolved once and normalized, then checked against each loop's own sketch frame,
// since profiles and the chain can come from different sketches.
core::Result<bool> computeRevolveSurface(RegenContext& context) {
  auto outlines = surface_unit::outlinesOf(context);
  if (core::isError(outlines)) return core::errorOf(outlines);
  auto axis = detail::axisOrEdge(context, "axis", "axis_edge");
  if (core::isError(axis)) return core::errorOf(axis);
  model::AxisLine line = core::valueOf(axis);
  // Written as a negated comparison so that a zero or NaN length is refused before normalizing.
  if (!(line.direction.length() > 1e-12)) return refused(context, labelOf(context, "axis") + " has no direction");
  line.direction = line.direction.normalized();
  // Reversing the axis reverses the counter-clockwise sense, so the same angle turns the other
  // way.
  if (context.flag("flipped")) line.direction = -line.direction;
  auto turn = surface_unit::turnOf(context);
  if (core::isError(turn)) return core::errorOf(turn);
  const double angle = core::valueOf(turn);
  return surface_unit::sweepOutlines(
      context, core::valueOf(outlines),
      [&](const model::SketchFrame& sketchFrame, const geom::ProfileLoop& loop) -> core::Result<geom::ProfileSweep> {
        // A plain refusal: the loop's failure gets the label when it is reported.
        if (!surface_unit::axisInPlane(sketchFrame, line))
          return core::Error(core::code::refused, "the axis must lie in the sketch's plane",
                             core::SourceLocation::current());
        // Each loop is turned from 0 to the angle turnOf gave.
        return geom::makeRevolvedTraced(detail::frameOf(sketchFrame), {loop}, line.origin, line.direction, 0, angle,
                                        false);
      });
}

// Registers the feature: faces, an optional distance and flipped.
model::FeatureType offsetSurfaceType() {
  model::FeatureType t;
  t.key = "offset_surface";
  t.label = "Offset Surface";
  t.description =
      "Faces of a body as a surface of their own, a distance from where they are: a new surface body for each body "
      "they are of.";
  t.inputs.push_back(model::subshapeInput("faces", "Faces", {model::SubshapeKind::face})
                         .asMany()
                         .withHelp("The faces. Those that share an edge stay joined."));
  t.inputs.push_back(model::valueInput("distance", "Distance", params::kLength, "")
                         .asOptional()
                         .withHelp("Out of the body along the faces' normals; negative: into it. Unset: a copy where "
                                   "they are."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("To the other side."));
  t.compute = computeOffsetSurface;
  return t;
}

// Faces are grouped by the body they belong to, and each group is offset into one sheet that is
// added as a new body; the source bodies are not modified.
core::Result<bool> computeOffsetSurface(RegenContext& context) {
  auto grouped = detail::facesByBody(context, "faces", "");
  if (core::isError(grouped)) return core::errorOf(grouped);
  const detail::FacesByBody& byBody = core::valueOf(grouped);
  if (byBody.ids.empty()) return refused(context, labelOf(context, "faces") + " is not set");
  const std::optional<params::Quantity> given = context.optionalValue("distance");
  // Unset distance is 0, giving a copy in place; flipped negates it, so 2 becomes -2, into the
  // body.
  double distance = given ? given->value : 0.0;
  if (context.flag("flipped")) distance = -distance;
  for (model::BodyId id : byBody.ids) {
    const detail::BodyFaces& body = byBody.bodies.at(id);
    auto offset = geom::offsetFacesToSheet(body.body, body.faces, distance);
    if (core::isError(offset)) {
      return detail::editRefusal(context, core::errorOf(offset),
                                 "the faces cannot be offset by that distance: no valid surface comes of it");
    }
    geom::TracedBody& made = core::valueOf(offset);
    // Names are carried from the group's own body, the only input of this offset.
    model::Naming naming =
        model::carryNaming(context.feature().id, "offset", made.history, {{&body.body, &body.naming}}, made.body);
    if (!context.addBody(std::move(made.body), std::move(naming), ""))
      return refused(context, surface_unit::kNoSurface);
    // Sheets added before cancellation stay in the result.
    if (context.cancelled()) return true;
  }
  return true;
}

// Registers the feature: regions of a sketch or a loop of edges.
model::FeatureType patchType() {
  model::FeatureType t;
  t.key = "patch";
  t.label = "Patch";
  t.description = "A surface filling a closed sketch profile, or a closed loop of edges of a body.";
  t.inputs.push_back(surface_unit::profilesInput("Regions of a sketch: each as a flat surface, its holes left open."));
  t.inputs.push_back(model::subshapeInput("edges", "Edges", {model::SubshapeKind::edge})
                         .asOptional()
                         .asMany()
                         .withHelp("Or: edges of one body that close a loop (the rim of an open surface, of a hole). "
                                   "Flat if they lie in a plane."));
  t.compute = computePatch;
  return t;
}

// Exactly one of the two inputs must be given; the choice decides which patch path runs.
core::Result<bool> computePatch(RegenContext& context) {
  auto profiles = context.inputProfiles("profile");
  if (core::isError(profiles)) return core::errorOf(profiles);
  const bool regions = !core::valueOf(profiles).empty();
  // Only the presence of edge names is tested here; they are resolved later in patchEdgeLoop.
  const bool edges = !context.subshapeNames("edges").empty();
  const std::string profileLabel = labelOf(context, "profile"), edgesLabel = labelOf(context, "edges");
  if (!regions && !edges) return refused(context, "neither " + profileLabel + " nor " + edgesLabel + " is set");
  if (regions && edges) {
    return refused(context, "both " + profileLabel + " and " + edgesLabel + " are set: give one of them");
  }
  if (regions) return surface_unit::patchRegions(context, core::valueOf(profiles));
  return surface_unit::patchEdgeLoop(context);
}

// Registers the feature: bodies, a required thickness and flipped.
model::FeatureType thickenType() {
  model::FeatureType t;
  t.key = "thicken";
  t.label = "Thicken";
  t.description = "Surfaces given a thickness: each becomes a solid.";
  t.inputs.push_back(model::objectInput("bodies", "Surfaces", {model::ObjectKind::body})
                         .asMany()
                         .withHelp("The surfaces that are thickened."));
  t.inputs.push_back(model::valueInput("thickness", "Thickness", params::kLength, "")
                         .withHelp("To the side the surface faces; negative: to the other."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("To the other side."));
  t.compute = computeThicken;
  return t;
}

// Each sheet is replaced in place by its solid. A non-surface or a kernel failure stops the loop,
// with earlier bodies already thickened.
core::Result<bool> computeThicken(RegenContext& context) {
  auto bodies = context.inputBodies("bodies");
  if (core::isError(bodies)) return core::errorOf(bodies);
  const std::string label = labelOf(context, "bodies");
  if (core::valueOf(bodies).empty()) return refused(context, label + " is not set");
  auto thickness = context.value("thickness");
  if (core::isError(thickness)) return core::errorOf(thickness);
  const double t = core::valueOf(thickness).value;
  // The sign of the thickness picks the side; flipped inverts it, so 3 flipped becomes -3.
  if (std::fabs(t) <= 1e-12) return refused(context, labelOf(context, "thickness") + " must not be zero");
  const double sign = context.flag("flipped") ? -1.0 : 1.0;
  for (const RegenContext::InputBody& body : core::valueOf(bodies)) {
    if (!detail::isSurface(body.shape))
      return refused(context, label + ": " + detail::bodyLabel(context, body.id) + " is not a surface");
    auto thick = geom::thickenSurfaceTraced(body.shape, t * sign);
    if (core::isError(thick))
      return detail::editRefusal(context, core::errorOf(thick), "the surface cannot be thickened by that much");
    geom::TracedBody& made = core::valueOf(thick);
    model::Naming naming =
        model::carryNaming(context.feature().id, "thicken", made.history, {{&body.shape, &body.naming}}, made.body);
    auto written = context.modifyBody(body.id, std::move(made.body), std::move(naming));
    if (core::isError(written)) return written;
    if (context.cancelled()) return true;
  }
  return true;
}

}  // namespace torv::kest::features
