#include "torv/engine/section.hpp"

#include "point_lists.hpp"

namespace torv::engine {

math::Bounds2 SectionEntity::bounds() const { return boxOfFlatPoints(vertices); }

void SectionEntity::transform(const math::Matrix4& m) {
  mapPoints(m, vertices);
  mapPoints(m, backLine);
  const math::Vector3 up = m.transformDirection(vertical).normalized();
  if (up != math::Vector3{}) vertical = up;
}

std::unique_ptr<Entity> SectionEntity::clone() const {
  auto copy = std::make_unique<SectionEntity>();
  copy->state = state;
  copy->flags = flags;
  copy->name = name;
  copy->vertical = vertical;
  copy->topHeight = topHeight;
  copy->bottomHeight = bottomHeight;
  copy->sectionTransparency = sectionTransparency;
  copy->indicatorColor = indicatorColor;
  copy->vertices = vertices;
  copy->backLine = backLine;
  copy->settingsType = settingsType;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

math::Vector2 SectionEntity::closestPoint(math::Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<math::Vector2> SectionEntity::gripPoints() const { return flatPoints(vertices); }

void SectionEntity::moveGrip(std::size_t index, math::Vector2 target) { moveFlatPointAt(vertices, index, target); }

}  // namespace torv::engine
