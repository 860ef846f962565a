/*
 * Turns anchors into points on a placed view's curves, and turns sheet picks into anchors.
 * viewCurves collects the view's tagged curves from its QV_VIEW_ block and keys them with
 * curveKey. resolve then picks, among the curves with the anchor's key, the role point nearest the
 * anchor's stored point. anchorNear works the other way: it maps a sheet point into view
 * coordinates, finds the nearest curve that serves the role within reach, and returns an anchor
 * with that curve's key and point. fits checks the anchor count and the single view before
 * shaping.
 */
#include "torv/drawing/view_anchors.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "torv/core/error.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"

namespace torv::kest::drawing {
namespace {

using engine::EntityType;
using math::Vector2;

constexpr double kAnchorTwoPi = 6.283185307179586;
constexpr const char* kAnchorViewBlockPrefix = "QV_VIEW_";

core::Error noViewForAnchor(const std::string& view) { return core::refused("the drawing has no view " + core::quoted(view)); }

// The inverse of the sheet mapping: position (100,50), scale 2 and sheet point (110,70) give the
// view point (5,10).
Vector2 viewPointOfAnchor(const PlacedView& view, Vector2 sheetPoint) {
  return (sheetPoint - view.position) * (1.0 / view.definition.scale);
}

Vector2 onSegmentAnchor(Vector2 a, Vector2 b, Vector2 p) {
  const Vector2 d = b - a;
  const double len2 = math::dot(d, d);
  // The parameter is clamped to [0,1] so the point stays on the segment; a zero-length segment
  // returns a.
  double t = len2 > 0 ? math::dot(p - a, d) / len2 : 0.0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + d * t;
}

// The earlier candidate stays on a tie.
std::optional<Vector2> nearestOfAnchor(const std::vector<Vector2>& points, Vector2 near) {
  // An empty list gives nullopt, which makes pointOf fail for a curve with no ends.
  std::optional<Vector2> best;
  double bestDistance = 0;
  for (const Vector2& p : points) {
    const double d = math::distance(p, near);
    if (!best || d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

Vector2 onCircleAnchor(Vector2 centre, double radius, Vector2 near) {
  Vector2 v = near - centre;
  const double length = v.length();
  // A point on the centre goes in the +x direction.
  v = length < 1e-12 ? Vector2{1, 0} : v / length;
  return centre + v * radius;
}

Vector2 onArcAnchor(const engine::ArcEntity& arc, Vector2 near) {
  const Vector2 candidate = onCircleAnchor(arc.center, arc.radius, near);
  // The sweep is forced into (0, 2π], so equal start and end angles count as a full turn.
  double sweep = std::fmod(arc.endAngle - arc.startAngle, kAnchorTwoPi);
  if (sweep <= 0) sweep += kAnchorTwoPi;
  const Vector2 v = candidate - arc.center;
  double a = std::fmod(std::atan2(v.y, v.x) - arc.startAngle, kAnchorTwoPi);
  if (a < 0) a += kAnchorTwoPi;
  // The angle from the start is compared with the sweep. For an arc from 0 to π/2 and a point at
  // angle π, π exceeds the sweep, so the nearer end is used.
  if (!(sweep < a)) return candidate;
  const auto ends = detail::endPoints(arc);
  // The start only when strictly nearer.
  return math::distance(ends[0], near) < math::distance(ends[1], near) ? ends[0] : ends[1];
}

// The axis-aligned point (m cos t, ratio·m sin t) is rotated by the major axis's angle and moved
// to the centre.
Vector2 ellipsePointAnchor(const engine::EllipseEntity& e, double t) {
  const double m = e.majorAxis.length();
  const Vector2 local{m * std::cos(t), e.minorRatio * m * std::sin(t)};
  const double angle = std::atan2(e.majorAxis.y, e.majorAxis.x);
  const double c = std::cos(angle), s = std::sin(angle);
  return e.center + Vector2{c * local.x - s * local.y, s * local.x + c * local.y};
}

// Sampled at 361 parameters, then refined by halving steps.
Vector2 onEllipseAnchor(const engine::EllipseEntity& e, Vector2 near) {
  double span = e.endParam - e.startParam;
  if (!(span > 0)) span += kAnchorTwoPi;
  double start = 0;
  // A full ellipse is searched from parameter 0; a partial one from startParam over its span
  // modulo 2π.
  if (std::fabs(span - kAnchorTwoPi) < 1e-9) {
    span = kAnchorTwoPi;
  } else {
    start = e.startParam;
    span = std::fmod(e.endParam - e.startParam, kAnchorTwoPi);
    if (!(span > 0)) span += kAnchorTwoPi;
  }
  double best = start;
  double bestDistance = 1e300;
  for (int i = 0; i <= 360; ++i) {
    const double t = start + i * span / 360;
    const double d = math::distance(ellipsePointAnchor(e, t), near);
    if (d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  }
  // Each pass tries best ± step, clamped to the span, and keeps any improvement; the step starts
  // at one sample gap and halves until it is below 2π·1e-6.
  for (double step = span / 360; step > kAnchorTwoPi * 1e-6; step /= 2) {
    for (const double t : {best - step, best + step}) {
      const double clamped = t < start ? start : (t > start + span ? start + span : t);
      const double d = math::distance(ellipsePointAnchor(e, clamped), near);
      if (d < bestDistance) {
        best = clamped;
        bestDistance = d;
      }
    }
  }
  return ellipsePointAnchor(e, best);
}

Vector2 onPolylineAnchor(const engine::PolylineEntity& polyline, Vector2 near) {
  const auto& v = polyline.vertices;
  Vector2 best = v.front();
  double bestDistance = 1e300;
  // Reached only with two or more vertices, so size() − 1 is at least 1. A closed polyline adds
  // the segment from the last vertex back to the first through the modulo.
  const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Vector2 p = onSegmentAnchor(v[i], v[(i + 1) % v.size()], near);
    const double d = math::distance(p, near);
    if (d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<Vector2> pointOnAnchor(const engine::Entity& curve, Vector2 near) {
  switch (curve.type()) {
    case EntityType::Line: {
      const auto& line = static_cast<const engine::LineEntity&>(curve);
      return onSegmentAnchor(line.start, line.end, near);
    }
    case EntityType::Circle: {
      const auto& circle = static_cast<const engine::CircleEntity&>(curve);
      return onCircleAnchor(circle.center, circle.radius, near);
    }
    case EntityType::Arc: return onArcAnchor(static_cast<const engine::ArcEntity&>(curve), near);
    case EntityType::Ellipse: return onEllipseAnchor(static_cast<const engine::EllipseEntity&>(curve), near);
    case EntityType::Polyline: {
      const auto& polyline = static_cast<const engine::PolylineEntity&>(curve);
      if (polyline.vertices.size() >= 2) return onPolylineAnchor(polyline, near);
      break;
    }
    default: break;
  }
  // Other curve types, and polylines with fewer than two vertices, fall back to their nearest end;
  // a curve with no ends gives nullopt.
  return nearestOfAnchor(detail::endPoints(curve), near);
}

// Whether the curve takes part in a search for the role.
bool servesRoleAnchor(const engine::Entity& curve, Anchor::Role role) {
  // Only the types centreOf handles are accepted, which anchorNear relies on when it dereferences
  // the centre.
  if (role == Anchor::Role::center) {
    const EntityType t = curve.type();
    return t == EntityType::Circle || t == EntityType::Arc || t == EntityType::Ellipse;
  }
  if (role == Anchor::Role::end) return !detail::endPoints(curve).empty();
  return true;
}

}  // namespace

namespace detail {

// Names that differ only in "near" compare equal. ordered_json keeps member order, and a name that
// is not a JSON object is its own key. For example, {"edge":3,"near":[1,2]} becomes {"edge":3}.
std::string curveKey(const std::string& name) {
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(name, nullptr, false, false);
  if (parsed.is_discarded() || !parsed.is_object()) return name;
  parsed.erase("near");
  return parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<ViewCurvesByName> viewCurves(const DrawingFile& file, const std::string& view) {
  std::optional<ViewCurvesByName> found;
  for (PlacedView& placed : viewsOf(file)) {
    if (placed.name != view) continue;
    // The first view with the name is moved in, along with an empty curve list.
    found = ViewCurvesByName{std::move(placed), {}};
    break;
  }
  if (!found) return found;
  const engine::Block* block = file.drawing().blocks.findByName(kAnchorViewBlockPrefix + view);
  // A view without its block still yields a result with no curves, so every anchor on it fails to
  // resolve.
  if (block == nullptr) return found;
  for (const auto& entity : block->entities) {
    const auto record = appRecordOf(*entity);
    const auto tag = record ? curveTagOf(*record) : std::nullopt;
    // Block entities without a curve tag are not curves of the view.
    if (!tag) continue;
    std::string key = curveKey(tag->name);
    // The index is recorded before the emplace, so it equals the new entry's position in curves.
    found->byKey[key].push_back(found->curves.size());
    found->curves.emplace_back(std::move(key), entity.get());
  }
  return found;
}

// Circles and ellipses have no ends, so the end role never resolves on them; a polyline gives its
// first and last vertex even when closed.
std::vector<Vector2> endPoints(const engine::Entity& curve) {
  switch (curve.type()) {
    case EntityType::Line: {
      const auto& line = static_cast<const engine::LineEntity&>(curve);
      return {line.start, line.end};
    }
    case EntityType::Arc: {
      const auto& arc = static_cast<const engine::ArcEntity&>(curve);
      return {arc.center + Vector2::fromAngle(arc.startAngle) * arc.radius,
              arc.center + Vector2::fromAngle(arc.endAngle) * arc.radius};
    }
    case EntityType::Polyline: {
      const auto& v = static_cast<const engine::PolylineEntity&>(curve).vertices;
      if (v.empty()) return {};
      return {v.front(), v.back()};
    }
    default: return {};
  }
}

std::optional<Vector2> centreOf(const engine::Entity& curve) {
  switch (curve.type()) {
    case EntityType::Circle: return static_cast<const engine::CircleEntity&>(curve).center;
    case EntityType::Arc: return static_cast<const engine::ArcEntity&>(curve).center;
    case EntityType::Ellipse: return static_cast<const engine::EllipseEntity&>(curve).center;
    default: return std::nullopt;
  }
}

std::optional<double> radiusOf(const engine::Entity& curve) {
  switch (curve.type()) {
    case EntityType::Circle: return static_cast<const engine::CircleEntity&>(curve).radius;
    case EntityType::Arc: return static_cast<const engine::ArcEntity&>(curve).radius;
    default: return std::nullopt;
  }
}

std::optional<Vector2> pointOf(const engine::Entity& curve, Anchor::Role role, Vector2 near) {
  switch (role) {
    case Anchor::Role::end: return nearestOfAnchor(endPoints(curve), near);
    case Anchor::Role::center: return centreOf(curve);
    case Anchor::Role::on: return pointOnAnchor(curve, near);
    // Other roles take the centre when there is one, and otherwise the midpoint of the two ends: a
    // line from (0,0) to (4,2) gives (2,1).
    default: {
      if (auto centre = centreOf(curve)) return centre;
      const auto ends = endPoints(curve);
      if (ends.size() == 2) return (ends[0] + ends[1]) * 0.5;
      return std::nullopt;
    }
  }
}

std::optional<Resolved> resolve(const ViewCurvesByName& curves, const Anchor& anchor) {
  const std::string key = curveKey(anchor.curve);
  std::optional<Resolved> best;
  double bestDistance = 1e300;
  // Candidates compete on the distance from their role point to anchor.at; on a tie the first
  // candidate stays.
  auto consider = [&](const engine::Entity& entity) {
    const auto point = pointOf(entity, anchor.role, anchor.at);
    if (!point) return;
    const double d = math::distance(*point, anchor.at);
    if (d < bestDistance) {
      best = Resolved{&entity, *point};
      bestDistance = d;
    }
  };
  // viewCurves fills byKey and curves together, so the linear scan below is reached only for a
  // result built some other way.
  if (!curves.byKey.empty()) {
    if (const auto it = curves.byKey.find(key); it != curves.byKey.end()) {
      for (const std::size_t i : it->second) consider(*curves.curves[i].second);
    }
    return best;
  }
  for (const auto& [curveName, entity] : curves.curves) {
    if (curveName == key) consider(*entity);
  }
  return best;
}

}  // namespace detail

core::Result<Vector2> inView(const DrawingFile& file, const std::string& view, Vector2 sheetPoint) {
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return noViewForAnchor(view);
  return viewPointOfAnchor(curves->view, sheetPoint);
}

core::Result<Anchor> anchorNear(const DrawingFile& file, const std::string& view, Vector2 sheetPoint,
                                Anchor::Role role, double reach) {
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return noViewForAnchor(view);
  const Vector2 p = viewPointOfAnchor(curves->view, sheetPoint);
  const engine::Entity* best = nullptr;
  double bestDistance = 1e300;
  std::string bestKey;
  for (const auto& [key, entity] : curves->curves) {
    if (!servesRoleAnchor(*entity, role)) continue;
    double d = entity->distanceToInDrawing(p);
    // A pick near the centre also counts for the center role, using the smaller of the curve
    // distance and the centre distance.
    if (role == Anchor::Role::center) d = std::min(d, math::distance(p, *detail::centreOf(*entity)));
    // The comparison is strict, so an earlier curve wins a tie.
    if (bestDistance > d) {
      best = entity;
      bestDistance = d;
      bestKey = key;
    }
  }
  // Reach is in sheet units and is divided by the scale: reach 5 at scale 2 accepts curves within
  // 2.5 view units.
  if (best == nullptr || bestDistance > reach / curves->view.definition.scale) {
    return core::refused("there is no curve of the view " + core::quoted(view) + " there");
  }
  const auto point = detail::pointOf(*best, role, p);
  if (!point) return core::refused("the curve there has no such point");
  // The stored point is in view coordinates.
  return Anchor{view, bestKey, role, *point};
}

core::Result<bool> fits(const DimensionSpec& spec) {
  const bool oneCurve = spec.kind == DimKind::radius || spec.kind == DimKind::diameter;
  // Radius and diameter take exactly one anchor and every other kind exactly two, so an empty list
  // is refused before front() is read below.
  if (spec.anchors.size() != (oneCurve ? 1u : 2u)) {
    return core::refused("a " + dimKindKey(spec.kind) + " dimension takes " + (oneCurve ? "one curve" : "two anchors"));
  }
  for (const Anchor& anchor : spec.anchors) {
    if (anchor.view != spec.anchors.front().view) return core::refused("a dimension's anchors are on one view");
  }
  return true;
}

}  // namespace torv::kest::drawing
