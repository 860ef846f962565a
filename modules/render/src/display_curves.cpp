/*
 * Samples curve entities into point lists, using more points for larger on-screen sizes; 2D
 * results go to DisplayList.polylines and 3D ones to wires. circleSegments sorts radius times
 * scale into bands of 4 to 128 points, arcSegments takes the sweep's share of that count, and
 * splineSegments sorts a screen extent into bands. The detail producers, one per entity kind,
 * append to the list, and addThicknessEdges extrudes the polylines already in it into wires.
 * Counts read from data are held below kMostCurveSegments, and infinite lines are cut at
 * kInfiniteReach.
 */
#include "torv/render/display_curves.hpp"

#include <algorithm>
#include <cmath>

#include "display_producers.hpp"
#include "torv/engine/arc_points.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/spline.hpp"

namespace torv::render {
namespace {

using math::Vector2;
using math::Vector3;

using detail::kFullTurn;
// An arc of many turns, or a helix of many turns, is not drawn finer than this.
constexpr double kMostCurveSegments = 65'536;
// How far construction lines and rays reach either way.
constexpr double kInfiniteReach = 1e6;

// An arc's sweep from one end angle to the other in its own direction, in (0, 2 pi].
double bulgeSweep(const engine::BulgeArc& arc) noexcept {
  const double turn = arc.counterClockwise ? arc.endAngle - arc.startAngle : arc.startAngle - arc.endAngle;
  // A counter-clockwise arc from 350 to 10 degrees has a turn of -340 degrees, and the steps below
  // make it 20; equal angles give a full turn.
  if (turn > 0) return turn;
  const double r = std::fmod(turn, kFullTurn);
  return r <= 0 ? r + kFullTurn : r;
}

// A double count held to [lo, most] before it becomes an integer; NaN gives lo.
int countFrom(double value, int lo) noexcept {
  // A NaN fails every comparison, so this test sends it to lo.
  if (!(value >= lo)) return lo;
  return value >= kMostCurveSegments ? static_cast<int>(kMostCurveSegments) : static_cast<int>(value);
}

std::vector<Vector3> lifted(const std::vector<Vector2>& points, double z) {
  std::vector<Vector3> wire;
  wire.reserve(points.size());
  for (const Vector2 p : points) wire.push_back({p.x, p.y, z});
  return wire;
}

}  // namespace

int circleSegments(double radius, double scale) noexcept {
  // For example, radius 3 at scale 4 gives p = 12, which is 16 segments.
  const double p = radius * scale;
  if (p < 2) return 4;
  if (p < 10) return 8;
  if (p < 50) return 16;
  if (p < 150) return 32;
  if (p < 500) return 64;
  return 128;
}

int arcSegments(double radius, double sweep, double scale) noexcept {
  // Adding 0.5 before truncating rounds to nearest: p = 100 gives 32 for the full circle, and a
  // sweep of pi gives 16.5, so 16; tiny arcs still get 4.
  return countFrom(circleSegments(radius, scale) * std::fabs(sweep) / kFullTurn + 0.5, 4);
}

int splineSegments(double p) noexcept {
  if (p < 10) return 8;
  if (p < 50) return 16;
  if (p < 200) return 32;
  if (p < 800) return 64;
  return 128;
}

std::vector<Vector2> circlePoints(Vector2 c, double r, int count) {
  // The result has n + 1 points, with the last one closing the loop.
  const int n = std::max(count, 4);
  std::vector<Vector2> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    const double a = kFullTurn * i / n;
    points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  // The closing point is the first one exactly, not its rounded image at 2 pi.
  points.push_back(points.front());
  return points;
}

std::vector<Vector2> arcPoints(Vector2 c, double r, double start, double sweep, int count) {
  // The result has n + 1 points including both ends; a negative sweep walks clockwise.
  const int n = std::max(count, 4);
  std::vector<Vector2> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = start + i * sweep / n;
    points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return points;
}

std::vector<Vector2> segmentPoints(const engine::PolylineEntity& polyline, std::size_t index, std::size_t count) {
  const auto& v = polyline.vertices;
  if (v.empty()) return {};
  // The index wraps, so index size - 1 gives the closing segment of a closed polyline.
  const Vector2 a = v[index % v.size()], b = v[(index + 1) % v.size()];
  const double bulge = polyline.bulgeAt(index);
  if (std::fabs(bulge) < 1e-10) {
    std::vector<Vector2> points;
    points.reserve(count + 1);
    for (std::size_t i = 0; i <= count; ++i)
      points.push_back(count == 0 ? a : math::lerp(a, b, static_cast<double>(i) / static_cast<double>(count)));
    return points;
  }
  if (const auto arc = engine::bulgeArc(a, b, bulge)) return engine::bulgeArcPoints(*arc, count);
  // When no arc can be built from the bulge, the chord is used.
  return {a, b};
}

void joinPolylines(std::vector<std::vector<Vector2>>& polylines, std::size_t first) {
  // Fewer than two pieces from first means there is nothing to join.
  if (first >= polylines.size() || polylines.size() - first < 2) return;
  std::vector<Vector2> joined = polylines[first];
  for (std::size_t i = first + 1; i < polylines.size(); ++i) {
    const auto& next = polylines[i];
    if (next.empty()) continue;
    // A shared end point within 1e-9 is kept once; empty pieces are skipped.
    const bool repeats = !joined.empty() && math::distance(joined.back(), next.front()) <= 1e-9;
    joined.insert(joined.end(), next.begin() + (repeats ? 1 : 0), next.end());
  }
  // All the pieces from first onwards are replaced by the one joined polyline.
  polylines.resize(first);
  polylines.push_back(std::move(joined));
}

void addThicknessEdges(const engine::Entity& e, DisplayList& list) {
  const double h = e.thickness;
  // A NaN thickness fails this test as well and is not drawn.
  if (!(std::fabs(h) >= 1e-12)) return;
  using engine::EntityType;
  const EntityType kind = e.type();
  if (kind == EntityType::Line) {
    const auto& line = static_cast<const engine::LineEntity&>(e);
    // A zero normal falls back to +z; only lines are extruded along the normal.
    const Vector3 n = e.normal.length() > 1e-12 ? e.normal.normalized() : Vector3{0, 0, 1};
    const Vector3 offset = n * h;
    const double z0 = line.heights ? line.heights->first : e.elevation;
    const double z1 = line.heights ? line.heights->second : e.elevation;
    const Vector3 s{line.start.x, line.start.y, z0}, t{line.end.x, line.end.y, z1};
    // This adds the raised copy and the two uprights; the base edge is not added here.
    list.wires.push_back({s + offset, t + offset});
    list.wires.push_back({s, s + offset});
    list.wires.push_back({t, t + offset});
    return;
  }
  std::vector<Vector2> uprights;
  switch (kind) {
    case EntityType::Circle: break;
    case EntityType::Arc: {
      const auto& arc = static_cast<const engine::ArcEntity&>(e);
      uprights = {arc.startPoint(), arc.endPoint()};
      break;
    }
    case EntityType::Polyline: uprights = static_cast<const engine::PolylineEntity&>(e).vertices; break;
    case EntityType::Point: uprights = {static_cast<const engine::PointEntity&>(e).position}; break;
    case EntityType::Solid2D: uprights = static_cast<const engine::Solid2DEntity&>(e).outline(); break;
    default: return;
  }
  // The other kinds rise straight up in z, from the elevation to elevation + h.
  const double z0 = e.elevation, z1 = z0 + h;
  const std::size_t flat = list.polylines.size();
  // Every polyline already in the list is lifted, not only this entity's.
  for (std::size_t i = 0; i < flat; ++i) list.wires.push_back(lifted(list.polylines[i], z1));
  for (const Vector2 p : uprights) list.wires.push_back({{p.x, p.y, z0}, {p.x, p.y, z1}});
}

namespace detail {

void appendLine(const engine::LineEntity& line, DisplayList& list) {
  if (line.heights) {
    list.wires.push_back(
        {{line.start.x, line.start.y, line.heights->first}, {line.end.x, line.end.y, line.heights->second}});
    return;
  }
  list.polylines.push_back({line.start, line.end});
}

void appendCircle(const engine::CircleEntity& circle, DisplayList& list, const BuildContext& context) {
  list.polylines.push_back(circlePoints(circle.center, circle.radius, circleSegments(circle.radius, context.scale)));
}

void appendArc(const engine::ArcEntity& arc, DisplayList& list, const BuildContext& context) {
  const double sweep = arc.sweep();
  list.polylines.push_back(
      arcPoints(arc.center, arc.radius, arc.startAngle, sweep, arcSegments(arc.radius, sweep, context.scale)));
}

void appendEllipse(const engine::EllipseEntity& ellipse, DisplayList& list, const BuildContext& context) {
  const Vector2 axis = ellipse.majorAxis;
  const double a = axis.length(), phi = std::atan2(axis.y, axis.x), ratio = ellipse.minorRatio;
  const double t0 = ellipse.startParam;
  double sweep = ellipse.endParam - t0;
  // For example, start 1 and end 1 give a sweep of 2 pi.
  if (sweep <= 0) sweep += kFullTurn;  // equal ends draw the whole ellipse
  // The count comes from the major radius.
  const int n = std::max(circleSegments(a, context.scale), 4);
  const double cp = std::cos(phi), sp = std::sin(phi);
  std::vector<Vector2> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = t0 + i * sweep / n, ct = std::cos(t), st = std::sin(t);
    // The point (a cos t, a ratio sin t) is rotated by phi and then moved to the centre.
    points.push_back({ellipse.center.x + a * ct * cp - a * ratio * st * sp,
                      ellipse.center.y + a * ct * sp + a * ratio * st * cp});
  }
  list.polylines.push_back(std::move(points));
}

void appendPolyline(const engine::PolylineEntity& polyline, DisplayList& list, const BuildContext& context) {
  const auto& v = polyline.vertices;
  if (v.size() < 2) return;
  const auto wide = [](double w) { return std::fabs(w) > 1e-10; };
  // Any non-zero width hands the whole polyline to the entity painter, and no segments are added.
  if (std::any_of(polyline.startWidths.begin(), polyline.startWidths.end(), wide) ||
      std::any_of(polyline.endWidths.begin(), polyline.endWidths.end(), wide)) {
    list.hasWidths = true;
    list.needsEntityPaint = true;
    return;
  }
  const std::size_t first = list.polylines.size();
  const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Vector2 a = v[i], b = v[(i + 1) % v.size()];
    const double bulge = polyline.bulgeAt(i);
    const auto arc = std::fabs(bulge) < 1e-10 ? std::nullopt : engine::bulgeArc(a, b, bulge);
    if (!arc) {
      list.polylines.push_back({a, b});
      continue;
    }
    // Each arc segment gets its own count from its radius and sweep.
    const int n = arcSegments(arc->radius, bulgeSweep(*arc), context.scale);
    list.polylines.push_back(engine::bulgeArcPoints(*arc, static_cast<std::size_t>(n)));
  }
  if (polyline.ltgen) joinPolylines(list.polylines, first);
}

