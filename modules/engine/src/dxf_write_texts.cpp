/*
 * Writes TEXT entity records and the groups of shape entities. It also provides helpers that
 * resolve text style names, write width and oblique groups only when they differ from defaults,
 * and turn a justified text position into its first alignment point. Style data is read from the
 * current writer's drawing. With no writer or no matching style, "Standard" and the default width
 * and angle are used.
 */
#include <cmath>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_style.hpp"

namespace torv::io::dxf {
namespace {

// Returns null when there is no current writer or the name has no style.
const engine::TextStyle* drawingTextStyle(std::string_view name) {
  const WriterContext* c = currentWriter();
  return c != nullptr ? c->drawing.textStyles.findByName(name) : nullptr;
}

}  // namespace

math::Vector2 textAlignmentPoint(math::Vector2 alignment, double rotation, double height, double width,
                                 std::int32_t horizontal, std::int32_t vertical, bool backward, bool upsideDown) {
  // The point is shifted by fractions of width and height, mirrored for backward or upside-down
  // text and then rotated. Example: horizontal 1, width 10, rotation 0 moves it 5 left; vertical
  // 3, height 2 moves it 2 down; vertical 1 moves it up height/3.
  const double fh = horizontal == 1 ? -0.5 : horizontal == 2 ? -1.0 : 0.0;
  const double fv = vertical == 1 ? 1.0 / 3.0 : vertical == 2 ? -0.5 : vertical == 3 ? -1.0 : 0.0;
  const double dx = fh * width * (backward ? -1 : 1);
  const double dy = fv * height * (upsideDown ? -1 : 1);
  const double cosR = std::cos(rotation);
  const double sinR = std::sin(rotation);
  return {alignment.x + dx * cosR - dy * sinR, alignment.y + dx * sinR + dy * cosR};
}

void writeTextWidthAndOblique(std::ostream& out, std::string_view styleName, std::optional<double> widthFactor,
                              std::optional<double> oblique, double scale) {
  // The width is the style's factor when positive, else 1, and a positive override replaces it. An
  // oblique override replaces the style angle. A scale other than 1 multiplies the width and
  // stretches the oblique tangent; for example, 45° with scale 2 becomes atan 2, about 63.4°.
  double width = 1;
  double angle = 0;
  if (const engine::TextStyle* style = drawingTextStyle(styleName); style != nullptr) {
    if (style->widthFactor > 0) width = style->widthFactor;
    angle = style->obliqueAngle;
  }
  if (widthFactor && *widthFactor > 0) width = *widthFactor;
  if (oblique) angle = *oblique;
  if (scale > 0 && std::abs(scale - 1) > 1e-12) {
    width *= scale;
    angle = std::atan(std::tan(angle) * scale);
  }
  if (std::abs(width - 1) > 1e-12) writeDouble(out, 41, width);
  if (std::abs(angle) > 1e-12) writeDouble(out, 51, angle * kDegreesPerRadian);
}

std::string textStyleNameFor(std::string_view styleName) {
  const engine::TextStyle* style = drawingTextStyle(styleName);
  // Returns the name as the drawing stores it, or "Standard" when there is no such style.
  return style != nullptr ? style->name : std::string("Standard");
}

void writeTextRecord(std::ostream& out, const engine::TextEntity& text) {
  writeString(out, 0, "TEXT");
  writeEntityHeader(out, text, "AcDbText");
  writeThickness(out, text);
  const bool justified = text.hAlign != 0 || text.vAlign != 0;
  // Justified text writes the computed alignment point first and its own position as the second
  // point. Unjustified fitted text writes 72 as 3 for fit 1, else 5, with fitEnd as the second
  // point.
  const math::Vector2 first =
      justified ? textAlignmentPoint(text.position, text.rotation, text.height, text.writtenWidth(), text.hAlign,
                                     text.vAlign, text.backward, text.upsideDown)
                : text.position;
  writePlanePoint(out, 10, first, text.elevation);
  writeDouble(out, 40, text.height);
  writeString(out, 1, text.content);
  if (text.rotation != 0) writeDouble(out, 50, text.rotation * kDegreesPerRadian);
  writeTextWidthAndOblique(out, text.textStyle, text.widthFactor, text.oblique, 1);
  writeString(out, 7, textStyleNameFor(text.textStyle));
  const std::int32_t generation = (text.backward ? 2 : 0) + (text.upsideDown ? 4 : 0);
  if (generation != 0) writeInt(out, 71, generation);
  if (justified) {
    if (text.hAlign != 0) writeInt(out, 72, text.hAlign);
    writePlanePoint(out, 11, text.position, text.elevation);
  } else if (text.fit != 0) {
    writeInt(out, 72, text.fit == 1 ? 3 : 5);
    writePlanePoint(out, 11, text.fitEnd, text.elevation);
  }
  writeString(out, 100, "AcDbText");
  // The vertical alignment belongs after the second subclass marker, so it is written here rather
  // than with 72.
  if (text.vAlign != 0) writeInt(out, 73, text.vAlign);
  writeXdata(out, text);
}

void writeShapeGroups(std::ostream& out, const engine::Entity& entity) {
  // The entity must be a shape. Rotation, width and oblique are written only when they are away
  // from 0, 1 and 0.
  const auto& shape = static_cast<const engine::ShapeEntity&>(entity);
  writeThickness(out, shape);
  writePlanePoint(out, 10, shape.position, shape.elevation);
  writeDouble(out, 40, shape.size);
  writeString(out, 2, shape.name);
  if (std::abs(shape.rotation) > 1e-12) writeDouble(out, 50, shape.rotation * kDegreesPerRadian);
  if (std::abs(shape.widthFactor - 1) > 1e-12) writeDouble(out, 41, shape.widthFactor);
  if (std::abs(shape.oblique) > 1e-12) writeDouble(out, 51, shape.oblique * kDegreesPerRadian);
}

}  // namespace torv::io::dxf
