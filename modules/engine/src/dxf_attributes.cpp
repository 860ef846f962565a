/*
 * Builds block references from INSERT records and turns each ATTRIB that follows an INSERT into an
 * attribute of that reference. buildInsertKind marks the new reference as the record's last
 * insert. buildAttributeKind gathers the ATTRIB's values, and readAttribute maps its position,
 * rotation, height, width and slant back through the reference's insertion, rotation and scale
 * into the block's coordinates. When the block cannot be found yet, the reference id and the
 * attribute's index are queued in the read state.
 */
#include <cmath>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dxf_read_state.hpp"

// An ATTRIB after an INSERT becomes an attribute of that block reference,
// its drawing coordinates taken back into the block's own.
namespace torv::io::dxf {
namespace {

constexpr double kAttributeRadiansPerDegree = 0.017453292519943295;
constexpr double kAttributeTwoPi = 6.283185307179586;

engine::Color attributeColor(std::int32_t index, std::int32_t trueColor) {
  // A non-negative true colour wins over the index; its three low bytes are red, green and blue,
  // so 0xFF8000 gives (255, 128, 0).
  if (trueColor >= 0) {
    return engine::Color::fromRgb(static_cast<std::uint8_t>((trueColor >> 16) & 0xFF),
                                  static_cast<std::uint8_t>((trueColor >> 8) & 0xFF),
                                  static_cast<std::uint8_t>(trueColor & 0xFF));
  }
  // Index 0 is by block, 1 to 255 is an indexed colour, and anything else, 256 included, is by
  // layer.
  if (index == 0) return engine::Color::byBlock();
  if (index >= 1 && index <= 255) return engine::Color::fromIndex(static_cast<std::uint8_t>(index));
  return engine::Color::byLayer();
}

// A mirrored ATTRIB's rotation read in the world plane, in degrees.
double mirroredRotation(double degrees) {
  // Negates the angle and wraps it into [0, 2π), and a result within 1e-12 of 2π counts as 0: 30°
  // gives 330°, -90° gives 90°, and 0° stays 0.
  double r = std::fmod(-degrees * kAttributeRadiansPerDegree, kAttributeTwoPi);
  if (r < 0) r += kAttributeTwoPi;
  if (r > kAttributeTwoPi - 1e-12) r = 0;
  return r / kAttributeRadiansPerDegree;
}

}  // namespace

double attributeScaleRatio(const engine::BlockReferenceEntity& reference) noexcept {
  const double sx = std::fabs(reference.scaleX);
  const double sy = std::fabs(reference.scaleY);
  // The ratio of the scale magnitudes; a zero scale on either axis gives 1, so no division by zero
  // follows. Scales 2 and -4 give 0.5.
  return sx > 0 && sy > 0 ? sx / sy : 1.0;
}

void readAttribute(engine::BlockReferenceEntity& reference, const engine::Drawing& drawing,
                   const AttributeValues& values) {
  double rotationDegrees = values.rotationDegrees;
  std::int32_t generation = values.generation;
  double x = values.x;
  // A negative normal mirrors the text: the rotation is mirrored, the generation bit of value 2 is
  // toggled and x is negated.
  if (values.negativeNormal) {
    rotationDegrees = mirroredRotation(rotationDegrees);
    generation ^= 2;
    x = -x;
  }
  const engine::Block* block = reference.block;
  // A reference with no resolved block, as inside BLOCKS, looks the block up by name.
  if (block == nullptr) block = drawing.blocks.findByName(reference.blockName);
  math::Vector2 base;
  if (block != nullptr) {
    base = block->basePoint;
  } else {
    // Without a block the base stays (0,0). The index queued is the attribute count before
    // addAttribute, which is the index the new attribute takes.
    readState().pendingAttributes.emplace_back(reference.id, reference.attributes.size());
  }
  const double u = reference.rotation;
  const math::Vector2 d = math::Vector2{x, values.y} - reference.insertion;
  // Rotates the offset from the insertion point by -u, undoing the reference's rotation: with
  // insertion (0,0), rotation 90°, point (0,2) and unit scales, the local point is (2,0).
  double localX = d.x * std::cos(u) + d.y * std::sin(u);
  double localY = -d.x * std::sin(u) + d.y * std::cos(u);
  // A zero scale is left undivided rather than dividing by zero.
  if (reference.scaleX != 0) localX /= reference.scaleX;
  if (reference.scaleY != 0) localY /= reference.scaleY;

  engine::BlockAttribute attribute;
  attribute.tag = values.tag;
  attribute.value = values.value;
  attribute.position = math::Vector2{localX, localY} + base;
  // Height defaults to 2.5; a given height is divided by |scaleY|, so it matches the drawn height
  // once the reference scales it back.
  attribute.textHeight = 2.5;
  if (values.height > 0) {
    attribute.textHeight = reference.scaleY != 0 ? values.height / std::fabs(reference.scaleY) : values.height;
  }
  // The rotation in drawing space, in radians, minus the reference's rotation gives the rotation
  // within the block.
  attribute.rotation = rotationDegrees * kAttributeRadiansPerDegree - u;
  attribute.textStyle = values.style.empty() ? "Standard" : values.style;
  attribute.invisible = (values.flags & 1) != 0;
  attribute.layer = values.layer.empty() ? "0" : values.layer;
  attribute.color = attributeColor(values.colorIndex, values.trueColor);
  attribute.hAlign = values.hAlign;
  attribute.vAlign = values.vAlign;
  attribute.setGenerationFlags(generation);
  const double ratio = attributeScaleRatio(reference);
  // Width and oblique absorb non-uniform scale: with ratio 0.5 a width of 1 becomes 2, and the
  // tangent of the oblique angle is divided by the same ratio.
  attribute.widthFactor = (values.widthFactor > 0 ? values.widthFactor : 1.0) / ratio;
  attribute.oblique = std::atan(std::tan(values.obliqueDegrees * kAttributeRadiansPerDegree) / ratio);
  reference.addAttribute(attribute);
}

std::unique_ptr<engine::Entity> buildInsertKind(PendingEntity& r, bool inBlocks) {
  auto reference = std::make_unique<engine::BlockReferenceEntity>();
  reference->blockName = r.name2;
  reference->insertion = {r.x10, r.y20};
  // A zero scale or rotation keeps the reference's default.
  if (r.real41 != 0) reference->scaleX = r.real41;
  if (r.real42 != 0) reference->scaleY = r.real42;
  if (r.angle50 != 0) reference->rotation = r.angle50 * kAttributeRadiansPerDegree;
  // Array fields are set only when a count exceeds 1; a count of 0 or below then becomes 1.
  if (r.int70 > 1 || r.int71 > 1) {
    reference->rows = std::max(r.int71, 1);
    reference->columns = std::max(r.int70, 1);
    reference->rowSpacing = r.real45;
    reference->columnSpacing = r.real44;
  }
  // Inside BLOCKS the block pointer is left unset, since the target block may not be in the table
  // yet.
  if (!inBlocks) reference->block = r.drawing.blocks.findByName(reference->blockName);
  applyCommonProperties(*reference, r, entityElevation(r.kind, r.elevation38, r.z30));
  if (!r.handle360.empty()) readState().pendingInsertDictionaries.emplace_back(reference->id, r.handle360);
  // Following ATTRIB records attach to this reference until another INSERT replaces it or
  // lastInsert is cleared.
  r.lastInsert = reference->id;
  r.lastInsertEntity = reference.get();
  return reference;
}

std::unique_ptr<engine::Entity> buildAttributeKind(PendingEntity& r, bool) {
  // An ATTRIB with no INSERT before it, or one whose INSERT was forgotten, is dropped.
  if (r.lastInsert == 0 || r.lastInsertEntity == nullptr) return nullptr;
  AttributeValues values;
  values.tag = r.name2;
  values.value = r.text;
  values.x = r.x10;
  values.y = r.y20;
  // The 11/21 alignment point replaces 10/20 only when it is present and textAlignmentFromDxf
  // returns true.
  if (r.has11 && textAlignmentFromDxf(r.int72, r.int74, values.hAlign, values.vAlign)) {
    values.x = r.x11;
    values.y = r.y21;
  }
  values.height = r.real40;
  values.rotationDegrees = r.angle50;
  values.style = r.styleName;
  values.flags = r.int70;
  values.layer = r.layer;
  values.colorIndex = r.color;
  values.trueColor = r.trueColor;
  values.generation = r.int71;
  values.widthFactor = r.real41;
  values.obliqueDegrees = r.angle51;
  values.negativeNormal = isNegativeZNormal(r.extrusionX, r.extrusionY, r.extrusionZ);
  readAttribute(*r.lastInsertEntity, r.drawing, values);
  // Always nullptr, because the attribute lives inside the reference rather than as an entity of
  // its own.
  return nullptr;
}

}  // namespace torv::io::dxf
