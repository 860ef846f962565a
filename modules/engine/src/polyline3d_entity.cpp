#include "torv/engine/polyline3d.hpp"

#include "point_lists.hpp"

namespace torv::engine {

math::Bounds2 Polyline3DEntity::bounds() const { return boxOfFlatPoints(vertices); }

void Polyline3DEntity::transform(const math::Matrix4& m) { mapPoints(m, vertices); }

std::unique_ptr<Entity> Polyline3DEntity::clone() const {
  auto copy = std::make_unique<Polyline3DEntity>(vertices, closed);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

math::Vector2 Polyline3DEntity::closestPoint(math::Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<math::Vector2> Polyline3DEntity::gripPoints() const { return flatPoints(vertices); }

void Polyline3DEntity::moveGrip(std::size_t index, math::Vector2 target) { moveFlatPointAt(vertices, index, target); }

}  // namespace torv::engine
