/*
 * Answers bounds, distance, nearest-point and grip queries and applies transforms for regions
 * whose loops are vertex lists with a bulge per edge. Edge i joins vertex i to vertex i + 1, and
 * the last edge closes back to vertex 0. A missing bulge counts as straight. edgeArc turns a bulge
 * into a centre, radius and sweep that both bounds and closestPoint use.
 */
#include <cmath>
#include <optional>

#include "nearest_search.hpp"
#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"
#include "torv/engine/region.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// The arc of a bulged edge from `from` to `to`: centre, radius, start angle,
// the positive sweep and the turning sense.
struct EdgeArc {
  // The centre lies on the chord's left normal for a positive bulge and on its right for a
  // negative one.
  Vector2 centre;
  double radius = 0;
  double start = 0;
  // The turn from start to end in the arc's own direction.
  double sweep = 0;
  bool counterClockwise = true;

  // The angle of `angle` from the start in the arc's direction, in [0, 2 pi).
  [[nodiscard]] double offsetOf(double angle) const noexcept {
    return reducedAngle(counterClockwise ? angle - start : start - angle);
  }
  // The 1e-10 slack lets angles at the ends count as inside.
  [[nodiscard]] bool spans(double angle) const noexcept { return offsetOf(angle) <= sweep + 1e-10; }
};

double bulgeOf(const RegionLoop& loop, std::size_t edge) noexcept {
  return edge < loop.bulges.size() ? loop.bulges[edge] : 0.0;
}

// None for a straight edge: a bulge or chord below 1e-10 or not finite.
std::optional<EdgeArc> edgeArc(Vector2 from, Vector2 to, double bulge) noexcept {
  const double chord = math::distance(from, to);
  if (!std::isfinite(bulge) || !std::isfinite(chord) || !(std::fabs(bulge) >= 1e-10) || !(chord >= 1e-10))
    return std::nullopt;
  // Chord 2 and bulge 1 give sagitta 1 and radius (1 + 1) / 2 = 1, a half circle centred on the
  // chord's middle.
  const double sagitta = chord * std::fabs(bulge) / 2;
  const double radius = (chord * chord / 4 + sagitta * sagitta) / (2 * sagitta);
  const Vector2 u = (to - from) / chord;
  const Vector2 normal{-u.y, u.x};
  const Vector2 middle = (from + to) * 0.5;
  EdgeArc arc;
  arc.counterClockwise = bulge > 0;
  // Chord 2 and bulge 0.5 give sagitta 0.5 and radius 1.25, so the centre lies 0.75 from the
  // middle along the left normal.
  arc.centre = middle + normal * (arc.counterClockwise ? radius - sagitta : sagitta - radius);
  arc.radius = radius;
  arc.start = angleOf(from - arc.centre);
  const double end = angleOf(to - arc.centre);
  arc.sweep = raisedSweep(arc.counterClockwise ? end - arc.start : arc.start - end);
  return arc;
}

// The arc's point nearest p, or the nearer end (the start on a tie) when p
// lies outside the arc's angular span.
Vector2 nearestOnArc(const EdgeArc& arc, Vector2 from, Vector2 to, Vector2 p) noexcept {
  const Vector2 offset = p - arc.centre;
  if (arc.spans(angleOf(offset))) {
    const double length = offset.length();
    // At the centre every arc point is equally near, so the start is taken.
    if (!(length >= 1e-12)) return from;
    return arc.centre + offset * (arc.radius / length);
  }
  // The strict comparison sends a tie to the start.
  return math::distance(p, to) < math::distance(p, from) ? to : from;
}

}  // namespace

// Each arc adds the points at 0, 90, 180 and 270 degrees that it spans, where it reaches past its
// end points; with no loops the box stays at its default.
math::Bounds2 RegionEntity::bounds() const {
  math::Bounds2 box;
  for (const RegionLoop& loop : loops) {
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
      box.add(loop.vertices[i]);
      const auto arc = edgeArc(loop.vertices[i], loop.vertices[(i + 1) % n], bulgeOf(loop, i));
      if (!arc) continue;
      for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const double angle = quadrant * (kPi / 2);
        if (arc->spans(angle)) box.add(arc->centre + Vector2::fromAngle(angle) * arc->radius);
      }
    }
  }
  return box;
}

void RegionEntity::transform(const math::Matrix4& m) {
  // A mirroring matrix reverses each arc's turning sense, so every bulge changes sign.
  const bool mirrored = mirrorsPlane(m);
  for (RegionLoop& loop : loops) {
    mapPoints(m, loop.vertices);
    if (mirrored)
      for (double& b : loop.bulges) b = -b;
  }
}

std::unique_ptr<Entity> RegionEntity::clone() const {
  auto copy = std::make_unique<RegionEntity>();
  copy->loops = loops;
  copy->source = source;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double RegionEntity::distanceTo(Vector2 p) const {
  // With no loops the distance is measured to the origin.
  if (loops.empty()) return math::distance(p, Vector2{});
  bool inside = insideEvenOdd(loops.front().vertices, p);
  // The point is inside when it lies within the first loop and outside every later loop, tested on
  // the vertex polygons by the even-odd rule; the loop stops at the first loop that contains it.
  for (std::size_t i = 1; inside && i < loops.size(); ++i) inside = !insideEvenOdd(loops[i].vertices, p);
  return inside ? 0.0 : math::distance(p, closestPoint(p));
}

Vector2 RegionEntity::closestPoint(Vector2 p) const {
  if (loops.empty()) return {};
  const auto& first = loops.front().vertices;
  // The first vertex of the first loop, or the origin, is the starting candidate.
  NearestSearch search(p, first.empty() ? Vector2{} : first.front());
  for (const RegionLoop& loop : loops) {
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vector2 a = loop.vertices[i], b = loop.vertices[(i + 1) % n];
      if (const auto arc = edgeArc(a, b, bulgeOf(loop, i)))
        search.offer(nearestOnArc(*arc, a, b, p));
      else
        search.offerSegment(a, b, 1e-20);
    }
  }
  return search.best();
}

// Only the first loop's vertices are grips, and moveGrip edits that loop alone.
std::vector<Vector2> RegionEntity::gripPoints() const {
  if (loops.empty()) return {};
  return loops.front().vertices;
}

void RegionEntity::moveGrip(std::size_t index, Vector2 target) {
  if (!loops.empty()) movePointAt(loops.front().vertices, index, target);
}

}  // namespace torv::engine
