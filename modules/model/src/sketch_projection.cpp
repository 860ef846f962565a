/*
 * Maps 3D model geometry and other sketches' entities into a sketch's 2D frame. Points go through
 * intoSketch, which keeps their coordinates along the frame's x and y axes and drops the rest.
 * Lines map end to end, circles become circles, arcs or ellipses depending on their tilt, and
 * other edges are sampled into fitted splines. Section curves come from cutting a body with the
 * sketch's plane. Entities of another sketch move between frames through SketchMap, and curves may
 * only move between parallel planes. addReferenceEntities puts results into a sketch, while
 * facePlaneOf and planeThrough build the plane a sketch lies on.
 */
#include "torv/model/sketch_projection.hpp"

#include <cmath>
#include <variant>

#include "torv/geom/section.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/sketch/geometry_check.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// Below this length two mapped points are one: a line seen end-on.
constexpr double kSamePoint = 1e-9;
// |cos| above this: the circle's plane is parallel to the sketch.
constexpr double kParallelCircle = 0.999999999999;
// |cos| below this: the circle stands edge-on and is seen as a segment.
constexpr double kEdgeOnCircle = 1e-6;
// Twelve intervals, so a sampled edge gives 13 points, at parameters 0, 1/12, …, 1.
constexpr int kEdgeSamples = 12;

// The offset from the frame origin is dotted with each frame axis; whatever lies along the normal
// is dropped.
math::Vector2 intoSketch(const math::Vector3& p, const SketchFrame& frame) {
  const math::Vector3 d = p - frame.origin;
  return {math::dot(d, frame.x), math::dot(d, frame.y)};
}

// Paired with intoSketch, it lets SketchMap carry a point from one sketch frame into another.
math::Vector3 outOfSketch(const math::Vector2& p, const SketchFrame& frame) {
  return frame.pointAt(p);
}

// The result lies in (-π, π], as atan2 gives.
double angleAbout(const math::Vector2& p, const math::Vector2& center) { return std::atan2(p.y - center.y, p.x - center.x); }

// The line between two mapped points, or a point where they meet.
sketch::Entity lineOrPoint(const math::Vector2& start, const math::Vector2& end) {
  if (math::distance(start, end) < kSamePoint) return sketch::Point{start};
  return sketch::Line{start, end};
}

// Each sample point is mapped into the sketch and passed to splineThrough, so an edge that
// collapses to one spot yields a Point. Any failed sample aborts the call.
core::Result<sketch::Entity> sampledEdge(const geom::Body& body, int edge, const SketchFrame& frame) {
  std::vector<math::Vector2> points;
  for (int i = 0; i <= kEdgeSamples; ++i) {
    auto at = geom::pointOnEdge(body, edge, static_cast<double>(i) / kEdgeSamples);
    if (core::isError(at)) return core::errorOf(at);
    points.push_back(intoSketch(core::valueOf(at).point, frame));
  }
  return splineThrough(points);
}

sketch::Entity ellipseSeen(const math::Vector2& center, const math::Vector3& axis, double radius, double cosine,
                           bool whole, const math::Vector2& start, const math::Vector2& end, const SketchFrame& frame) {
  // The major axis keeps the radius: it lies in the sketch's plane and the
  // circle's both.
  const math::Vector3 major = math::cross(axis, frame.normal).normalized();
  const double rotation = std::atan2(math::dot(major, frame.y), math::dot(major, frame.x));
  const double rx = radius;
  // Example: a circle of radius 10 tilted so that cosine is 0.5 is seen as an ellipse with
  // semi-axes 10 and 5.
  const double ry = std::abs(cosine) * radius;
  if (whole) return sketch::Ellipse{center, rx, ry, rotation};
  const math::Vector2 u{std::cos(rotation), std::sin(rotation)};
  const math::Vector2 v{-u.y, u.x};
  // Inverts center + rx·cos t·u + ry·sin t·v, giving the ellipse parameter t whose point is p.
  auto parameter = [&](const math::Vector2& p) {
    const math::Vector2 d = p - center;
    return std::atan2(math::dot(d, v) / ry, math::dot(d, u) / rx);
  };
  double from = parameter(start), to = parameter(end);
  // A negative cosine means the circle faces away from the sketch, so its direction reverses
  // there. Swapping the ends keeps the arc counter-clockwise, as projectCircle does for flat arcs.
  if (cosine < 0) std::swap(from, to);
  return sketch::EllipticalArc{center, rx, ry, rotation, from, to};
}

// Holds references to both frames, so it must not outlive them. It maps a point in from's sketch
// coordinates to to's.
struct SketchMap {
  const SketchFrame& from;
  const SketchFrame& to;
  math::Vector2 operator()(const math::Vector2& p) const { return intoSketch(outOfSketch(p, from), to); }
};

