#include "torv/engine/hatch.hpp"

#include "plain_slots.hpp"
#include "plane_math.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Even-odd rule with a ray from p towards +x.
bool outlineContains(const std::vector<Vector2>& polygon, Vector2 p) noexcept {
  bool inside = false;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 a = polygon[i], b = polygon[(i + 1) % n];
    if ((p.y < a.y) == (p.y < b.y)) continue;
    if (p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

Vector2 mapVector(const math::Matrix4& m, Vector2 v) { return mapPoint(m, v) - mapPoint(m, {}); }

}  // namespace

void HatchEntity::setOwnPattern(std::optional<HatchPattern>&& pattern) {
  ownPattern = std::move(pattern);
  pattern.reset();
}

void HatchEntity::setSeedPoints(std::vector<Vector2>&& points) {
  seedPoints = std::move(points);
  points.clear();
}

void HatchEntity::setGradient(std::optional<HatchGradient>&& fill) {
  gradient = std::move(fill);
  fill.reset();
}

std::vector<HatchLoop> HatchEntity::effectiveLoops() const {
  if (islandStyle == 0) return loops;
  std::vector<std::vector<Vector2>> outlines;
  outlines.reserve(loops.size());
  for (const HatchLoop& loop : loops) outlines.push_back(loop.outline());
  const std::size_t allowed = islandStyle == 1 ? 1 : 0;
  std::vector<HatchLoop> kept;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (outlines[i].empty()) continue;
    const Vector2 first = outlines[i].front();
    std::size_t containing = 0;
    for (std::size_t j = 0; j < loops.size(); ++j)
      if (j != i && outlines[j].size() >= 3 && outlineContains(outlines[j], first)) ++containing;
    if (containing <= allowed) kept.push_back(loops[i]);
  }
  return kept;
}

math::Bounds2 HatchEntity::bounds() const { return boxOfPoints(gripPoints()); }

void HatchEntity::transform(const math::Matrix4& m) {
  const bool mirror = mirrorsPlane(m);
  for (HatchLoop& loop : loops) {
    for (Vector2& v : loop.vertices) v = mapPoint(m, v);
    if (mirror)
      for (double& b : loop.bulges) b = -b;
    for (HatchEllipseEdge& e : loop.ellipses) {
      e.center = mapPoint(m, e.center);
      e.u = mapVector(m, e.u);
      e.v = mapVector(m, e.v);
    }
    for (HatchSpline& s : loop.splines) {
      for (Vector2& p : s.controlPoints) p = mapPoint(m, p);
      for (Vector2& p : s.fitPoints) p = mapPoint(m, p);
      s.startTangent = mapVector(m, s.startTangent);
      s.endTangent = mapVector(m, s.endTangent);
    }
  }
  for (Vector2& p : seedPoints) p = mapPoint(m, p);
  patternOrigin = mapPoint(m, patternOrigin);
}

std::unique_ptr<Entity> HatchEntity::clone() const {
  auto copy = std::make_unique<HatchEntity>(loops, patternType, patternName);
  copy->patternScale = patternScale;
  copy->patternAngle = patternAngle;
  copy->patternOrigin = patternOrigin;
  copy->ownPattern = ownPattern;
  copy->patternDouble = patternDouble;
  copy->gradient = gradient;
  copy->islandStyle = islandStyle;
  copy->seedPoints = seedPoints;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double HatchEntity::distanceTo(Vector2 p) const { return distanceToPoints(gripPoints(), p); }

Vector2 HatchEntity::closestPoint(Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<Vector2> HatchEntity::gripPoints() const {
  std::vector<Vector2> grips;
  for (const HatchLoop& loop : loops) grips.insert(grips.end(), loop.vertices.begin(), loop.vertices.end());
  return grips;
}

void HatchEntity::moveGrip(std::size_t index, Vector2 target) {
  for (HatchLoop& loop : loops) {
    if (index < loop.vertices.size()) {
      loop.vertices[index] = target;
      return;
    }
    index -= loop.vertices.size();
  }
}

}  // namespace torv::engine
