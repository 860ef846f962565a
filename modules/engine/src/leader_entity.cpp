#include "torv/engine/leader.hpp"

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

std::vector<Vector2> LeaderEntity::hookedVertices() const {
  std::vector<Vector2> points = vertices;
  if (!hookLine || points.size() < 2 || !(arrowSize > 0)) return points;
  const Vector2 hook = points.back() - hookDir * arrowSize;
  if (math::distance(hook, points[points.size() - 2]) > 1e-12) points.insert(points.end() - 1, hook);
  return points;
}

math::Bounds2 LeaderEntity::bounds() const { return boxOfPoints(vertices); }

void LeaderEntity::transform(const math::Matrix4& m) {
  mapPoints(m, vertices);
  const Vector2 hook = mapDirection(m, hookDir);
  if (hook != Vector2{}) hookDir = hook;
  const double scale = inPlaneScale(m);
  arrowSize *= scale;
  textHeight *= scale;
  annotationWidth *= scale;
}

std::unique_ptr<Entity> LeaderEntity::clone() const {
  auto copy = std::make_unique<LeaderEntity>(vertices, annotation);
  copy->arrowSize = arrowSize;
  copy->textHeight = textHeight;
  copy->hasArrow = hasArrow;
  copy->splined = splined;
  copy->hookLine = hookLine;
  copy->hookDir = hookDir;
  copy->arrowBlock = arrowBlock;
  copy->annotationHandle = annotationHandle;
  copy->annotationWidth = annotationWidth;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 LeaderEntity::closestPoint(Vector2 p) const { return nearestOfPoints(vertices, p); }

void LeaderEntity::moveGrip(std::size_t index, Vector2 target) { movePointAt(vertices, index, target); }

}  // namespace torv::engine
