#include "torv/engine/attribute_definition.hpp"

#include "plane_math.hpp"

namespace torv::engine {

void AttributeDefinitionEntity::transform(const math::Matrix4& m) { position = mapPoint(m, position); }

std::unique_ptr<Entity> AttributeDefinitionEntity::clone() const {
  auto copy = std::make_unique<AttributeDefinitionEntity>();
  copy->tag = tag;
  copy->prompt = prompt;
  copy->defaultValue = defaultValue;
  copy->position = position;
  copy->textHeight = textHeight;
  copy->rotation = rotation;
  copy->textStyle = textStyle;
  copy->invisible = invisible;
  copy->constant = constant;
  copy->verify = verify;
  copy->preset = preset;
  copy->hAlign = hAlign;
  copy->vAlign = vAlign;
  copy->backward = backward;
  copy->upsideDown = upsideDown;
  copy->widthFactor = widthFactor;
  copy->oblique = oblique;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double AttributeDefinitionEntity::distanceTo(math::Vector2 p) const { return math::distance(p, position); }

void AttributeDefinitionEntity::moveGrip(std::size_t index, math::Vector2 target) {
  if (index == 0) position = target;
}

}  // namespace torv::engine
