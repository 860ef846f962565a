/*
 * Reports a named face, edge or vertex as a dict of its current geometry. PyName::geometry finds
 * every place the name now stands for and takes the first. It then fills the dict through
 * describeFace, describeEdge, or a single point for any other kind. Positions and lengths are
 * divided by the length factor and angles are converted to the design's angle unit. Directions are
 * only rounded. Which keys appear depends on the surface or curve kind.
 */
#include "conversions.hpp"
#include "shape_filters.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

// Name.geometry: what a face, an edge or a vertex is now, in the design's
// units. Lengths divide by the unit's size in millimetres, areas by its square.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

using params::roundTo15Digits;
using params::snapTo15Digits;

// Directions are unit-free, so they are rounded but never scaled.
py::tuple directionTuple(const math::Vector3& v) {
  return py::make_tuple(roundTo15Digits(v.x), roundTo15Digits(v.y), roundTo15Digits(v.z));
}

// Used for centroids and midpoints: each coordinate is divided by the length factor and then
// snapped.
py::tuple snappedTuple(const math::Vector3& v, double u) {
  return py::make_tuple(snapTo15Digits(v.x / u), snapTo15Digits(v.y / u), snapTo15Digits(v.z / u));
}

double angleInDesignUnit(const model::Design& design, double radians) {
  const auto* unit = design.settings.units.angle;
  // With no angle unit set, the radians are returned, rounded.
  return roundTo15Digits(unit ? unit->fromBase(radians) : radians);
}

void describeFace(const model::Design& design, const geom::Body& body, std::int32_t index, py::dict& out) {
  using Kind = geom::SurfaceKind;
  const auto face = script::valueOf(geom::faceGeometry(body, index));
  const double u = lengthFactor(design);
  // Kinds missing from the table read as "other".
  out["surface"] = tableName(static_cast<std::int32_t>(face.surface), surfaceKinds, "other");
  out["area"] = roundTo15Digits(face.area / (u * u));
  out["centroid"] = snappedTuple(face.centroid, u);
  // An "other" surface stops at surface, area and centroid.
  if (face.surface == Kind::other) return;
  out["origin"] = pointTuple(design, face.origin);
  // A plane reports its axis as "normal" and nothing more.
  if (face.surface == Kind::plane) {
    out["normal"] = directionTuple(face.axis);
    return;
  }
  // Cylinders, cones and tori get "axis"; a sphere gets only a radius. All of them carry "inward".
  if (face.surface != Kind::sphere) out["axis"] = directionTuple(face.axis);
  out["radius"] = roundTo15Digits(face.radius / u);
  if (face.surface == Kind::torus) out["minor_radius"] = roundTo15Digits(face.minorRadius / u);
  if (face.surface == Kind::cone) out["half_angle"] = angleInDesignUnit(design, face.halfAngle);
  out["inward"] = face.inward;
}

void describeEdge(const model::Design& design, const geom::Body& body, std::int32_t index, py::dict& out) {
  using Kind = geom::CurveKind;
  const auto edge = script::valueOf(geom::edgeGeometry(body, index));
  const double u = lengthFactor(design);
  out["curve"] = tableName(static_cast<std::int32_t>(edge.curve), curveKinds, "other");
  out["length"] = roundTo15Digits(edge.length / u);
  out["closed"] = edge.closed;
  out["start"] = pointTuple(design, edge.start);
  out["end"] = pointTuple(design, edge.end);
  out["middle"] = snappedTuple(edge.middle, u);
  // Only lines get "direction"; circles and ellipses get axis, center and radius instead.
  if (edge.curve == Kind::line) out["direction"] = directionTuple(edge.axis);
  if (edge.curve == Kind::circle || edge.curve == Kind::ellipse) {
    out["axis"] = directionTuple(edge.axis);
    out["center"] = pointTuple(design, edge.center);
    out["radius"] = roundTo15Digits(edge.radius / u);
    if (edge.curve == Kind::ellipse) out["minor_radius"] = roundTo15Digits(edge.minorRadius / u);
  }
  // Convexity is reported for every edge kind, falling back to "unknown".
  const auto convexity = static_cast<std::int32_t>(model::edgeConvexity(body, index));
  out["convexity"] = tableName(convexity, convexities, "unknown");
}

}  // namespace

py::dict PyName::geometry() const {
  const auto& design = designOf(ref);
  const auto found = design.findSubshapes(name);
  // No current place for the name raises, naming the subshape as the design describes it.
  if (found.empty()) raiseScriptError(design.describeSubshape(name) + " is not on any body now.");
  // A name whose face was split stands for several; the first speaks for it.
  const auto [bodyId, index] = found.front();
  const auto* body = design.findBody(bodyId);
  // The body the name was found on may no longer resolve; this raises the same message.
  if (!body) raiseScriptError(design.describeSubshape(name) + " is not on any body now.");
  py::dict out;
  switch (name.kind) {
    case geom::SubshapeRef::face: describeFace(design, body->shape, index, out); break;
    case geom::SubshapeRef::edge: describeEdge(design, body->shape, index, out); break;
    // Any kind other than face or edge is treated as a vertex and gives only "point".
    default: out["point"] = pointTuple(design, script::valueOf(geom::vertexPoint(body->shape, index))); break;
  }
  return out;
}

}  // namespace torv::kest::script
