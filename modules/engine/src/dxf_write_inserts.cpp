/*
 * Writes block inserts and attribute definitions as DXF group-code records. writeInsertRecords
 * writes an INSERT header, or the array subclass when the reference is an array, and the scale and
 * rotation only when they differ from their defaults. It then writes the array counts and spacings
 * and the xdata. If the reference carries attributes, it writes one ATTRIB record per attribute
 * and a closing SEQEND, all owned by the insert's handle. Attribute positions are mapped through
 * the reference's block transform, while ATTDEF records stay in their own coordinates. Justified
 * text gets a computed first alignment point plus the original point, using a width that is
 * measured when possible and estimated otherwise.
 */
#include <cmath>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/text_codes.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::io::dxf {
namespace {

// Used whenever no measured width is available: a 5-code-point value at height 2 is estimated at 5
// × 2 × 0.6 = 6 units wide.
constexpr double kEstimatedCharacterWidth = 0.6;  // of the height, per code point

double codePointCount(const std::string& text) {
  // Counts the code points returned by decodeTextCodes rather than the bytes of the string.
  return static_cast<double>(engine::decodeTextCodes(text, 0).codePoints.size());
}

// The definition's default value as the installed text measure sees it in
// its style's font, else estimated from its code points.
double attributeDefinitionWidth(const engine::AttributeDefinitionEntity& definition) {
  // Measuring needs both a current writer, which supplies the drawing's style fonts, and an
  // installed measure; if either is missing the estimate below is used.
  const WriterContext* c = currentWriter();
  const engine::TextMeasure& measure = engine::defaultTextMeasure();
  if (c != nullptr && measure) {
    const engine::TextFontSpec font = engine::applyTextOverrides(c->drawing.textFontSpec(definition.textStyle),
                                                                 definition.widthFactor, definition.oblique, 1);
    const auto extents = measure(font, engine::decodeTextCodes(definition.defaultValue, 0).codePoints);
    // When glyphs draw something, the right edge of the ink is used; otherwise the advance is
    // used. Both are scaled by the text height. A null result falls through to the estimate.
    if (extents && extents->hasInk) return extents->maxX * definition.textHeight;
    if (extents) return extents->advance * definition.textHeight;
  }
  return codePointCount(definition.defaultValue) * definition.textHeight * kEstimatedCharacterWidth;
}

// Backward adds 2 and upside down adds 4, so both give 6 and neither gives 0, which callers leave
// unwritten.
std::int32_t attributeGenerationFlags(bool backward, bool upsideDown) { return (backward ? 2 : 0) + (upsideDown ? 4 : 0); }

std::string insertHandleText(const engine::Entity& reference) {
  // During a writer run, the context's current entity handle is used so that ATTRIB and SEQEND
  // owners match the handle the INSERT was written with. Outside a run, the reference's own handle
  // is used in hex, or "0" when it has none.
  if (const WriterContext* c = currentWriter(); c != nullptr) return c->currentEntityHandle;
  return reference.handle != 0 ? handleToHex(reference.handle) : std::string("0");
}

void writeAttributeColour(std::ostream& out, const engine::Color& colour) {
  const std::int32_t index = aciOfColour(colour);
  // Index 256 is left out. An RGB colour writes its true-colour value in addition to whatever
  // index was written.
  if (index != 256) writeInt(out, 62, index);
  if (colour.method == engine::ColorMethod::Rgb) writeInt(out, 420, rgbOf(colour));
}

double degreesWithinTurn(double radians) {
  // fmod keeps the sign of its input, so -90° becomes -90 and then 270; 450° becomes 90.
  double degrees = std::fmod(radians * kDegreesPerRadian, 360.0);
  if (degrees < 0) degrees += 360.0;
  return degrees;
}

void writeAttribute(std::ostream& out, const engine::BlockReferenceEntity& reference,
                    const engine::BlockAttribute& attribute, const std::string& owner) {
  writeSubRecordHeader(out, "ATTRIB", attribute.layer.empty() ? "0" : attribute.layer, owner);
  writeAttributeColour(out, attribute.color);
  writeString(out, 100, "AcDbText");
  // Only the position goes through the block transform. The height scales by |scaleY| alone, and
  // the rotation adds the reference's rotation.
  const math::Vector2 p = reference.blockTransform().transformPoint(attribute.position);
  const double h = std::abs(reference.scaleY) * attribute.textHeight;
  const double a = attribute.rotation + reference.rotation;
  const bool justified = attribute.hAlign != 0 || attribute.vAlign != 0;
  // Attribute widths here are always estimated from code points, never measured. Unjustified text
  // uses the mapped position itself as the first point.
  const math::Vector2 first =
      justified ? textAlignmentPoint(p, a, h, codePointCount(attribute.value) * h * kEstimatedCharacterWidth,
                                     attribute.hAlign, attribute.vAlign, attribute.backward, attribute.upsideDown)
                : p;
  writePlanePoint(out, 10, first, reference.elevation);
  writeDouble(out, 40, h);
  writeString(out, 1, attribute.value);
  // Rotations within 1e-9 of zero are omitted; all others are written as degrees in [0, 360).
  if (std::abs(a) > 1e-9) writeDouble(out, 50, degreesWithinTurn(a));
  const double sx = std::abs(reference.scaleX);
  const double sy = std::abs(reference.scaleY);
  writeTextWidthAndOblique(out, attribute.textStyle, attribute.widthFactor, attribute.oblique,
                           sx == 0 || sy == 0 ? 1.0 : sx / sy);
  writeString(out, 7, textStyleNameFor(attribute.textStyle));
  if (const std::int32_t flags = attributeGenerationFlags(attribute.backward, attribute.upsideDown); flags != 0) {
    writeInt(out, 71, flags);
  }
  if (justified) {
    if (attribute.hAlign != 0) writeInt(out, 72, attribute.hAlign);
    // The second point is the unadjusted mapped position and is written only for justified text.
    writePlanePoint(out, 11, p, reference.elevation);
  }
  writeString(out, 100, "AcDbAttribute");
  writeInt(out, 280, 0);
  writeString(out, 2, attribute.tag);
  writeInt(out, 70, attribute.invisible ? 1 : 0);
  if (attribute.vAlign != 0) writeInt(out, 74, attribute.vAlign);
  writeInt(out, 280, 0);
}

}  // namespace

