/*
 * Implements the leader entity, a polyline of vertices with an arrow size, an optional hook line
 * and an annotation placed past the last vertex. hookedVertices inserts the hook point into a copy
 * of the path. bounds, closestPoint and grips use the plain vertices. transform maps vertices and
 * hook direction, then scales arrow size, text height and annotation width by the matrix's
 * in-plane scale.
 */
#include "torv/engine/leader.hpp"

#include "nearest_search.hpp"
#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "point_lists.hpp"

namespace torv::engine {

using math::Vector2;

// The hook point lies arrowSize back along hookDir from the last vertex; for example, last (10,
// 0), hookDir (1, 0) and arrowSize 2 insert (8, 0). It is skipped when it lands on the
// second-to-last vertex, and for fewer than two vertices, no hook line, or an arrow size that is
// not positive or is NaN.
std::vector<Vector2> LeaderEntity::hookedVertices() const {
  std::vector<Vector2> points = vertices;
  if (!hookLine || points.size() < 2 || !(arrowSize > 0)) return points;
  const Vector2 hook = points.back() - hookDir * arrowSize;
  if (math::distance(hook, points[points.size() - 2]) > 1e-12) points.insert(points.end() - 1, hook);
  return points;
}

// The annotation's extent is estimated from its length in bytes, at 0.6 of
// the text height a character, so that the box needs no font.
math::Bounds2 LeaderEntity::bounds() const {
  math::Bounds2 box = boxOfPoints(vertices);
  if (vertices.empty()) return box;
  const Vector2 arrow{arrowSize, arrowSize};
  // The box is grown by arrowSize in each direction around the first vertex.
  box.add(vertices.front() + arrow);
  box.add(vertices.front() - arrow);
  if (!annotation.empty()) {
    const Vector2 last = vertices.back();
    const double length = static_cast<double>(annotation.size());
    // For example, a 10-byte annotation at height 2.5 reaches 15 right of and 2.5 above the last
    // vertex, and 1.25 below it.
    box.add(Vector2{last.x + length * textHeight * 0.6, last.y + textHeight});
    box.add(Vector2{last.x, last.y - textHeight * 0.5});
  }
  return box;
}

void LeaderEntity::transform(const math::Matrix4& m) {
  mapPoints(m, vertices);
  const math::Vector3 hook = m.transformDirection({hookDir.x, hookDir.y, 0});
  // A matrix that collapses the direction leaves hookDir as it was, rather than normalising a
  // near-zero vector.
  if (Vector2{hook.x, hook.y}.length() > 1e-12) hookDir = Vector2{hook.x, hook.y}.normalized();
  const double scale = inPlaneScale(m);
  arrowSize *= scale;
  textHeight *= scale;
  annotationWidth *= scale;
}

// Fields are copied one by one, so a field added to the class must also be copied here.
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

Vector2 LeaderEntity::closestPoint(Vector2 p) const {
  if (vertices.empty()) return {};
  NearestSearch search(p, vertices.front());
  // The search starts at the first vertex, so a single vertex gives that vertex; otherwise each
  // segment is offered in turn.
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) search.offerSegment(vertices[i], vertices[i + 1], 1e-20);
  return search.best();
}

void LeaderEntity::moveGrip(std::size_t index, Vector2 target) { movePointAt(vertices, index, target); }

}  // namespace torv::engine
