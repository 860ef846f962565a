/*
 * Decodes one viewport entity from a bit stream into a new ViewportEntity, reading every field in
 * a fixed order, so each read depends on the ones before it. Twist and snap angles arrive in
 * radians and are stored in degrees. The frozen-layer count is handed back through the out
 * parameter and is not kept on the entity. From R2007 on, an extra grid short and a trailing UCS
 * block are read. The on flag and the 0/1 status are both derived from one status bit.
 */
#include "torv/dwg/viewport_decoder.hpp"

#include "decode_fields.hpp"

namespace kdraw::dwg {

namespace {

// Status bit 17: the viewport is off.
constexpr std::uint32_t kViewportOffBit = 0x20000;

// Two raw doubles, x first and then y; each read advances the reader, so the four pairs in
// decodeViewport must stay in this order.
Point2 readViewportPair(BitReader& data) {
  Point2 pair;
  pair.x = data.readRawDouble();
  pair.y = data.readRawDouble();
  return pair;
}

// The R2007+ block that follows the status word; its fields are read in this order and are filled
// only when the caller asks for them.
void readViewportUcs(BitReader& data, ViewportEntity& viewport) {
  viewport.renderMode = data.readRawChar();
  viewport.ucsIconAtOrigin = data.readBit() != 0;
  viewport.ucsPerViewport = data.readBit() != 0;
  viewport.ucsOrigin = data.read3BitDouble();
  viewport.ucsXAxis = data.read3BitDouble();
  viewport.ucsYAxis = data.read3BitDouble();
  viewport.elevation = data.readBitDouble();
  viewport.ucsOrthoType = static_cast<std::int16_t>(data.readBitShort());
  viewport.shadePlotMode = static_cast<std::int16_t>(data.readBitShort());
}

}  // namespace

std::unique_ptr<ViewportEntity> decodeViewport(BitReader& data, bool r2007Plus, std::int32_t& frozenLayerCount) {
  auto viewport = std::make_unique<ViewportEntity>();
  viewport->center = data.read3BitDouble();
  viewport->width = data.readBitDouble();
  viewport->height = data.readBitDouble();
  viewport->viewTarget = data.read3BitDouble();
  viewport->viewDirection = data.read3BitDouble();
  // Multiplying converts radians to degrees; a stored pi/2 becomes 90.
  viewport->twistAngle = data.readBitDouble() * detail::kDegreesPerRadian;
  viewport->viewHeight = data.readBitDouble();
  viewport->lensLength = data.readBitDouble();
  viewport->frontClip = data.readBitDouble();
  viewport->backClip = data.readBitDouble();
  viewport->snapAngle = data.readBitDouble() * detail::kDegreesPerRadian;
  viewport->viewCenter = readViewportPair(data);
  viewport->snapBase = readViewportPair(data);
  viewport->snapSpacing = readViewportPair(data);
  viewport->gridSpacing = readViewportPair(data);
  // Read only to move the reader past it; the value is dropped.
  data.readBitShort();  // circle zoom
  if (r2007Plus) data.readBitShort();  // major grid lines
  // Returned to the caller through the out parameter instead of being stored on the viewport.
  frozenLayerCount = static_cast<std::int32_t>(data.readBitLong());
  const std::uint32_t status = data.readBitLong();
  viewport->statusFlags = static_cast<std::int32_t>(status);
  // From R2007 the plot style sheet's name lives in the string stream, so
  // the data goes on; before, the name stands here and nothing more is read.
  if (r2007Plus) readViewportUcs(data, *viewport);
  // A status of 0x20000 gives on false and status 0; a status of 0 gives on true and status 1.
  // Other bits only reach statusFlags.
  const bool on = (status & kViewportOffBit) == 0;
  viewport->on = on;
  viewport->status = on ? 1 : 0;
  return viewport;
}

}  // namespace kdraw::dwg