// Unlike attributes, the definition's position is not transformed, and its width is measured
// through attributeDefinitionWidth when possible.
void writeAttributeDefinitionRecord(std::ostream& out, const engine::AttributeDefinitionEntity& definition) {
  writeString(out, 0, "ATTDEF");
  writeEntityHeader(out, definition, "AcDbText");
  const bool justified = definition.hAlign != 0 || definition.vAlign != 0;
  const math::Vector2 first =
      justified ? textAlignmentPoint(definition.position, definition.rotation, definition.textHeight,
                                     attributeDefinitionWidth(definition), definition.hAlign, definition.vAlign,
                                     definition.backward, definition.upsideDown)
                : definition.position;
  writePlanePoint(out, 10, first, definition.elevation);
  writeDouble(out, 40, definition.textHeight);
  writeString(out, 1, definition.defaultValue);
  // Written in degrees whenever the rotation is nonzero, without being wrapped into one turn.
  if (definition.rotation != 0) writeDouble(out, 50, definition.rotation * kDegreesPerRadian);
  writeTextWidthAndOblique(out, definition.textStyle, definition.widthFactor, definition.oblique, 1);
  writeString(out, 7, definition.textStyle);
  if (const std::int32_t flags = attributeGenerationFlags(definition.backward, definition.upsideDown); flags != 0) {
    writeInt(out, 71, flags);
  }
  if (justified) {
    if (definition.hAlign != 0) writeInt(out, 72, definition.hAlign);
    writePlanePoint(out, 11, definition.position, definition.elevation);
  }
  writeString(out, 100, "AcDbAttributeDefinition");
  writeString(out, 2, definition.tag);
  writeString(out, 3, definition.prompt);
  // Invisible adds 1, constant 2, verify 4 and preset 8; an invisible preset definition gives 9.
  writeInt(out, 70, (definition.invisible ? 1 : 0) + (definition.constant ? 2 : 0) + (definition.verify ? 4 : 0) +
                        (definition.preset ? 8 : 0));
  if (definition.vAlign != 0) writeInt(out, 74, definition.vAlign);
  writeXdata(out, definition);
}

void writeInsertRecords(std::ostream& out, const engine::BlockReferenceEntity& reference) {
  writeString(out, 0, "INSERT");
  writeEntityHeader(out, reference, reference.isArray() ? "AcDbMInsertBlock" : "AcDbBlockReference");
  const std::string owner = insertHandleText(reference);
  const bool attributed = !reference.attributes.empty();
  // Written only when at least one attribute exists, matching the early return before the ATTRIB
  // loop.
  if (attributed) writeInt(out, 66, 1);
  writeString(out, 2, reference.blockName);
  writePlanePoint(out, 10, reference.insertion, reference.elevation);
  // NaN differs from every value, so it is written.
  if (reference.scaleX != 1) writeDouble(out, 41, reference.scaleX);
  if (reference.scaleY != 1) writeDouble(out, 42, reference.scaleY);
  if (reference.rotation != 0) writeDouble(out, 50, reference.rotation * kDegreesPerRadian);
  if (reference.isArray()) {
    writeInt(out, 70, reference.columns);
    writeInt(out, 71, reference.rows);
    writeDouble(out, 44, reference.columnSpacing);
    writeDouble(out, 45, reference.rowSpacing);
  }
  writeXdata(out, reference);
  if (!attributed) return;
  for (const engine::BlockAttribute& attribute : reference.attributes) writeAttribute(out, reference, attribute, owner);
  // The SEQEND uses the reference's own layer as given, with the same owner as the ATTRIB records.
  writeSubRecordHeader(out, "SEQEND", reference.layer, owner);
}

}  // namespace torv::io::dxf