core::Result<sketch::Entity> curveBetweenParallels(const sketch::Entity& geometry, const SketchMap& map,
                                                   bool mirrored) {
  // The angle at which from's x axis appears in to's frame. It is added to ellipse rotations, and
  // rotations are subtracted from it when the curve is mirrored.
  const math::Vector2 turned = map({1, 0}) - map({0, 0});
  const double turn = std::atan2(turned.y, turned.x);
  // Parallel planes keep distances, so radii carry over unchanged.
  if (auto* c = std::get_if<sketch::Circle>(&geometry)) return sketch::Circle{map(c->center), c->radius};
  if (auto* a = std::get_if<sketch::Arc>(&geometry)) {
    const sketch::Circle circle{a->center, a->radius};
    const math::Vector2 s = map(circle.pointAt(a->start)), e = map(circle.pointAt(a->end));
    // A mirror reverses the direction of travel, so the mapped ends swap to keep the arc
    // counter-clockwise. Only the rebuilt angles are kept; the radius stays the source's.
    auto rebuilt = mirrored ? sketch::arcFromPoints(map(a->center), e, s) : sketch::arcFromPoints(map(a->center), s, e);
    if (core::isError(rebuilt)) return core::errorOf(rebuilt);
    const sketch::Arc& r = core::valueOf(rebuilt);
    return sketch::Arc{r.center, a->radius, r.start, r.end};
  }
  if (auto* e = std::get_if<sketch::Ellipse>(&geometry)) {
    return sketch::Ellipse{map(e->center), e->radius_x, e->radius_y, mirrored ? turn - e->rotation : turn + e->rotation};
  }
  if (auto* e = std::get_if<sketch::EllipticalArc>(&geometry)) {
    sketch::EllipticalArc seen{map(e->center), e->radius_x, e->radius_y, turn + e->rotation, e->start, e->end};
    if (mirrored) {
      seen.rotation = turn - e->rotation;
      // Mirroring negates the parameter, and negating both ends reverses the arc, hence the swap.
      seen.start = -e->end;
      seen.end = -e->start;
    }
    return seen;
  }
  if (auto* s = std::get_if<sketch::Spline>(&geometry)) {
    sketch::Spline seen = *s;
    for (math::Vector2& p : seen.points) p = map(p);
    return seen;
  }
  // Points and lines never reach this line: projectedEntity handles them first.
  return refused("that cannot be projected");
}

// Lines map end to end. Circles and arcs go through projectCircle and are dropped when it returns
// nothing. Any other kind becomes a spline through its points, and is skipped when it has fewer
// than two.
void appendSectionCurve(const geom::EdgeCurve& curve, const SketchFrame& frame, std::vector<sketch::Entity>& out) {
  switch (curve.kind) {
    case geom::EdgeCurve::Line:
      out.push_back(sketch::Line{intoSketch(curve.start, frame), intoSketch(curve.end, frame)});
      return;
    case geom::EdgeCurve::Circle:
    case geom::EdgeCurve::Arc: {
      const bool whole = curve.kind == geom::EdgeCurve::Circle;
      if (auto seen = projectCircle(curve.center, curve.normal, curve.radius, whole, curve.arcStart, curve.arcEnd, frame))
        out.push_back(std::move(*seen));
      return;
    }
    default: break;
  }
  std::vector<math::Vector2> points;
  for (const math::Vector3& p : curve.points) points.push_back(intoSketch(p, frame));
  if (points.size() >= 2) out.push_back(splineThrough(points));
}

}  // namespace

core::Result<sketch::Entity> projectVertex(const geom::Body& body, int vertex, const SketchFrame& frame) {
  auto at = geom::vertexPoint(body, vertex);
  if (core::isError(at)) return core::errorOf(at);
  return sketch::Point{intoSketch(core::valueOf(at), frame)};
}

// A circle seen edge-on, for which projectCircle returns nothing, falls through to sampling like
// every other curve kind.
core::Result<sketch::Entity> projectEdge(const geom::Body& body, int edge, const SketchFrame& frame) {
  auto found = geom::edgeGeometry(body, edge);
  if (core::isError(found)) return core::errorOf(found);
  const geom::EdgeGeometry& g = core::valueOf(found);
  if (g.curve == geom::CurveKind::line) return lineOrPoint(intoSketch(g.start, frame), intoSketch(g.end, frame));
  if (g.curve == geom::CurveKind::circle)
    if (auto seen = projectCircle(g.center, g.axis, g.radius, g.closed, g.start, g.end, frame)) return std::move(*seen);
  return sampledEdge(body, edge, frame);
}

std::optional<sketch::Entity> projectCircle(const math::Vector3& center, const math::Vector3& axis, double radius,
                                            bool whole, const math::Vector3& start, const math::Vector3& end,
                                            const SketchFrame& frame) {
  // c measures tilt: near ±1 the circle lies parallel to the sketch, and near 0 it stands edge-on.
  const double c = math::dot(axis, frame.normal);
  const math::Vector2 mc = intoSketch(center, frame);
  const math::Vector2 ms = intoSketch(start, frame);
  const math::Vector2 me = intoSketch(end, frame);
  if (std::abs(c) > kParallelCircle) {
    if (whole) return sketch::Circle{mc, radius};
    // A circle facing away from the sketch runs clockwise there: its ends
    // change places so that the arc stays counter-clockwise.
    const double a = angleAbout(ms, mc), b = angleAbout(me, mc);
    return c > 0 ? sketch::Arc{mc, radius, a, b} : sketch::Arc{mc, radius, b, a};
  }
  // Returns nothing and leaves the choice to the caller: projectEdge samples the edge and
  // appendSectionCurve drops it.
  if (std::abs(c) < kEdgeOnCircle) return std::nullopt;
  return ellipseSeen(mc, axis, radius, c, whole, ms, me, frame);
}

