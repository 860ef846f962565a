/*
 * Estimates the geometry of an attribute definition from its tag text. definitionTagBox sizes a
 * box at 0.6 of the height per byte of tag, scales it by the width factor, and shifts it by the
 * alignment codes. bounds and closestPoint turn that box by the rotation about the position.
 * transform maps the position and the two text axes: the image of the along axis gives the
 * rotation, the image of the across axis gives the height, and a mirroring map flips backward.
 */
#include "torv/engine/attribute_definition.hpp"

#include "plane_math.hpp"
#include "torv/engine/angle.hpp"

namespace torv::engine {
namespace {

// The tag's text box in the definition's own frame: x from the alignment
// point along the text, y across it.
struct DefinitionTagBox {
  double x0 = 0;
  double x1 = 0;
  double y0 = 0;
  double y1 = 0;
};

// Tag "AB" at height 10 with factor 1 gives w=12. hAlign 2 then puts x from -12 to 0. vAlign 1
// raises the box by h/3, 2 centres it on the point, and 3 hangs it fully below.
DefinitionTagBox definitionTagBox(const AttributeDefinitionEntity& d) {
  const double h = d.textHeight;
  // A width factor that is missing or not positive counts as 1.
  const double k = d.widthFactor && *d.widthFactor > 0 ? *d.widthFactor : 1.0;
  const double w = static_cast<double>(d.tag.size()) * h * 0.6 * k;
  double x0 = 0;
  if (d.hAlign == 1) x0 = -w / 2;
  if (d.hAlign == 2) x0 = -w;
  double y0 = 0;
  if (d.vAlign == 1) y0 = h / 3;
  if (d.vAlign == 2) y0 = -h / 2;
  if (d.vAlign == 3) y0 = -h;
  DefinitionTagBox box{x0, x0 + w, y0, y0 + h};
  // backward mirrors the box across the y axis, and upsideDown mirrors it across the x axis.
  if (d.backward) box = {-box.x1, -box.x0, box.y0, box.y1};
  if (d.upsideDown) box = {box.x0, box.x1, -box.y1, -box.y0};
  return box;
}

math::Vector2 definitionTurned(math::Vector2 p, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

math::Bounds2 AttributeDefinitionEntity::bounds() const {
  const DefinitionTagBox box = definitionTagBox(*this);
  math::Bounds2 bounds;
  for (const math::Vector2 corner :
       {math::Vector2{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}}) {
    bounds.add(position + definitionTurned(corner, rotation));
  }
  return bounds;
}

void AttributeDefinitionEntity::transform(const math::Matrix4& m) {
  const math::Vector2 moved = mapPoint(m, position);
  // a and b are the images of unit vectors along and across the text.
  const math::Vector2 a = mapPoint(m, position + math::Vector2{std::cos(rotation), std::sin(rotation)}) - moved;
  const math::Vector2 b = mapPoint(m, position + math::Vector2{-std::sin(rotation), std::cos(rotation)}) - moved;
  position = moved;
  rotation = std::atan2(a.y, a.x);
  // Only the across direction sets the height, so a uniform scale of 2 doubles it.
  textHeight *= b.length();
  // A negative cross product means m mirrors. The text is then turned half a turn and flagged
  // backward so that it still reads along a.
  if (a.x * b.y - a.y * b.x < 0) {
    rotation = normalizeAngle(rotation + kPi);
    backward = !backward;
  }
}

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

math::Vector2 AttributeDefinitionEntity::closestPoint(math::Vector2 p) const {
  const DefinitionTagBox box = definitionTagBox(*this);
  const math::Vector2 local = definitionTurned(p - position, -rotation);
  // The point is clamped to the box in the text's own frame and turned back. A point inside the
  // box returns itself.
  return position + definitionTurned({clampTo(local.x, box.x0, box.x1), clampTo(local.y, box.y0, box.y1)}, rotation);
}

double AttributeDefinitionEntity::distanceTo(math::Vector2 p) const { return Entity::distanceTo(p); }

// Every grip index moves the position.
void AttributeDefinitionEntity::moveGrip(std::size_t, math::Vector2 target) { position = target; }

}  // namespace torv::engine
