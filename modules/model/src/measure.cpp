/*
 * Measures one thing in a design, or the least distance and the angle between two things. Each
 * target is resolved first. A named face, edge or corner is looked up, the candidate nearest the
 * picked point is chosen, its body is moved by the target's placement and its geometry is read; a
 * plane, axis or point object is placed directly. Between two analytic things (point, axis, plane)
 * the distance comes from closed formulas, and any pair with a sub-shape goes to the geometry
 * kernel. The resulting Span always runs from the first target to the second, and the angle comes
 * from the two directions when both exist.
 */
#include "torv/model/measure.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "torv/geom/distance.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"

// Notation of the distances: P a thing's point, d an axis direction, n a
// plane normal, all directions of unit length; F the foot of a point on an
// axis or a plane.
namespace torv::kest::model {
namespace {

using core::refused;
using math::Vector3;

// A thing ready to be measured against another: for a face, edge or corner
// also its body, already placed, and the sub-shape in it.
struct ResolvedTarget {
  Measured measured;
  // Set only for sub-shapes, and then already moved by the placement; plane, axis and point
  // targets leave it at its default.
  geom::Body body;
  geom::SubshapeId subshape;
  bool directionIsNormal = false;  // the normal of a plane or a flat face
};

// The least distance with where it runs from (on a) and to (on b).
struct Span {
  // Zero when the two things meet, and then the analytic cases give pointA equal to pointB.
  double distance = 0;
  Vector3 pointA;
  Vector3 pointB;
};

bool isSubshape(const ResolvedTarget& t) {
  const MeasuredKind k = t.measured.kind;
  return k == MeasuredKind::face || k == MeasuredKind::edge || k == MeasuredKind::vertex;
}

// isNormal is set only for a flat face and is otherwise left as the caller had it, so the caller
// must start it false.
Measured measuredFace(const geom::FaceGeometry& g, bool& isNormal) {
  Measured m;
  m.kind = MeasuredKind::face;
  m.area = g.area;
  m.point = g.centroid;
  switch (g.surface) {
    case geom::SurfaceKind::plane:
      m.what = "a flat face";
      m.direction = g.axis;
      isNormal = true;
      break;
    case geom::SurfaceKind::cylinder:
      m.what = "a cylindrical face";
      m.radius = g.radius;
      m.direction = g.axis;
      break;
    case geom::SurfaceKind::cone:
      m.what = "a conical face";
      m.direction = g.axis;
      break;
    case geom::SurfaceKind::sphere:
      m.what = "a spherical face";
      m.radius = g.radius;
      break;
    case geom::SurfaceKind::torus:
      m.what = "a toroidal face";
      m.radius = g.radius;
      m.direction = g.axis;
      break;
    // Other surfaces get neither a direction nor a radius, so no angle can be measured against
    // them.
    default: m.what = "a curved face";
  }
  return m;
}

Measured measuredEdge(const geom::EdgeGeometry& g) {
  Measured m;
  m.kind = MeasuredKind::edge;
  m.length = g.length;
  m.point = g.middle;
  switch (g.curve) {
    case geom::CurveKind::line:
      m.what = "a straight edge";
      m.direction = g.axis;
      break;
    case geom::CurveKind::circle:
      m.what = "a circular edge";
      m.radius = g.radius;
      m.direction = g.axis;
      break;
    case geom::CurveKind::ellipse:
      m.what = "an elliptical edge";
      m.direction = g.axis;
      break;
    default: m.what = "a curved edge";
  }
  return m;
}

// An origin element or a work feature, placed.
core::Result<ResolvedTarget> resolveObject(const Design& design, const MeasureTarget& target) {
  ResolvedTarget r;
  // The placement moves origins and directions to where the target is placed. Directions are
  // normalised again after the transform, so they stay unit length even if the placement scales.
  const math::Matrix4& at = target.placement;
  switch (design.kindOf(target.object)) {
    case ObjectKind::originPlane:
    case ObjectKind::planeFeature: {
      auto plane = design.planeOf(target.object);
      if (core::isError(plane)) return core::errorOf(plane);
      r.measured = Measured{MeasuredKind::plane, "a plane", {}, {}, {}, at.transformPoint(core::valueOf(plane).origin),
                            at.transformDirection(core::valueOf(plane).normal).normalized()};
      r.directionIsNormal = true;
      return r;
    }
    case ObjectKind::originAxis:
    case ObjectKind::axisFeature: {
      auto axis = design.axisOf(target.object);
      if (core::isError(axis)) return core::errorOf(axis);
      r.measured = Measured{MeasuredKind::axis, "an axis", {}, {}, {}, at.transformPoint(core::valueOf(axis).origin),
                            at.transformDirection(core::valueOf(axis).direction).normalized()};
      return r;
    }
    case ObjectKind::originPoint:
    case ObjectKind::pointFeature: {
      auto point = design.pointOf(target.object);
      if (core::isError(point)) return core::errorOf(point);
      r.measured = Measured{MeasuredKind::point, "a point", {}, {}, {}, at.transformPoint(core::valueOf(point)), {}};
      return r;
    }
    // Any other kind of object is refused; a body can be measured only through a named face, edge
    // or corner of it.
    default: return refused("Only faces, edges, corners, planes, axes and points can be measured");
  }
}

// Of several sub-shapes that answer a name, the one nearest to where it was
// picked, on the bodies' own shapes; the earlier one on a tie.
std::pair<BodyId, std::int32_t> nearestAnswer(const Design& design, const SubshapeName& name,
                                              const std::vector<std::pair<BodyId, std::int32_t>>& found) {
  // found must not be empty; resolveName checks this before calling.
  std::pair<BodyId, std::int32_t> chosen = found.front();
  // With a single candidate or no picked point there is nothing to compare, so the first answer is
  // used.
  if (found.size() < 2 || !name.near) return chosen;
  double best = std::numeric_limits<double>::infinity();
  const auto kind = static_cast<geom::SubshapeRef::Kind>(name.kind);
  for (const auto& candidate : found) {
    const DesignBody* body = design.findBody(candidate.first);
    auto nearest = geom::closestPoint(body->shape, geom::SubshapeId{kind, candidate.second}, *name.near);
    // A failed query, or a distance not strictly below the best so far, is skipped. The strict
    // comparison keeps the earlier candidate on a tie and also skips a NaN distance.
    if (core::isError(nearest) || !(core::valueOf(nearest).distance < best)) continue;
    best = core::valueOf(nearest).distance;
    chosen = candidate;
  }
  return chosen;
}

core::Result<ResolvedTarget> measureSubshape(const geom::Body& body, std::int32_t kind, std::int32_t index) {
  ResolvedTarget r;
  r.body = body;
  r.subshape = geom::SubshapeId{static_cast<geom::SubshapeRef::Kind>(kind), index};
  // Any kind other than face or edge is treated as a corner.
  if (kind == geom::SubshapeRef::face) {
    auto face = geom::faceGeometry(body, index);
    if (core::isError(face)) return refused("that face cannot be measured: " + core::errorOf(face).message);
    r.measured = measuredFace(core::valueOf(face), r.directionIsNormal);
  } else if (kind == geom::SubshapeRef::edge) {
    auto edge = geom::edgeGeometry(body, index);
    if (core::isError(edge)) return refused("that edge cannot be measured: " + core::errorOf(edge).message);
    r.measured = measuredEdge(core::valueOf(edge));
  } else {
    auto corner = geom::vertexPoint(body, index);
    if (core::isError(corner)) return refused("that corner cannot be measured: " + core::errorOf(corner).message);
    r.measured.kind = MeasuredKind::vertex;
    r.measured.what = "a corner";
    r.measured.point = core::valueOf(corner);
  }
  return r;
}

core::Result<ResolvedTarget> resolveName(const Design& design, const MeasureTarget& target) {
  const SubshapeName& name = *target.name;
  const auto found = design.findSubshapes(name);
  if (found.empty()) return refused(design.describeSubshape(name) + " is not in the design now");
  const auto [bodyId, index] = nearestAnswer(design, name, found);
  const DesignBody* body = design.findBody(bodyId);
  geom::Body shape = body->shape;
  // The body's shape is copied and transformed only when the placement moves it, so an identity
  // placement measures the shape as stored.
  if (!target.placement.isIdentity()) {
    auto placed = shape.transformed(target.placement);
    if (core::isError(placed))
      return refused(core::quoted(body->name) + " cannot be placed there: " + core::errorOf(placed).message);
    shape = std::move(core::valueOf(placed));
  }
  return measureSubshape(shape, name.kind, index);
}

core::Result<ResolvedTarget> resolveTarget(const Design& design, const MeasureTarget& target) {
  return target.name ? resolveName(design, target) : resolveObject(design, target);
}

Vector3 footOnPlane(const Vector3& p, const Vector3& planePoint, const Vector3& n) {
  // Subtracts the signed height of the point above the plane along n. For example, P=(1,2,5) and a
  // plane through the origin with n=(0,0,1) give (1,2,0).
  return p - n * math::dot(n, p - planePoint);
}

Span pointToFoot(const Vector3& p, const Vector3& foot) { return Span{math::distance(p, foot), p, foot}; }

Span closestOfLines(const Vector3& pa, const Vector3& da, const Vector3& pb, const Vector3& db) {
  const double c = math::dot(da, db);
  // across is the squared sine of the angle between the unit directions. Below 1e-14 the lines
  // count as parallel, and the distance is taken from Pa to its foot on line b.
  const double across = 1 - c * c;
  if (across < 1e-14) return pointToFoot(pa, pb + db * math::dot(db, pa - pb));  // parallel
  const Vector3 w = pa - pb;
  const double r = math::dot(db, w), o = math::dot(da, w);
  // u and s solve the two conditions that the joining segment be perpendicular to both lines. For
  // example, line a along x through the origin and line b along y through (0,0,1) give c=0,
  // w=(0,0,-1) and r=o=0, so u=s=0 and the distance is 1.
  const double u = (r * c - o) / across, s = (r - o * c) / across;
  const Vector3 onA = pa + da * u, onB = pb + db * s;
  return Span{math::distance(onA, onB), onA, onB};
}

// In the order point, axis, plane: a comes no later than b.
Span orderedAnalyticDistance(const Measured& a, const Measured& b) {
  const Vector3 pa = a.point, pb = b.point;
  // For a plane the direction is its normal and for an axis it is the axis direction. A point has
  // no direction and gets a zero vector, which the point-to-point case never reads.
  const Vector3 da = a.direction.value_or(Vector3{}), db = b.direction.value_or(Vector3{});
  if (a.kind == MeasuredKind::point) {
    if (b.kind == MeasuredKind::point) return pointToFoot(pa, pb);
    // The foot on the axis is Pb plus d times the projection of Pa−Pb on d.
    if (b.kind == MeasuredKind::axis) return pointToFoot(pa, pb + db * math::dot(db, pa - pb));
    return pointToFoot(pa, footOnPlane(pa, pb, db));
  }
  if (a.kind == MeasuredKind::axis) {
    if (b.kind == MeasuredKind::axis) return closestOfLines(pa, da, pb, db);
    const double e = math::dot(da, db);
    if (std::abs(e) < 1e-12) return pointToFoot(pa, footOnPlane(pa, pb, db));  // runs along the plane
    // An axis that is not parallel to the plane crosses it at Pa + d·t, with t = n·(Pb−Pa)/(d·n),
    // so the distance there is zero.
    const Vector3 meets = pa + da * (math::dot(db, pb - pa) / e);
    return Span{0, meets, meets};
  }
  const Vector3 c = math::cross(da, db);
  if (c.length() < 1e-12) return pointToFoot(pa, footOnPlane(pa, pb, db));  // parallel planes
  // Across the line where the planes meet, in plane a: its point nearest Pa.
  const Vector3 w = math::cross(c, da).normalized();
  const Vector3 meets = pa + w * (math::dot(db, pb - pa) / math::dot(w, db));
  return Span{0, meets, meets};
}

// Ranks a point 0, an axis 1 and anything else 2; it is only called with points, axes and planes.
int analyticRank(MeasuredKind k) { return k == MeasuredKind::point ? 0 : k == MeasuredKind::axis ? 1 : 2; }

Span analyticDistance(const Measured& a, const Measured& b) {
  if (analyticRank(a.kind) <= analyticRank(b.kind)) return orderedAnalyticDistance(a, b);
  // The formula runs with the lower-ranked thing first, and the end points are swapped back so
  // that pointA stays on a.
  Span swapped = orderedAnalyticDistance(b, a);
  std::swap(swapped.pointA, swapped.pointB);
  return swapped;
}

// a is any thing, b a face, edge or corner.
core::Result<Span> kernelDistance(const ResolvedTarget& a, const ResolvedTarget& b) {
  const Measured& m = a.measured;
  const Vector3 along = m.direction.value_or(Vector3{});
  // Starts as a success, so the cases below only have to assign a separation or a failure; the
  // point case returns on its own.
  core::Result<geom::Separation> found = geom::Separation{};
  switch (m.kind) {
    case MeasuredKind::point: {
      // For a point the kernel gives the nearest point on b, so pointA is the point itself.
      auto nearest = geom::closestPoint(b.body, b.subshape, m.point);
      if (core::isError(nearest)) return refused("the distance cannot be measured: " + core::errorOf(nearest).message);
      return Span{core::valueOf(nearest).distance, m.point, core::valueOf(nearest).point};
    }
    case MeasuredKind::axis: found = geom::distanceToLine(b.body, b.subshape, m.point, along); break;
    case MeasuredKind::plane: found = geom::distanceToPlane(b.body, b.subshape, m.point, along); break;
    default: {
      // A face, edge or corner against another one: a body-to-body query whose first point lies on
      // a. Its failure falls through to the refusal below.
      found = geom::distanceBetween(a.body, a.subshape, b.body, b.subshape);
      if (core::isError(found)) break;
      const geom::Separation& s = core::valueOf(found);
      return Span{s.distance, s.onFirst, s.onSecond};
    }
  }
  if (core::isError(found)) return refused("the distance cannot be measured: " + core::errorOf(found).message);
  const geom::Separation& s = core::valueOf(found);
  return Span{s.distance, s.onSecond, s.onFirst};  // on the line or plane first
}

core::Result<Span> distanceOf(const ResolvedTarget& a, const ResolvedTarget& b) {
  // When b is a sub-shape the kernel measures it directly, and when neither is, the closed
  // formulas do. When only a is a sub-shape, the pair is measured the other way round and the
  // points are swapped back so pointA stays on the first target.
  if (isSubshape(b)) return kernelDistance(a, b);
  if (!isSubshape(a)) return analyticDistance(a.measured, b.measured);
  auto swapped = kernelDistance(b, a);
  if (core::isError(swapped)) return swapped;
  Span& s = core::valueOf(swapped);
  std::swap(s.pointA, s.pointB);
  return swapped;
}

std::optional<double> angleBetween(const ResolvedTarget& a, const ResolvedTarget& b) {
  // Points, corners, spherical faces, and faces or edges of unrecognised kinds have no direction,
  // so they give no angle.
  if (!a.measured.direction || !b.measured.direction) return std::nullopt;
  // The value is clamped because rounding can push the dot product of unit vectors just past ±1,
  // where acos and asin return NaN.
  const double c =
      std::clamp(math::dot(a.measured.direction->normalized(), b.measured.direction->normalized()), -1.0, 1.0);
  // Two normals give the full angle in [0, π], so planes facing opposite ways report π.
  if (a.directionIsNormal && b.directionIsNormal) return std::acos(c);
  // Two lines give the acute angle in [0, π/2], whichever way each one points.
  if (!a.directionIsNormal && !b.directionIsNormal) return std::acos(std::abs(c));
  // Against a normal, asin|c| is the complement of the line-to-normal angle: a line along the
  // normal gives π/2, and a line lying in the plane gives 0.
  return std::asin(std::abs(c));  // a line against a plane
}

}  // namespace

core::Result<Measurement> measure(const Design& design, const MeasureTarget& target) {
  // Only one target is resolved, so the distance, points and angle stay unset.
  auto resolved = resolveTarget(design, target);
  if (core::isError(resolved)) return core::errorOf(resolved);
  Measurement out;
  out.a = std::move(core::valueOf(resolved).measured);
  return out;
}

core::Result<Measurement> measureBetween(const Design& design, const MeasureTarget& first, const MeasureTarget& second) {
  auto a = resolveTarget(design, first);
  if (core::isError(a)) return core::errorOf(a);
  auto b = resolveTarget(design, second);
  if (core::isError(b)) return core::errorOf(b);
  // Both targets are resolved before any distance is tried, so when both fail the error reported
  // is the first target's.
  auto span = distanceOf(core::valueOf(a), core::valueOf(b));
  if (core::isError(span)) return core::errorOf(span);
  const Span& s = core::valueOf(span);
  Measurement out;
  out.a = core::valueOf(a).measured;
  out.b = core::valueOf(b).measured;
  out.distance = s.distance;
  out.pointA = s.pointA;
  out.pointB = s.pointB;
  // delta runs from the point on the first target to the point on the second.
  out.delta = s.pointB - s.pointA;
  out.angle = angleBetween(core::valueOf(a), core::valueOf(b));
  return out;
}

}  // namespace torv::kest::model
