#include "torv/engine/text_entities.hpp"

#include "plain_slots.hpp"
#include "plane_math.hpp"

namespace torv::engine {

using math::Vector2;

// Single-line text

math::Bounds2 TextEntity::bounds() const { return boxOfPoints(gripPoints()); }

void TextEntity::transform(const math::Matrix4& m) {
  position = mapPoint(m, position);
  if (fit != 0) fitEnd = mapPoint(m, fitEnd);
}

std::unique_ptr<Entity> TextEntity::clone() const {
  auto copy = std::make_unique<TextEntity>(position, height, rotation, content);
  copy->hAlign = hAlign;
  copy->vAlign = vAlign;
  copy->fit = fit;
  copy->fitEnd = fitEnd;
  copy->textStyle = textStyle;
  copy->widthFactor = widthFactor;
  copy->oblique = oblique;
  copy->backward = backward;
  copy->upsideDown = upsideDown;
  copy->measuredExtents = measuredExtents;
  copy->measured = measured;
  copy->measuredText = measuredText;
  copy->measuredStyle = measuredStyle;
  copy->measuredKey = measuredKey;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double TextEntity::distanceTo(Vector2 p) const { return distanceToPoints(gripPoints(), p); }

Vector2 TextEntity::closestPoint(Vector2 p) const { return nearestOfPoints(gripPoints(), p); }

std::vector<Vector2> TextEntity::gripPoints() const {
  if (fit != 0) return {position, fitEnd};
  return {position};
}

void TextEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) position = target;
  else if (index == 1 && fit != 0) fitEnd = target;
}

// Multi-line text

void MTextEntity::transform(const math::Matrix4& m) { position = mapPoint(m, position); }

std::unique_ptr<Entity> MTextEntity::clone() const {
  auto copy = std::make_unique<MTextEntity>(position, width, height, content);
  copy->rotation = rotation;
  copy->attachment = attachment;
  copy->lineSpacingFactor = lineSpacingFactor;
  copy->textStyle = textStyle;
  copy->bgFlags = bgFlags;
  copy->bgColor = bgColor;
  copy->bgScale = bgScale;
  copy->bgTransparency = bgTransparency;
  copy->columns = columns;
  copy->definedHeight = definedHeight;
  if (cachedWidthFactor()) {
    copy->cacheWidthFactor(cachedWidth, cachedFont);
    copy->measuredKey = measuredKey;
  }
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double MTextEntity::distanceTo(Vector2 p) const { return math::distance(p, position); }

void MTextEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) position = target;
}

}  // namespace torv::engine