void appendSpline(const engine::SplineEntity& spline, DisplayList& list, const BuildContext& context) {
  // list.diagonal has to be set before this call.
  int n = splineSegments(list.diagonal * context.scale);
  if (spline.controlZ.empty()) {
    list.polylines.push_back(spline.samplePoints(static_cast<std::size_t>(n)));
  } else {
    // A helix gets at least 48 points per turn, so 10 turns give at least 480.
    if (spline.helix) n = std::max(n, countFrom(std::ceil(spline.helix->turns * 48), 0));
    list.wires.push_back(spline.points3D(static_cast<std::size_t>(n)));
  }
  // With SPLFRAME set to 1 the control polygon is drawn too, closed when the spline is closed.
  if (context.drawing && spline.controlPoints.size() >= 2 && context.drawing->intVariable("SPLFRAME") == 1) {
    std::vector<Vector2> frame = spline.controlPoints;
    if (spline.closed) frame.push_back(frame.front());
    list.polylines.push_back(std::move(frame));
  }
}

void appendXline(const engine::XlineEntity& xline, DisplayList& list) {
  // The reach is kInfiniteReach times the direction's length.
  const Vector2 reach = xline.direction * kInfiniteReach;
  list.polylines.push_back({xline.base - reach, xline.base + reach});
}

void appendRay(const engine::RayEntity& ray, DisplayList& list) {
  list.polylines.push_back({ray.origin, ray.origin + ray.direction * kInfiniteReach});
}

}  // namespace detail
}  // namespace torv::render
