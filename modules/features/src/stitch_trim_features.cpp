// Surfaces edited in place: sewn together into the first of them, or cut by a
// plane keeping the side its normal points to.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "edited_results.hpp"
#include "surface_common.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/geom/surface_ops.hpp"

namespace torv::kest::features {
namespace stitch_trim_unit {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// Sheets closer than a thousandth of a micron are one, unless told otherwise.
constexpr double kDefaultStitchTolerance = 1e-6;

core::Result<double> toleranceOf(RegenContext& context) {
  const std::optional<params::Quantity> given = context.optionalValue("tolerance");
  if (!given) return kDefaultStitchTolerance;
  // Written so that a value that is not a number is refused too.
  if (!(given->value > 0)) return refused(context, labelOf(context, "tolerance") + " must be more than zero");
  return given->value;
}

// An edge of the result that no input edge became (unchanged or modified) and
// that bounds one face is a free edge the cut made: it is tagged "cut".
void tagCutEdges(model::Naming& naming, model::FeatureId feature, const geom::TracedBody& made) {
  // Edges are matched to history entries by index, so when the history does not hold exactly one
  // entry per result edge, nothing is tagged and the carried naming stands as it is.
  const int edges = made.body.edgeCount();
  if (static_cast<int>(made.history.edges.size()) != edges) return;
  for (int i = 0; i < edges; ++i) {
    bool carried = false;
    for (const geom::History::Origin& o : made.history.edges[static_cast<std::size_t>(i)]) {
      // An origin marks the edge as carried only when it comes from input 0 (the one body trimOne
      // passes), has kind 1, and is not a Generated relation; edges that exist only by generation
      // still count as new.
      if (o.input == 0 && o.kind == 1 && o.relation != geom::History::Relation::Generated) carried = true;
    }
    // An edge bounding two faces, or none, is skipped; only an open rim with one face can be the
    // fresh border the plane left.
    if (carried || geom::edgeFaces(made.body, i).size() != 1) continue;
    // Rims are sized to the edge count only on the first tag, so a result with no cut edge leaves
    // the naming's rims untouched.
    if (naming.rims.empty()) naming.rims.resize(static_cast<std::size_t>(edges));
    // If carryNaming already filled rims with fewer entries than there are edges, writing by index
    // would run past the end, so such edges stay untagged.
    if (naming.rims.size() < static_cast<std::size_t>(edges)) continue;
    // Replaces whatever rim name was there with the feature's numbered "cut" tag.
    naming.rims[static_cast<std::size_t>(i)] = {model::numberedTag(feature, "cut")};
  }
}

// The side that normal points to is the side trimSheetTraced keeps, so flipping the normal swaps
// which half survives.
struct CuttingPlane {
  math::Vector3 point;
  math::Vector3 normal;
};

// Resolves the tool through faceOrPlane, asks the kernel what surface the picked face is, and
// refuses anything but a plane; kernel failures are turned into messages by fromKernel.
core::Result<CuttingPlane> cuttingPlaneOf(RegenContext& context) {
  auto tool = detail::faceOrPlane(context, "tool_face", "tool_plane");
  if (core::isError(tool)) return core::errorOf(tool);
  const detail::PickedFace& face = core::valueOf(tool);
  auto described = geom::faceGeometry(face.body, face.face);
  if (core::isError(described)) return detail::fromKernel(context, core::errorOf(described));
  const geom::FaceGeometry& g = core::valueOf(described);
  if (g.surface != geom::SurfaceKind::plane) {
    return refused(context,
                   labelOf(context, "tool_face") + ": the face is not flat (a surface is trimmed by a plane here)");
  }
  // The plane's origin and axis become point and normal; with "flipped" set the axis is negated,
  // so an axis of (0,0,1) becomes (0,0,-1) and the other side is kept.
  return CuttingPlane{g.origin, context.flag("flipped") ? -g.axis : g.axis};
}

// Checks that the body is a sheet, cuts it, carries the old naming under "trim", tags the new
// rims, then replaces the body under its own id through modifyBody.
core::Result<bool> trimOne(RegenContext& context, const RegenContext::InputBody& body, const CuttingPlane& plane) {
  const std::string name = detail::bodyLabel(context, body.id);
  if (!detail::isSurface(body.shape))
    return refused(context, labelOf(context, "bodies") + ": " + name + " is not a surface");
  auto trimmed = geom::trimSheetTraced(body.shape, plane.point, plane.normal);
  if (core::isError(trimmed)) {
    const core::Error& e = core::errorOf(trimmed);
    // A kernel refusal carries a message worth showing, so it is passed on prefixed with the
    // body's name; any other failure gets the generic message.
    if (e.code == core::code::refused) return refused(context, name + ": " + e.message);
    return refused(context, name + " could not be trimmed there");
  }
  geom::TracedBody& made = core::valueOf(trimmed);
  const model::FeatureId feature = context.feature().id;
  model::Naming naming = model::carryNaming(feature, "trim", made.history, {{&body.shape, &body.naming}}, made.body);
  tagCutEdges(naming, feature, made);
  return context.modifyBody(body.id, std::move(made.body), std::move(naming));
}

}  // namespace
}  // namespace stitch_trim_unit

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// Registers the feature: "bodies" takes many bodies, "tolerance" is optional, and computeStitch
// runs it.
model::FeatureType stitchType() {
  model::FeatureType t;
  t.key = "stitch";
  t.label = "Stitch";
  t.description =
      "Surfaces joined along the edges they share into one body: a solid, when together they are watertight.";
  t.inputs.push_back(model::objectInput("bodies", "Surfaces", {model::ObjectKind::body})
                         .asMany()
                         .withHelp("The surfaces. They become one body: the first given."));
  t.inputs.push_back(
      model::valueInput("tolerance", "Tolerance", params::kLength, "")
          .asOptional()
          .withHelp("How far apart two edges may be and still be one. Unset: a thousandth of a micron."));
  t.compute = computeStitch;
  return t;
}

