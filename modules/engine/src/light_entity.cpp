/*
 * Implements the light entity's plan geometry from the x and y of position, and of target for spot
 * lights. A distant light has an empty box and no grips, and reports a distance of 1e300, far
 * beyond any ordinary distance. transform maps both points in 3D, and clone copies every field
 * before the common properties.
 */
#include "torv/engine/light.hpp"

#include "point_lists.hpp"

namespace torv::engine {

math::Bounds2 LightEntity::bounds() const {
  math::Bounds2 box;
  if (!isDistant()) box.add(math::Vector2{position.x, position.y});
  return box;
}

// Both points are mapped as points, distant lights included.
void LightEntity::transform(const math::Matrix4& m) {
  position = m.transformPoint(position);
  target = m.transformPoint(target);
}

std::unique_ptr<Entity> LightEntity::clone() const {
  auto copy = std::make_unique<LightEntity>();
  copy->name = name;
  copy->lightType = lightType;
  copy->on = on;
  copy->lightColor = lightColor;
  copy->lightAci = lightAci;
  copy->plotGlyph = plotGlyph;
  copy->intensity = intensity;
  copy->position = position;
  copy->target = target;
  copy->attenuation = attenuation;
  copy->useLimits = useLimits;
  copy->limitStart = limitStart;
  copy->limitEnd = limitEnd;
  copy->hotspot = hotspot;
  copy->falloff = falloff;
  copy->castShadows = castShadows;
  copy->shadowType = shadowType;
  copy->shadowMapSize = shadowMapSize;
  copy->shadowSoftness = shadowSoftness;
  copy->version = version;
  copy->extension = extension;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double LightEntity::distanceTo(math::Vector2 p) const {
  if (isDistant()) return 1e300;
  return math::distance(p, math::Vector2{position.x, position.y});
}

std::vector<math::Vector2> LightEntity::gripPoints() const {
  if (isDistant()) return {};
  // For a spot light the grips are position then target. moveGrip takes index 0 as position and
  // any other index as target.
  if (lightType == static_cast<std::int32_t>(LightType::Spot)) return {{position.x, position.y}, {target.x, target.y}};
  return {{position.x, position.y}};
}

// Only x and y move; the height of the point is kept.
void LightEntity::moveGrip(std::size_t index, math::Vector2 to) {
  math::Vector3& moved = index == 0 ? position : target;
  moved.x = to.x;
  moved.y = to.y;
}

}  // namespace torv::engine
