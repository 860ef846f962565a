/*
 * Decodes 3D faces, solids or traces, and shapes from a bit stream, each into a newly made entity.
 * Every field is read in its stored order, so changing any read shifts all the fields after it.
 * Shape angles are converted from radians to degrees as they are read.
 */
#include "torv/dwg/simple_entity_decoders.hpp"

#include "decode_fields.hpp"

namespace kdraw::dwg {

using detail::kDegreesPerRadian;

std::unique_ptr<Face3DEntity> decodeFace3D(BitReader& data) {
  auto face = std::make_unique<Face3DEntity>();
  // A set first bit means no invisible-edge flags follow at the end.
  const bool hasNoFlags = data.readBit() != 0;
  const bool zIsZero = data.readBit() != 0;
  Point3& first = face->corners[0];
  first.x = data.readRawDouble();
  first.y = data.readRawDouble();
  first.z = zIsZero ? 0.0 : data.readRawDouble();
  for (std::size_t i = 1; i < 4; ++i) {
    const Point3& previous = face->corners[i - 1];
    Point3& corner = face->corners[i];
    // Each later corner is read against the corresponding coordinate of the corner before it,
    // which serves as the default.
    corner.x = data.readBitDoubleDefault(previous.x);
    corner.y = data.readBitDoubleDefault(previous.y);
    corner.z = data.readBitDoubleDefault(previous.z);
  }
  if (!hasNoFlags) face->invisibleEdges = data.readBitShort();
  return face;
}

std::unique_ptr<SolidEntity> decodeSolidOrTrace(BitReader& data, bool isTrace) {
  auto solid = std::make_unique<SolidEntity>();
  solid->isTrace = isTrace;
  solid->thickness = data.readBitThickness();
  const double elevation = data.readBitDouble();
  // All four corners share the single elevation read before them.
  for (Point3& corner : solid->corners) {
    corner.x = data.readRawDouble();
    corner.y = data.readRawDouble();
    corner.z = elevation;
  }
  solid->normal = data.readBitExtrusion();
  return solid;
}

std::unique_ptr<ShapeEntity> decodeShape(BitReader& data) {
  auto shape = std::make_unique<ShapeEntity>();
  shape->insertionPoint = data.read3BitDouble();
  shape->size = data.readBitDouble();
  shape->rotation = data.readBitDouble() * kDegreesPerRadian;
  shape->widthFactor = data.readBitDouble();
  shape->oblique = data.readBitDouble() * kDegreesPerRadian;
  shape->thickness = data.readBitDouble();  // a plain BD here, not BT
  shape->number = data.readBitShort();
  shape->normal = data.read3BitDouble();  // a full 3BD, not BE
  return shape;
}

}  // namespace kdraw::dwg
