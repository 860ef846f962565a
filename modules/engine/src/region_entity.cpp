#include "torv/engine/region.hpp"

#include <cmath>

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"
#include "torv/engine/arc_points.hpp"
#include "torv/engine/polyline.hpp"

namespace torv::engine {

using math::Vector2;

std::vector<Vector2> RegionEntity::loopOutline(std::size_t index, std::size_t arcSegments) const {
  if (index >= loops.size()) return {};
  const RegionLoop& loop = loops[index];
  const std::size_t n = loop.vertices.size();
  if (n <= 1) return loop.vertices;
  std::vector<Vector2> outline;
  for (std::size_t i = 0; i < n; ++i) {
    const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
    const auto arc = std::fabs(bulge) < 1e-10 ? std::nullopt
                                              : bulgeArc(loop.vertices[i], loop.vertices[(i + 1) % n], bulge);
    if (!arc) {
      outline.push_back(loop.vertices[i]);
      continue;
    }
    std::vector<Vector2> points = bulgeArcPoints(*arc, arcSegments);
    outline.insert(outline.end(), points.begin(), points.end() - 1);
  }
  return outline;
}

math::Bounds2 RegionEntity::bounds() const {
  math::Bounds2 box;
  for (std::size_t i = 0; i < loops.size(); ++i) box.add(boxOfPoints(loopOutline(i, 16)));
  return box;
}

void RegionEntity::transform(const math::Matrix4& m) {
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
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 RegionEntity::closestPoint(Vector2 p) const {
  Vector2 best = p;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t l = 0; l < loops.size(); ++l) {
    const std::vector<Vector2> outline = loopOutline(l, 16);
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const Vector2 q = nearestOnSegment(outline[i], outline[(i + 1) % outline.size()], p, 1e-20);
      if (const double d = math::distance(p, q); d < bestDistance) {
        best = q;
        bestDistance = d;
      }
    }
  }
  return best;
}

std::vector<Vector2> RegionEntity::gripPoints() const {
  std::vector<Vector2> grips;
  for (const RegionLoop& loop : loops) grips.insert(grips.end(), loop.vertices.begin(), loop.vertices.end());
  return grips;
}

void RegionEntity::moveGrip(std::size_t index, Vector2 target) {
  for (RegionLoop& loop : loops) {
    if (index < loop.vertices.size()) {
      loop.vertices[index] = target;
      return;
    }
    index -= loop.vertices.size();
  }
}

}  // namespace torv::engine
