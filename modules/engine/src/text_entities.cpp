/*
 * Works out where a single-line text sits and how it reacts to edits. textBoxOf builds the text's
 * box in its own frame. The box comes from the cached measured extents when they are still valid,
 * otherwise from an estimate of 0.6 heights per code point. The box is then shifted for alignment
 * and mirrored for the backward and upside-down flags. bounds and closestPoint turn that box by
 * the rotation about the insertion point, while transform, moveGrip and clone keep position,
 * fitEnd, rotation and the mirror flags consistent.
 */
#include "torv/engine/text_entities.hpp"

#include <cmath>

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "torv/engine/angle.hpp"
#include "torv/engine/text_codes.hpp"

namespace torv::engine {

using math::Vector2;

// Single-line text

namespace {

// The text's box in its own frame: origin at the insertion point, x along
// the baseline.
struct TextBox {
  // Lower-left (x0, y0) and upper-right (x1, y1) in drawing units; the flips below keep x0 <= x1
  // and y0 <= y1.
  double x0, y0, x1, y1;
};

// Ignores the width factor; for example three code points at height 2.5 give 0.6 * 2.5 * 3 = 4.5.
double estimatedWidth(const TextEntity& text) {
  const auto count = static_cast<double>(decodeTextCodes(text.content, 0).codePoints.size());
  return 0.6 * text.height * count;
}

TextBox textBoxOf(const TextEntity& text) {
  const double h = text.height;
  // Alignment 1 shifts the box left by half its width and 2 by the full width; any other value
  // keeps the insertion point at the left.
  const double cx = text.hAlign == 1 ? -0.5 : (text.hAlign == 2 ? -1.0 : 0.0);
  // A bottom-aligned insertion point lies a third of the height below the baseline.
  const double dy = text.vAlign == 1 ? 1.0 / 3 : (text.vAlign == 2 ? -0.5 : (text.vAlign == 3 ? -1.0 : 0.0));
  const auto measured = text.cachedExtents();
  TextBox box{};
  // With ink the horizontal shift uses the ink's right edge rather than the advance; for example
  // minX 0.05, maxX 1.8, h 2 and hAlign 2 give s = -3.6 and x from -3.5 to 0.
  if (measured && measured->hasInk) {
    const double s = cx * (measured->maxX * h);
    box = {measured->minX * h + s, measured->minY * h + dy * h, measured->maxX * h + s, measured->maxY * h + dy * h};
  } else {
    // Without ink the box runs one full height up from the shifted baseline and its width is the
    // measured advance, or the estimate when nothing was measured.
    const double w = measured ? measured->advance * h : estimatedWidth(text);
    const double s = cx * w;
    box = {s, dy * h, w + s, h + dy * h};
  }
  // Each flip mirrors across an axis through the insertion point.
  if (text.backward) box = {-box.x1, box.y0, -box.x0, box.y1};
  if (text.upsideDown) box = {box.x0, -box.y1, box.x1, -box.y0};
  return box;
}

}  // namespace

// Each corner of the turned box is added, so the result is the axis-aligned hull of the rotated
// rectangle.
math::Bounds2 TextEntity::bounds() const {
  const TextBox box = textBoxOf(*this);
  const Vector2 along = Vector2::fromAngle(rotation);
  const Vector2 across{-along.y, along.x};
  math::Bounds2 result;
  for (const Vector2 corner : {Vector2{box.x0, box.y0}, Vector2{box.x1, box.y0}, Vector2{box.x1, box.y1},
                               Vector2{box.x0, box.y1}})
    result.add(position + along * corner.x + across * corner.y);
  return result;
}

// Unit steps along and across the text are mapped, so the rotation follows the image of the
// baseline direction and the height scales only with the across direction; a stretch along the
// baseline leaves the height unchanged.
void TextEntity::transform(const math::Matrix4& m) {
  const Vector2 p = mapPoint(m, position);
  const Vector2 x = mapPoint(m, position + Vector2::fromAngle(rotation)) - p;
  const Vector2 y = mapPoint(m, position + Vector2{-std::sin(rotation), std::cos(rotation)}) - p;
  position = p;
  rotation = angleOf(x);
  height *= y.length();
  fitEnd = mapPoint(m, fitEnd);
  // A mirror keeps the text readable from the same side: turned half round
  // and written backward.
  if (math::cross(x, y) < 0) {
    rotation = normalizeAngle(rotation + kPi);
    backward = !backward;
  }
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
  // A measurement that no longer belongs to the text stays stale in the copy.
  copy->measuredExtents = measuredExtents;
  copy->measured = measured;
  copy->measuredText = measuredText;
  copy->measuredStyle = measuredStyle;
  copy->measuredKey = measuredKey;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// closestPoint returns p itself for points inside the box, so the distance there is 0.
double TextEntity::distanceTo(Vector2 p) const { return math::distance(p, closestPoint(p)); }

Vector2 TextEntity::closestPoint(Vector2 p) const {
  const TextBox box = textBoxOf(*this);
  const Vector2 along = Vector2::fromAngle(rotation);
  const Vector2 across{-along.y, along.x};
  const Vector2 d = p - position;
  // Projects the offset onto the text axes and clamps it to the box.
  const double u = clampTo(math::dot(d, along), box.x0, box.x1);
  const double v = clampTo(math::dot(d, across), box.y0, box.y1);
  return position + along * u + across * v;
}

std::vector<Vector2> TextEntity::gripPoints() const { return {position}; }

// The index is ignored because there is a single grip; fitEnd moves by the same offset, so the fit
// span keeps its length and direction.
void TextEntity::moveGrip(std::size_t, Vector2 target) {
  fitEnd = fitEnd + (target - position);
  position = target;
}

// Takes the same width choice as textBoxOf but measures from the insertion point, ignoring minX,
// alignment and the mirror flags.
double TextEntity::writtenWidth() const {
  const auto measured = cachedExtents();
  if (measured && measured->hasInk) return measured->maxX * height;
  if (measured) return measured->advance * height;
  return estimatedWidth(*this);
}

}  // namespace torv::engine
