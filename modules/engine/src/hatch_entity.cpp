/*
 * Hatch geometry built on loops that each give a point outline, used for containment tests,
 * bounds, nearest-edge queries and grips. effectiveLoops filters the loops by island style using
 * even-odd containment of each loop's first outline point. transform maps loops, seed points,
 * pattern origin, scale and angle together; a matrix that does not keep circles round first turns
 * bulged arcs into elliptical edges, because a bulge can only describe a circular arc. Grips are
 * one per non-empty loop, and moving one moves its whole loop.
 */
#include "torv/engine/hatch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bulge_arc.hpp"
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
    // An edge whose ends lie on the same side of the ray's line is skipped, which also rules out
    // the horizontal edges whose slope would divide by zero.
    if ((p.y < a.y) == (p.y < b.y)) continue;
    // The crossing's x comes from interpolating along the edge, and only crossings to the right of
    // p flip the state.
    if (p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

}  // namespace

void HatchEntity::setOwnPattern(std::optional<HatchPattern>&& pattern) {
  ownPattern = std::move(pattern);
  // The source optional is reset, not just moved from, so the caller surely holds no pattern
  // afterwards.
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
  // Style 0 returns every loop as stored, even loops with no outline, which the other styles drop.
  if (islandStyle == 0) return loops;
  std::vector<std::vector<Vector2>> outlines;
  outlines.reserve(loops.size());
  for (const HatchLoop& loop : loops) outlines.push_back(loop.outline());
  // A loop is kept when it lies inside at most this many other loops. With nested loops A around B
  // around C, style 1 keeps A and B and any other non-zero style keeps only A.
  const std::size_t allowed = islandStyle == 1 ? 1 : 0;
  std::vector<HatchLoop> kept;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (outlines[i].empty()) continue;
    // Only the loop's first outline point is tested, so a loop that crosses another is judged by
    // where that point falls.
    const Vector2 first = outlines[i].front();
    std::size_t containing = 0;
    for (std::size_t j = 0; j < loops.size(); ++j)
      if (j != i && outlines[j].size() >= 3 && outlineContains(outlines[j], first)) ++containing;
    if (containing <= allowed) kept.push_back(loops[i]);
  }
  return kept;
}

math::Bounds2 HatchEntity::bounds() const {
  math::Bounds2 box;
  for (const HatchLoop& loop : loops)
    for (const Vector2 p : loop.outline()) box.add(p);
  return box;
}

namespace {

Vector2 linearPart(const math::Matrix4& m, Vector2 v) {
  // Directions go through transformDirection so translation leaves them alone.
  const math::Vector3 d = m.transformDirection({v.x, v.y, 0});
  return {d.x, d.y};
}

bool hasCurvedEdge(const HatchLoop& loop, std::size_t segment) {
  for (const HatchEllipseEdge& e : loop.ellipses)
    if (e.segment == segment) return true;
  for (const HatchSpline& s : loop.splines)
    if (s.segment == segment) return true;
  return false;
}

// A matrix that does not keep circles round turns each bulged arc into an
// elliptical edge, as a circle of the arc, before the points are mapped.
void bulgesToEllipses(HatchLoop& loop) {
  const std::size_t n = loop.vertices.size();
  for (std::size_t i = 0; i < loop.bulges.size() && i < n; ++i) {
    // A segment that already has an ellipse or spline edge keeps that edge, and its bulge is not
    // converted.
    if (hasCurvedEdge(loop, i)) continue;
    const auto arc = bulgeArcOf(loop.vertices[i], loop.vertices[(i + 1) % n], loop.bulges[i]);
    if (!arc) continue;
    // A circle is an ellipse with equal axes along x and y, so the mapped axes can later carry any
    // skew or uneven scale.
    loop.ellipses.push_back(
        {i, arc->center, {arc->radius, 0}, {0, arc->radius}, arc->start, arc->start + arc->sweep});
  }
  // All bulges are cleared after the loop, including skipped ones, so no arc is left for the
  // matrix to distort.
  loop.bulges.clear();
}

void mapLoop(const math::Matrix4& m, HatchLoop& loop) {
  for (Vector2& v : loop.vertices) v = mapPoint(m, v);
  for (HatchEllipseEdge& e : loop.ellipses) {
    e.center = mapPoint(m, e.center);
    e.u = linearPart(m, e.u);
    e.v = linearPart(m, e.v);
  }
  for (HatchSpline& s : loop.splines) {
    for (Vector2& p : s.controlPoints) p = mapPoint(m, p);
    for (Vector2& p : s.fitPoints) p = mapPoint(m, p);
    s.startTangent = linearPart(m, s.startTangent);
    s.endTangent = linearPart(m, s.endTangent);
  }
}

void moveLoop(HatchLoop& loop, Vector2 by) {
  for (Vector2& v : loop.vertices) v = v + by;
  for (HatchEllipseEdge& e : loop.ellipses) e.center = e.center + by;
  for (HatchSpline& s : loop.splines) {
    for (Vector2& p : s.controlPoints) p = p + by;
    for (Vector2& p : s.fitPoints) p = p + by;
  }
}

}  // namespace

