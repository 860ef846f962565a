/*
 * Turns a pending dimension entity into a DimensionRecord, builds the engine dimension from it
 * against the drawing's dimension styles, and gives it the entity's common properties.
 */
#include <cmath>

#include "dxf_assembled.hpp"
#include "dxf_entities.hpp"
#include "torv/engine/dimension.hpp"

namespace torv::io::dxf {

std::unique_ptr<engine::Entity> buildDimensionKind(PendingEntity& r, bool) {
  DimensionRecord record;
  record.arc = r.kind == "ARC_DIMENSION";
  record.largeRadial = r.kind == "LARGE_RADIAL_DIMENSION";
  if (record.arc) {
    record.arcStart = r.real40;
    record.arcEnd = r.real41;
    // Arc angles closer than 1e-12 count as equal, and placeArcDimension then keeps P13 as the
    // first extension point.
    record.arcAnglesDiffer = std::fabs(r.real40 - r.real41) > 1e-12;
    record.arcSecond70 = r.int70second;
  }
  record.flags = r.int70;
  record.p10 = {r.x10, r.y20};
  record.p11 = {r.x11, r.y21};
  record.p13 = {r.x13, r.y23};
  record.p14 = {r.x14, r.y24};
  record.p15 = {r.x15, r.y25};
  record.p16 = {r.x16, r.y26};
  record.real140 = r.real140;
  record.real41 = r.real41;
  record.real44 = r.real44;
  record.real45 = r.real45;
  record.a50 = r.angle50;
  record.a52 = r.angle52;
  record.a53 = r.angle53;
  record.has50 = r.has50;
  record.has52 = r.has52;
  record.has53 = r.has53;
  record.attachment = r.int71;
  record.t1 = r.text;
  record.t3 = r.text3;
  record.t4 = r.text4;
  // A negative Z extrusion marks the dimension mirrored, and buildDimension then reflects its
  // angles and user text.
  record.mirrored = isNegativeZNormal(r.extrusionX, r.extrusionY, r.extrusionZ);
  std::unique_ptr<engine::DimensionEntity> dimension = buildDimension(record, &r.drawing.dimStyles);
  applyCommonProperties(*dimension, r, entityElevation(r.kind, r.elevation38, r.z30));
  return dimension;
}

}  // namespace torv::io::dxf