// Consecutive points within kSamePoint collapse into one. If fewer than two remain, the result is
// a Point at the first input, or at the origin for an empty list.
sketch::Entity splineThrough(const std::vector<math::Vector2>& points) {
  std::vector<math::Vector2> kept;
  for (const math::Vector2& p : points)
    if (kept.empty() || math::distance(p, kept.back()) > kSamePoint) kept.push_back(p);
  if (kept.size() < 2) return sketch::Point{points.empty() ? math::Vector2{0, 0} : points.front()};
  sketch::Spline spline;
  spline.points = std::move(kept);
  spline.fit = true;
  return spline;
}

// Edges of the section's faces come first, then its loose curves. Any failing edge projection
// aborts the whole call.
core::Result<std::vector<sketch::Entity>> sectionCurves(const geom::Body& body, const SketchFrame& frame) {
  auto cut = geom::sectionByPlane(body, frame.origin, frame.normal);
  if (core::isError(cut)) return core::errorOf(cut);
  const geom::PlaneSection& section = core::valueOf(cut);
  std::vector<sketch::Entity> curves;
  if (section.faces) {
    for (int edge = 0; edge < section.faces->edgeCount(); ++edge) {
      auto seen = projectEdge(*section.faces, edge, frame);
      if (core::isError(seen)) return core::errorOf(seen);
      curves.push_back(std::move(core::valueOf(seen)));
    }
  }
  for (const geom::EdgeCurve& curve : section.curves) appendSectionCurve(curve, frame, curves);
  return curves;
}

core::Result<sketch::Entity> projectedEntity(const sketch::Entity& geometry, const SketchFrame& from,
                                             const SketchFrame& to) {
  // A variant left valueless by a failed assignment holds no geometry to map.
  if (geometry.valueless_by_exception()) return refused("that cannot be projected");
  const SketchMap map{from, to};
  if (auto* p = std::get_if<sketch::Point>(&geometry)) return sketch::Point{map(p->at)};
  if (auto* l = std::get_if<sketch::Line>(&geometry)) return lineOrPoint(map(l->start), map(l->end));
  // Points and lines map between any two frames; curves need parallel planes. Opposite normals,
  // with c near -1, mean the curve is seen mirrored.
  const double c = math::dot(from.normal, to.normal);
  if (std::abs(std::abs(c) - 1) > 1e-9)
    return refused("a curve of another sketch can be projected only onto a plane parallel to its own");
  return curveBetweenParallels(geometry, map, c < 0);
}

// Each geometry is added, marked as a reference and its id appended to made. The result of
// setReference is ignored. On a failed add, entities added earlier stay in both the sketch and
// made.
core::Result<bool> addReferenceEntities(sketch::Sketch& sketch, const std::vector<sketch::Entity>& geometries,
                                        std::vector<std::uint64_t>& made) {
  for (const sketch::Entity& geometry : geometries) {
    auto added = sketch.addEntity(geometry, false);
    if (core::isError(added)) return core::errorOf(added);
    (void)sketch.setReference(core::valueOf(added), true);
    made.push_back(core::valueOf(added));
  }
  return true;
}

core::Result<FacePlane> facePlaneOf(const geom::Body& body, int face) {
  auto found = geom::faceGeometry(body, face);
  if (core::isError(found)) return core::errorOf(found);
  const geom::FaceGeometry& g = core::valueOf(found);
  if (g.surface != geom::SurfaceKind::plane) return refused("the face is not flat: a sketch lies on a plane");
  // Without keepPoint, the plane's origin becomes the plane point nearest the world origin rather
  // than the face's own origin.
  return planeThrough(g.origin, g.axis, false);
}

FacePlane planeThrough(const math::Vector3& point, const math::Vector3& normal, bool keepPoint) {
  FacePlane plane;
  plane.normal = normal.normalized();
  // Example: normal (0,0,2) and point (5,5,3) give normal (0,0,1) and, without keepPoint, origin
  // (0,0,3).
  plane.origin = keepPoint ? point : plane.normal * math::dot(plane.normal, point);
  auto flattened = [&](const math::Vector3& axis) { return axis - plane.normal * math::dot(axis, plane.normal); };
  math::Vector3 x = flattened({1, 0, 0});
  // World X is flattened onto the plane. When the normal is near ±X, for instance (1,0,0), that
  // projection vanishes and world Y is used instead, giving x = (0,1,0).
  if (x.length() < 1e-6) x = flattened({0, 1, 0});
  plane.x = x.normalized();
  return plane;
}

}  // namespace torv::kest::model
