/*
 * Gives a four-corner filled shape its geometry: outline, bounds, transform, copy, distance,
 * nearest point and grips. The boundary visits the corners as 0, 1, 3, 2. When the fourth corner
 * sits on the third, the shape is a triangle of the first three. distanceTo is zero inside the
 * outline by an even-odd test, and otherwise it is the distance to the point that closestPoint
 * finds edge by edge.
 */
#include "torv/engine/solid2d.hpp"

#include <limits>

#include "plain_slots.hpp"
#include "plane_math.hpp"

namespace torv::engine {
namespace {

bool isTriangle(const std::array<math::Vector2, 4>& corners) noexcept {
  // A triangle is stored with its fourth corner on its third, to within 1e-12.
  return math::distance(corners[3], corners[2]) <= 1e-12;
}

// Even-odd rule with a ray from p towards +x.
bool polygonContains(const std::vector<math::Vector2>& polygon, math::Vector2 p) noexcept {
  bool inside = false;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const math::Vector2 a = polygon[i], b = polygon[(i + 1) % n];
    // Skips edges that do not straddle the ray's height. The half-open comparison counts a vertex
    // lying on the ray only once, and it also skips horizontal edges, so b.y - a.y below is never
    // zero.
    if ((p.y < a.y) == (p.y < b.y)) continue;
    // Flips when the edge meets the ray to the right of p. For example, edge (0,0)-(2,2) with p =
    // (0,1) crosses at x = 1, which is greater than 0, so it counts.
    if (p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

}  // namespace

std::vector<math::Vector2> Solid2DEntity::outline() const {
  if (isTriangle(corners)) return {corners[0], corners[1], corners[2]};
  return {corners[0], corners[1], corners[3], corners[2]};
}

math::Bounds2 Solid2DEntity::bounds() const { return boxOfPoints({corners.begin(), corners.end()}); }

void Solid2DEntity::transform(const math::Matrix4& m) {
  for (math::Vector2& c : corners) c = mapPoint(m, c);
}

std::unique_ptr<Entity> Solid2DEntity::clone() const {
  // trace is not a constructor argument, so it is copied after construction.
  auto copy = std::make_unique<Solid2DEntity>(corners[0], corners[1], corners[2], corners[3]);
  copy->trace = trace;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double Solid2DEntity::distanceTo(math::Vector2 p) const {
  // A point inside the outline is at distance zero, so only outside points need the edge search.
  if (polygonContains(outline(), p)) return 0;
  return math::distance(p, closestPoint(p));
}

math::Vector2 Solid2DEntity::closestPoint(math::Vector2 p) const {
  const std::vector<math::Vector2> points = outline();
  math::Vector2 best = points.front();
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Every edge is tried, including the closing one from the last point back to the first. Only a
    // strictly smaller distance replaces the best, so the first of equal edges wins.
    const math::Vector2 q = nearestOnSegment(points[i], points[(i + 1) % points.size()], p, 1e-10);
    const double d = math::distance(p, q);
    if (d < bestDistance) {
      best = q;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<math::Vector2> Solid2DEntity::gripPoints() const {
  if (isTriangle(corners)) return {corners[0], corners[1], corners[2]};
  return {corners[0], corners[1], corners[2], corners[3]};
}

void Solid2DEntity::moveGrip(std::size_t index, math::Vector2 target) {
  // Any index past the four corners is ignored.
  if (index >= corners.size()) return;
  // The third corner of a triangle takes the fourth along: it stays a triangle.
  if (index == 2 && isTriangle(corners)) corners[3] = target;
  corners[index] = target;
}

}  // namespace torv::engine
