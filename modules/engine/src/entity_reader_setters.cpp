/*
 * Setters that turn raw values from a file reader into entity and block state, applying the rules
 * for those values instead of copying them. Block flags become an xref type and status. MText
 * background values change the entity only when the flags are non-zero. Spline heights are moved
 * in from the caller, whose vector is always left empty afterwards.
 */
#include <cmath>

#include "torv/engine/block.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"

// Setters through which file readers give entities and blocks values that
// come with rules of their own.
namespace torv::engine {

void Block::setFlags(std::int32_t flags) {
  // Bit 4 clear means no xref: the type becomes 0 and xrefStatus keeps its old value.
  if ((flags & 4) == 0) {
    xrefType = 0;
    return;
  }
  // For example flags 12 (bits 4 and 8) give xrefType 2 and, since bit 32 is clear, xrefStatus 3;
  // flags 36 give type 1 and status 0.
  xrefType = (flags & 8) != 0 ? 2 : 1;
  xrefStatus = (flags & 32) != 0 ? 0 : 3;
}

void MTextEntity::setBackground(std::int32_t flags, std::int32_t colourIndex, std::int32_t trueColour, double scale,
                                std::int32_t transparency) {
  // Zero flags mean no background, so the colour, scale and transparency already set are kept.
  if (flags == 0) return;
  bgFlags = flags;
  // A true colour of 0 or more wins over the index: 0x123456 gives red 0x12, green 0x34, blue
  // 0x56. An index outside 0 to 256 with no true colour leaves bgColor unchanged.
  if (trueColour >= 0) {
    bgColor = Color::fromRgb(static_cast<std::uint8_t>((trueColour >> 16) & 0xFF),
                             static_cast<std::uint8_t>((trueColour >> 8) & 0xFF),
                             static_cast<std::uint8_t>(trueColour & 0xFF));
  } else if (colourIndex == 256) {
    bgColor = Color::byLayer();
  } else if (colourIndex == 0) {
    bgColor = Color::byBlock();
  } else if (colourIndex >= 1 && colourIndex <= 255) {
    bgColor = Color::fromIndex(static_cast<std::uint8_t>(colourIndex));
  }
  // A scale of 0 or less keeps the previous scale.
  if (scale > 0) bgScale = scale;
  bgTransparency = transparency;
}

void SplineEntity::setControlPointZ(std::vector<double>&& values) {
  std::vector<double> taken = std::move(values);
  // A moved-from vector is only guaranteed valid, so it is cleared to leave the caller's vector
  // surely empty.
  values.clear();
  // Heights count only when there is exactly one per control point; otherwise controlZ and
  // elevation stay as they were.
  if (taken.empty() || taken.size() != controlPoints.size()) return;
  bool flat = true;
  // All heights within 1e-12 of the first count as one height, and that case keeps the spline's
  // plain elevation rather than a list.
  for (const double z : taken) flat = flat && std::fabs(z - taken.front()) <= 1e-12;
  if (flat) return;
  controlZ = std::move(taken);
  // The points carry their own heights now.
  elevation = 0;
}

void SplineEntity::setFitPointZ(std::vector<double>&& values) {
  // Unlike the control heights, fit heights are taken with no size or flatness check.
  fitZ = std::move(values);
  values.clear();
}

}  // namespace torv::engine