void HatchEntity::transform(const math::Matrix4& m) {
  const Vector2 x = linearPart(m, {1, 0});
  const Vector2 y = linearPart(m, {0, 1});
  const double lx = x.length(), ly = y.length();
  // The map is conformal when the images of the x and y axes have the same length and are
  // perpendicular, both within 1e-9 relative. Scaling by (2, 1) gives lengths 2 and 1, so bulges
  // become ellipses.
  const bool conformal = std::max(lx, ly) * 1e-9 >= std::fabs(lx - ly) && lx * ly * 1e-9 >= std::fabs(math::dot(x, y));
  // A negative cross product of the mapped axes means the map mirrors, as a scale of (-1, 1) does.
  const bool mirror = math::cross(x, y) < 0;
  patternOrigin = mapPoint(m, patternOrigin);
  for (HatchLoop& loop : loops) {
    if (loop.hasBulges()) {
      if (!conformal) bulgesToEllipses(loop);
      else if (mirror)
        for (double& b : loop.bulges) b = -b;
    }
    mapLoop(m, loop);
  }
  for (Vector2& p : seedPoints) p = mapPoint(m, p);
  // A uniform scale of 3 with a 90 degree turn gives lengths 3 and 3, so the pattern scale triples
  // and the angles gain 90 degrees.
  patternScale *= (lx + ly) / 2;
  const double theta = angleOf(x);
  if (mirror) {
    // Under a mirror the old angle is reflected about the mapped x axis, not added to it.
    patternAngle = theta - patternAngle;
    if (gradient) gradient->angle = theta - gradient->angle;
  } else {
    patternAngle += theta;
    if (gradient) gradient->angle += theta;
  }
}

std::unique_ptr<Entity> HatchEntity::clone() const {
  auto copy = std::make_unique<HatchEntity>(loops, patternType, patternName);
  copy->patternScale = patternScale;
  copy->patternAngle = patternAngle;
  copy->patternOrigin = patternOrigin;
  copy->ownPattern = ownPattern;
  copy->patternDouble = patternDouble;
  copy->gradient = gradient;
  // An island style outside 0 to 2 becomes 0 in the copy.
  copy->islandStyle = islandStyle >= 0 && islandStyle <= 2 ? islandStyle : 0;
  copy->seedPoints = seedPoints;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double HatchEntity::distanceTo(Vector2 p) const {
  bool inside = false;
  for (const HatchLoop& loop : loops) {
    const auto outline = loop.outline();
    // Each loop containing p flips the state, so a point inside a hole of an outer loop counts as
    // outside.
    if (outline.size() >= 3 && outlineContains(outline, p)) inside = !inside;
  }
  if (inside) return 0;
  // Outside the fill, the distance is to the nearest outline edge across all loops.
  return math::distance(p, closestPoint(p));
}

Vector2 HatchEntity::closestPoint(Vector2 p) const {
  Vector2 best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const HatchLoop& loop : loops) {
    const auto outline = loop.outline();
    // Outlines with fewer than two points have no edge and are skipped.
    if (outline.size() < 2) continue;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      // The closing edge from the last point to the first is tested as well.
      const Vector2 q = nearestOnSegment(outline[i], outline[(i + 1) % outline.size()], p, 1e-20);
      const double d = math::distance(p, q);
      if (d < bestDistance) {
        best = q;
        bestDistance = d;
      }
    }
  }
  return best;
}

std::vector<Vector2> HatchEntity::gripPoints() const {
  std::vector<Vector2> grips;
  for (const HatchLoop& loop : loops)
    if (!loop.vertices.empty()) grips.push_back(loop.vertices.front());
  return grips;
}

void HatchEntity::moveGrip(std::size_t index, Vector2 target) {
  for (HatchLoop& loop : loops) {
    if (loop.vertices.empty()) continue;
    // The index skips empty loops in the same way as gripPoints. The whole loop, curves included,
    // moves by the offset from its first vertex to the target, while seed points and the pattern
    // origin stay. An index past the last grip does nothing.
    if (index == 0) return moveLoop(loop, target - loop.vertices.front());
    --index;
  }
}

}  // namespace torv::engine
