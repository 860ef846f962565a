#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A leader line from an arrowhead at its first vertex to an annotation at
// its last. Its box holds the arrowhead's square and the annotation's
// estimated extent; nearest points lie on the path.
class LeaderEntity : public Entity {
 public:
  std::vector<math::Vector2> vertices;
  std::string annotation;  // shown at the last vertex
  double arrowSize = 2.0;
  double textHeight = 2.5;
  bool hasArrow = true;
  bool splined = false;  // the path is drawn as a spline
  bool hookLine = false;
  math::Vector2 hookDir{1, 0};  // unit direction of the hook line
  std::string arrowBlock;  // empty: the default closed filled arrowhead
  std::uint64_t annotationHandle = 0;  // 0: none
  double annotationWidth = 0;

  LeaderEntity(std::vector<math::Vector2> vertices, std::string annotation)
      : vertices(std::move(vertices)), annotation(std::move(annotation)) {}

  // The vertices with the hook point before the last one, when the leader
  // has a hook line and that point is not the second-to-last vertex.
  [[nodiscard]] std::vector<math::Vector2> hookedVertices() const;

  [[nodiscard]] EntityType type() const override { return EntityType::Leader; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return vertices; }
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