// Every body is checked to be a sheet before the kernel is called, so a non-surface anywhere in
// the list refuses the whole feature with nothing changed.
core::Result<bool> computeStitch(RegenContext& context) {
  auto found = context.inputBodies("bodies");
  if (core::isError(found)) return core::errorOf(found);
  const std::vector<RegenContext::InputBody>& bodies = core::valueOf(found);
  const std::string label = labelOf(context, "bodies");
  // One body alone has nothing to be sewn to, so fewer than two is refused before the tolerance is
  // read.
  if (bodies.size() < 2) return refused(context, label + ": stitching takes two surfaces or more");
  auto tolerance = stitch_trim_unit::toleranceOf(context);
  if (core::isError(tolerance)) return core::errorOf(tolerance);
  std::vector<geom::Body> sheets;
  std::vector<model::NamedInput> inputs;
  for (const RegenContext::InputBody& body : bodies) {
    if (!detail::isSurface(body.shape))
      return refused(context, label + ": " + detail::bodyLabel(context, body.id) + " is not a surface");
    sheets.push_back(body.shape);
    // The naming inputs point into the vector held by found, which stays alive until carryNaming
    // has run.
    inputs.push_back({&body.shape, &body.naming});
  }
  auto stitched = geom::stitchSheetsTraced(sheets, core::valueOf(tolerance));
  if (core::isError(stitched))
    return detail::editRefusal(context, core::errorOf(stitched), "the surfaces could not be stitched");
  geom::TracedBody& made = core::valueOf(stitched);
  model::Naming naming = model::carryNaming(context.feature().id, "stitch", made.history, inputs, made.body);
  // The result is written under the first body's id, so with bodies A, B and C it is A that holds
  // the stitched sheet.
  auto written = context.modifyBody(bodies.front().id, std::move(made.body), std::move(naming));
  // If the write fails, no body is removed, so the inputs are not lost.
  if (core::isError(written)) return written;
  // Starts at 1: the first body now holds the result, and only B, C and the rest are removed.
  for (std::size_t i = 1; i < bodies.size(); ++i) {
    auto removed = context.removeBody(bodies[i].id);
    if (core::isError(removed)) return removed;
  }
  return true;
}

// Registers the feature: bodies to cut, a face or plane as tool, and a flag for the kept side.
model::FeatureType trimType() {
  model::FeatureType t;
  t.key = "trim";
  t.label = "Trim";
  t.description = "Surfaces cut by a plane or a flat face: what lies on the side its normal points to is kept.";
  t.inputs.push_back(model::objectInput("bodies", "Surfaces", {model::ObjectKind::body})
                         .asMany()
                         .withHelp("The surfaces that are trimmed."));
  for (model::FeatureInput& input : detail::faceOrPlaneInputs("tool_face", "Tool face", "tool_plane", "Tool plane",
                                                              "What cuts: a flat face, or a plane."))
    t.inputs.push_back(std::move(input));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("The other side is kept."));
  t.compute = computeTrim;
  return t;
}

// The plane is resolved once and shared by every body. Bodies are cut in order, and the first
// failure stops the loop with earlier bodies already modified.
core::Result<bool> computeTrim(RegenContext& context) {
  auto found = context.inputBodies("bodies");
  if (core::isError(found)) return core::errorOf(found);
  if (core::valueOf(found).empty()) return refused(context, labelOf(context, "bodies") + " is not set");
  auto plane = stitch_trim_unit::cuttingPlaneOf(context);
  if (core::isError(plane)) return core::errorOf(plane);
  for (const RegenContext::InputBody& body : core::valueOf(found)) {
    auto trimmed = stitch_trim_unit::trimOne(context, body, core::valueOf(plane));
    if (core::isError(trimmed)) return trimmed;
    // On cancellation the bodies trimmed so far stay and the rest are left as they were.
    if (context.cancelled()) return true;
  }
  return true;
}

}  // namespace torv::kest::features
