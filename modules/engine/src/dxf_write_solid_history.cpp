/*
 * Builds the solid history objects of solids. historyOfSolid turns a primitive, sweep, revolve or
 * loft record into a SolidHistory. writeSolidHistoryLink, called while the solid itself is
 * written, draws three handles, writes the solid's 350 pointer and queues a PendingHistory on the
 * context. writeSolidHistoryObjects later writes each queued entry as a history object, an
 * evaluation graph and one node, so it must run after all the entities are written. Profile curves
 * that have no stored encoding are packed by CurveBitWriter and written in hex chunks.
 */
#include "dxf_write_solid_history.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/ocs.hpp"

namespace torv::io::dxf {
namespace {

// The bit stream of a light-weight polyline record: bits fill each byte from
// its most significant one.
class CurveBitWriter {
 public:
  // The low count bits go out most significant first, e.g. bits(1, 2) writes 0 and then 1.
  void bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bit(((value >> i) & 1U) != 0);
  }
  // Bytes go out least significant first, each from its top bit.
  void rawBytes(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bits(static_cast<std::uint32_t>((value >> (8 * i)) & 0xFFU), 8);
  }
  // A two-bit prefix: 2 for 0, 1 followed by one byte for 1 to 255, and otherwise 0 followed by
  // two raw bytes. For example, 300 gives prefix 0 and then bytes 0x2C and 0x01; a negative value
  // goes out as its 16-bit two's complement.
  void bitShort(std::int32_t value) {
    if (value == 0) return bits(2, 2);
    if (value >= 1 && value <= 255) return bits(1, 2), bits(static_cast<std::uint32_t>(value), 8);
    bits(0, 2);
    rawBytes(static_cast<std::uint16_t>(value), 2);
  }
  // The same scheme as bitShort, with four raw bytes in the long case.
  void bitLong(std::int32_t value) {
    if (value == 0) return bits(2, 2);
    if (value >= 1 && value <= 255) return bits(1, 2), bits(static_cast<std::uint32_t>(value), 8);
    bits(0, 2);
    rawBytes(static_cast<std::uint32_t>(value), 4);
  }
  // Only +0.0 takes the short zero; -0.0 goes out whole.
  void bitDouble(double value) {
    // Prefix 2 stands for +0.0 and 1 for 1.0; any other value is prefix 0 followed by the eight
    // bytes of its IEEE bits.
    if (value == 0.0 && !std::signbit(value)) return bits(2, 2);
    if (value == 1.0) return bits(1, 2);
    bits(0, 2);
    rawDouble(value);
  }
  void rawDouble(double value) { rawBytes(std::bit_cast<std::uint64_t>(value), 8); }

  // The last byte's unused low bits stay 0.
  [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  void bit(bool on) {
    // A fresh zero byte starts at every multiple of 8 bits, and a set bit is placed in it at 0x80
    // shifted right by its position.
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (on) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80U >> (used_ % 8)));
    ++used_;
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

std::int32_t countOf(std::size_t size) {
  // Sizes beyond INT32_MAX are clamped to it.
  return static_cast<std::int32_t>(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

struct PrimitiveClass {
  std::string_view kind;
  std::string_view className;
};

// The record kinds that have a history class, matched by exact name.
constexpr PrimitiveClass kPrimitiveClasses[] = {
    {"Box", "ACSH_BOX_CLASS"},       {"Wedge", "ACSH_WEDGE_CLASS"},   {"Cylinder", "ACSH_CYLINDER_CLASS"},
    {"Cone", "ACSH_CONE_CLASS"},     {"Sphere", "ACSH_SPHERE_CLASS"}, {"Torus", "ACSH_TORUS_CLASS"},
    {"Pyramid", "ACSH_PYRAMID_CLASS"},
};

// The dimensions by kind and the offset of the node's centre along z.
struct PrimitiveValues {
  // The dimensions in the order the node writes them, from group 40 on.
  std::vector<double> values;
  // How far the transform's origin is lifted along the local z axis from the record's origin.
  double centreOffset = 0;
  // Set only for pyramids.
  std::int32_t sides = 0;
};

std::optional<PrimitiveValues> cylinderOrConeValues(const engine::PrimitiveRecord& r) {
  const double height = r.value("Height");
  // Circular cylinders give {height, r, r, r}; elliptic ones give {height, minor, major, minor}.
  if (r.kindName == "Cylinder") {
    if (r.has("Radius")) {
      const double radius = r.value("Radius");
      return PrimitiveValues{{height, radius, radius, radius}, height / 2};
    }
    const double minor = r.value("Minor radius");
    return PrimitiveValues{{height, minor, r.value("Major radius"), minor}, height / 2};
  }
  // Circular cones give {height, base, base, top}. For elliptic cones the top is scaled by minor /
  // major, e.g. base minor 1, base major 2 and top major 4 give a top of 2; a zero major radius
  // gives a top of 0.
  if (r.has("Base radius")) {
    const double base = r.value("Base radius");
    return PrimitiveValues{{height, base, base, r.value("Top radius")}, height / 2};
  }
  const double minor = r.value("Base minor radius");
  const double major = r.value("Base major radius");
  const double top = major > 0 ? r.value("Top major radius") * minor / major : 0.0;
  return PrimitiveValues{{height, minor, major, top}, height / 2};
}

// A side count that is not finite or leaves 32 bits gives no history.
std::optional<PrimitiveValues> pyramidValues(const engine::PrimitiveRecord& r) {
  // Rounding first makes 5.6 sides count as 6; NaN and infinities fail the finiteness test.
  const double sides = std::round(r.value("Number of sides"));
  if (!std::isfinite(sides) || sides < std::numeric_limits<std::int32_t>::min() ||
      sides > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  const double height = r.value("Height");
  return PrimitiveValues{{height, r.value("Inscribed base radius"), r.value("Inscribed top radius")}, height / 2,
                         static_cast<std::int32_t>(sides)};
}

std::optional<PrimitiveValues> historyPrimitiveValues(const engine::PrimitiveRecord& r) {
  const std::string& kind = r.kindName;
  // Boxes and wedges are lifted by half their height; spheres and tori keep their origin; other
  // kinds give no history.
  if (kind == "Box" || kind == "Wedge") {
    const double height = r.value("Height");
    return PrimitiveValues{{r.value("Length"), r.value("Width"), height}, height / 2};
  }
  if (kind == "Cylinder" || kind == "Cone") return cylinderOrConeValues(r);
  if (kind == "Sphere") return PrimitiveValues{{r.value("Radius")}, 0};
  if (kind == "Torus") return PrimitiveValues{{r.value("Torus radius"), r.value("Tube radius")}, 0};
  if (kind == "Pyramid") return pyramidValues(r);
  return std::nullopt;
}

void writeChunkedBytes(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
  // At most 127 bytes per 310 group, the last one shorter; no bytes give no group.
  constexpr std::size_t kChunk = 127;
  for (std::size_t start = 0; start < bytes.size(); start += kChunk) {
    writeString(out, 310, bytesToHex(bytes, start, kChunk));
  }
}

// Owned by the solid, this object hard-points to its graph through group 360.
void writeHistoryObject(std::ostream& out, const PendingHistory& p) {
  writeString(out, 0, "ACSH_HISTORY_CLASS");
  writeString(out, 5, p.historyHandle);
  writeString(out, 330, p.ownerHandle);
  writeString(out, 100, "AcDbShHistory");
  writeInt(out, 90, 33);
  writeInt(out, 91, 427);
  writeString(out, 360, p.graphHandle);
  writeInt(out, 92, 1);
  writeInt(out, 280, 0);
  writeInt(out, 281, 0);
}

// The graph is owned by the history object and hard-points to the single node; its four 92 groups
// are all -1.
void writeGraphObject(std::ostream& out, const PendingHistory& p) {
  writeString(out, 0, "ACAD_EVALUATION_GRAPH");
  writeString(out, 5, p.graphHandle);
  writeString(out, 330, p.historyHandle);
  writeString(out, 100, "AcDbEvalGraph");
  writeInt(out, 96, 1);
  writeInt(out, 97, 1);
  writeInt(out, 91, 0);
  writeInt(out, 93, 32);
  writeInt(out, 95, 1);
  writeString(out, 360, p.nodeHandle);
  for (int i = 0; i < 4; ++i) writeInt(out, 92, -1);
}

void writeVersionPair(std::ostream& out) {
  writeInt(out, 90, 33);
  writeInt(out, 91, 427);
}

// Groups 50 to 55 are angle codes, so those six values go out in degrees.
void writeNodeCommon(std::ostream& out, const PendingHistory& p, const WriterContext& context) {
  writeString(out, 0, p.history.className);
  writeString(out, 5, p.nodeHandle);
  writeString(out, 330, p.graphHandle);
  writeString(out, 100, "AcDbEvalExpr");
  writeInt(out, 90, 1);
  writeInt(out, 98, 33);
  writeInt(out, 99, 427);
  writeString(out, 100, "AcDbShHistoryNode");
  writeVersionPair(out);
  // A 16-entry transform fills codes 40 to 55.
  for (std::size_t i = 0; i < p.history.transform.size(); ++i) {
    const double value = p.history.transform[i];
    writeDoubleG17(out, static_cast<std::int32_t>(40 + i), i >= 10 ? exactDegrees(value) : value);
  }
  writeInt(out, 62, 256);
  writeInt(out, 92, p.index);
  // The 347 material pointer is written only when the context holds a handle under the exact key
  // "BYLAYER".
  if (const auto material = context.materialHandles.find("BYLAYER"); material != context.materialHandles.end()) {
    writeString(out, 347, material->second);
  }
  writeString(out, 100, "AcDbShPrimitive");
}

void writeLoftNode(std::ostream& out, const engine::LoftRecord& loft) {
  writeString(out, 100, "AcDbShLoft");
  writeVersionPair(out);
  // Each section prefers its stored encoded entity and is re-encoded from its profile only when it
  // has none.
  writeInt(out, 92, countOf(loft.sections.size()));
  for (std::size_t k = 0; k < loft.sections.size(); ++k) {
    if (k < loft.sectionEntities.size() && loft.sectionEntities[k]) {
      writeCurveData(out, *loft.sectionEntities[k], 93, 94);
    } else {
      writeCurveData(out, loft.sections[k], 93, 94);
    }
  }
  // Group 95 counts both guide lists together; the encoded guides go out first.
  writeInt(out, 95, countOf(loft.guideEntities.size() + loft.guideCurves.size()));
  for (const engine::EncodedCurve& guide : loft.guideEntities) writeCurveData(out, guide, 96, 97);
  for (const engine::ProfileRecord& guide : loft.guideCurves) writeCurveData(out, guide, 96, 97);
  // For the path: the stored entity, else the profile curve, else a lone 98 0.
  if (loft.pathEntity) {
    writeCurveData(out, *loft.pathEntity, 98, 99);
  } else if (loft.hasPathCurve) {
    writeCurveData(out, loft.pathCurve, 98, 99);
  } else {
    writeInt(out, 98, 0);
  }
  writeInt(out, 70, loft.normalOption);
  writeDoubleG17(out, 41, loft.draftAngles[0]);
  writeDoubleG17(out, 42, loft.draftAngles[1]);
  writeDoubleG17(out, 43, loft.draftMagnitudes[0]);
  writeDoubleG17(out, 44, loft.draftMagnitudes[1]);
  // The options take consecutive codes from 290 on, one per flag.
  for (std::size_t i = 0; i < loft.options.size(); ++i) {
    writeInt(out, static_cast<std::int32_t>(290 + i), loft.options[i] ? 1 : 0);
  }
}

// The code, code + 10 and code + 20 carry x, y and z, e.g. 10, 20 and 30, or 11, 21 and 31.
void writeHistoryPoint(std::ostream& out, std::int32_t code, const math::Vector3& point) {
  writeDoubleG17(out, code, point.x);
  writeDoubleG17(out, code + 10, point.y);
  writeDoubleG17(out, code + 20, point.z);
}

void writeRevolveNode(std::ostream& out, const engine::RevolveRecord& revolve) {
  writeString(out, 100, "AcDbShRevolve");
  writeVersionPair(out);
  writeHistoryPoint(out, 10, revolve.axisPoint);
  writeHistoryPoint(out, 11, revolve.axisDirection);
  writeDoubleG17(out, 40, revolve.angles[0]);
  writeDoubleG17(out, 41, revolve.angles[1]);
  if (revolve.sourceEntity) {
    writeCurveData(out, *revolve.sourceEntity, 92, 90);
  } else {
    writeCurveData(out, revolve.profile, 92, 90);
  }
  for (const std::int32_t code : {43, 44, 45, 46}) writeDoubleG17(out, code, 0.0);
  writeInt(out, 290, 1);
  writeInt(out, 291, 0);
}

void writeSweepNode(std::ostream& out, const engine::SweepRecord& sweep) {
  const bool extrusion = sweep.isExtrusion;
  writeString(out, 100, "AcDbShSweepBase");
  writeVersionPair(out);
  // Only an extrusion carries a direction vector here; a sweep gets zeros.
  writeHistoryPoint(out, 10, extrusion ? sweep.extrusionVector : math::Vector3{});
  if (sweep.sourceEntity) {
    writeCurveData(out, *sweep.sourceEntity, 92, 90);
  } else {
    writeCurveData(out, sweep.profile, 92, 90);
  }
  if (extrusion) {
    // An extrusion has no path curve, so group 93 is 0 and no curve data follows.
    writeInt(out, 93, 0);
  } else {
    writeCurveData(out, sweep.pathProfile, 93, 90);
  }
  writeDoubleG17(out, 42, extrusion ? sweep.extrusionValue : 0.0);
  writeDoubleG17(out, 43, 0.0);
  writeDoubleG17(out, 44, 0.0);
  writeDoubleG17(out, 45, sweep.secondValue);
  writeDoubleG17(out, 48, sweep.firstValue);
  writeDoubleG17(out, 49, 0.0);
  // Every matrix entry repeats the same code, 46 for the first matrix and 47 for the second.
  for (const double value : sweep.firstMatrix) writeDoubleG17(out, 46, value);
  for (const double value : sweep.secondMatrix) writeDoubleG17(out, 47, value);
  writeInt(out, 290, 1);
  writeInt(out, 70, extrusion ? 0 : sweep.sweepOption);
  writeInt(out, 71, 2);
  // Group 292 is the inverse of the first flag, and group 294 can be 1 only for a sweep.
  writeInt(out, 292, sweep.sweepFlags[0] ? 0 : 1);
  writeInt(out, 293, sweep.sweepFlags[1] ? 1 : 0);
  writeInt(out, 294, !extrusion && sweep.sweepFlags[2] ? 1 : 0);
  writeInt(out, 295, 1);
  writeInt(out, 296, extrusion ? 0 : 1);
  writeHistoryPoint(out, 11, math::Vector3{});
  writeString(out, 100, extrusion ? "AcDbShExtrusion" : "AcDbShSweep");
}

std::string_view primitiveMarker(std::string_view className) {
  if (className == "ACSH_BOX_CLASS") return "AcDbShBox";
  if (className == "ACSH_WEDGE_CLASS") return "AcDbShWedge";
  if (className == "ACSH_SPHERE_CLASS") return "AcDbShSphere";
  if (className == "ACSH_TORUS_CLASS") return "AcDbShTorus";
  if (className == "ACSH_PYRAMID_CLASS") return "AcDbShPyramid";
  // Cylinders and cones both fall through to here; cones get their own marker after the values.
  return "AcDbShCylinder";
}

void writePrimitiveNode(std::ostream& out, const SolidHistory& history) {
  writeString(out, 100, primitiveMarker(history.className));
  writeVersionPair(out);
  const std::vector<double>& values = history.values;
  // A three-value pyramid puts its side count in group 92 between its height (40) and its radii
  // (41 and 42); any other node numbers its values from 40 on.
  if (history.className == "ACSH_PYRAMID_CLASS" && values.size() == 3) {
    writeDoubleG17(out, 40, values[0]);
    writeInt(out, 92, history.sides);
    writeDoubleG17(out, 41, values[1]);
    writeDoubleG17(out, 42, values[2]);
  } else {
    for (std::size_t i = 0; i < values.size(); ++i) writeDoubleG17(out, static_cast<std::int32_t>(40 + i), values[i]);
  }
  if (history.className == "ACSH_CONE_CLASS") writeString(out, 100, "AcDbShCone");
}

}  // namespace

// The axes are normalized and y is taken as z × x. No history is given unless both normalized axes
// are longer than 0.5 and perpendicular to within 1e-6. The transform is a row-major 4 x 4 matrix
// with x, y and z as its columns and the lifted origin as its translation.
std::optional<SolidHistory> historyOfPrimitive(const engine::PrimitiveRecord& record) {
  const math::Vector3 z = record.zAxis.normalized();
  const math::Vector3 x = record.xAxis.normalized();
  const math::Vector3 y = cross(z, x).normalized();
  if (!(z.length() > 0.5) || !(x.length() > 0.5) || !(std::fabs(dot(z, x)) <= 1e-6)) return std::nullopt;
  const auto kind = std::find_if(std::begin(kPrimitiveClasses), std::end(kPrimitiveClasses),
                                 [&](const PrimitiveClass& entry) { return entry.kind == record.kindName; });
  if (kind == std::end(kPrimitiveClasses)) return std::nullopt;
  std::optional<PrimitiveValues> values = historyPrimitiveValues(record);
  if (!values) return std::nullopt;
  const math::Vector3 o = record.origin + z * values->centreOffset;
  SolidHistory history;
  history.className = std::string(kind->className);
  history.transform = {x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z, 0, 0, 0, 1};
  history.values = std::move(values->values);
  history.sides = values->sides;
  return history;
}

// Sweeps, revolves and lofts take their transform straight from the record and keep a copy of it
// for their node.
SolidHistory historyOfSweep(const engine::SweepRecord& record) {
  SolidHistory history;
  history.className = record.isExtrusion ? "ACSH_EXTRUSION_CLASS" : "ACSH_SWEEP_CLASS";
  history.transform = record.matrix;
  history.sweep = record;
  return history;
}

SolidHistory historyOfRevolve(const engine::RevolveRecord& record) {
  SolidHistory history;
  history.className = "ACSH_REVOLVE_CLASS";
  history.transform = record.matrix;
  history.revolve = record;
  return history;
}

SolidHistory historyOfLoft(const engine::LoftRecord& record) {
  SolidHistory history;
  history.className = "ACSH_LOFT_CLASS";
  history.transform = record.matrix;
  history.loft = record;
  return history;
}

// The flags are 512 for closed, 4 for a width, 8 for an elevation, 1 for a tilted normal and 16
// for bulges. The elevation is the last point's distance along the OCS z axis, and each point goes
// out as two raw doubles of its OCS x and y. For example, an open flat curve on +z at elevation 0
// with no width and no bulges has flags 0 and starts with prefix 2.
std::vector<std::uint8_t> encodeProfileCurve(const engine::ProfileRecord& curve) {
  const engine::Ocs ocs = engine::ocsFromNormal(curve.normal);
  const double elevation = curve.points.empty() ? 0.0 : dot(curve.points.back(), ocs.zAxis);
  // Any normal differing from (0, 0, 1) by more than 1e-15 counts as tilted, including a non-unit
  // +z normal.
  const bool tilted = (curve.normal - math::Vector3{0, 0, 1}).length() > 1e-15;
  std::int32_t flags = curve.closed ? 512 : 0;
  if (curve.constantWidth != 0) flags += 4;
  if (elevation != 0) flags += 8;
  if (tilted) flags += 1;
  if (!curve.bulges.empty()) flags += 16;
  CurveBitWriter writer;
  writer.bitShort(flags);
  if (flags & 4) writer.bitDouble(curve.constantWidth);
  if (flags & 8) writer.bitDouble(elevation);
  if (flags & 1) {
    writer.bitDouble(curve.normal.x);
    writer.bitDouble(curve.normal.y);
    writer.bitDouble(curve.normal.z);
  }
  writer.bitLong(countOf(curve.points.size()));
  if (flags & 16) writer.bitLong(countOf(curve.bulges.size()));
  for (const math::Vector3& point : curve.points) {
    writer.rawDouble(dot(point, ocs.xAxis));
    writer.rawDouble(dot(point, ocs.yAxis));
  }
  for (const double bulge : curve.bulges) writer.bitDouble(bulge);
  return writer.take();
}

std::optional<SolidHistory> historyOfSolid(const engine::Entity& solid) {
  // The first record present decides, in the order primitive, sweep, revolve, loft; a primitive
  // that is rejected gives no history even if other records exist.
  if (const auto primitive = solid.primitiveRecord()) return historyOfPrimitive(*primitive);
  if (const auto sweep = solid.sweepRecord()) return historyOfSweep(*sweep);
  if (const auto revolve = solid.revolveRecord()) return historyOfRevolve(*revolve);
  if (const auto loft = solid.loftRecord()) return historyOfLoft(*loft);
  return std::nullopt;
}

void writeCurveData(std::ostream& out, const engine::EncodedCurve& data, std::int32_t code,
                    std::int32_t bitCountCode) {
  writeInt(out, code, data.type);
  writeInt(out, bitCountCode, data.bits);
  writeChunkedBytes(out, data.data);
}

void writeCurveData(std::ostream& out, const engine::ProfileRecord& curve, std::int32_t code,
                    std::int32_t bitCountCode) {
  std::vector<std::uint8_t> bytes = encodeProfileCurve(curve);
  // The bit count covers whole bytes, padding included, e.g. 3 bytes give 24.
  const std::int32_t bits = countOf(bytes.size() * 8);
  writeCurveData(out, engine::EncodedCurve{77, bits, std::move(bytes)}, code, bitCountCode);
}

// Must be called while the solid is being written, since the owner is the context's current entity
// handle. Without a history, the 350 pointer is "0" and nothing is queued.
void writeSolidHistoryLink(std::ostream& out, WriterContext& context, const engine::Entity& solid) {
  std::optional<SolidHistory> history = historyOfSolid(solid);
  if (!history) {
    writeString(out, 350, "0");
    return;
  }
  PendingHistory pending;
  // The handles are drawn in the order history, graph, node.
  pending.historyHandle = handleToHex(nextFreeHandle(context));
  pending.graphHandle = handleToHex(nextFreeHandle(context));
  pending.nodeHandle = handleToHex(nextFreeHandle(context));
  pending.ownerHandle = context.currentEntityHandle;
  pending.history = std::move(*history);
  // The 1-based position of this entry in the queue, written as the node's group 92.
  pending.index = countOf(context.pendingHistories.size() + 1);
  writeString(out, 350, pending.historyHandle);
  context.pendingHistories.push_back(std::move(pending));
}

void writeSolidHistoryObjects(std::ostream& out, const PendingHistory& pending, const WriterContext& context) {
  writeHistoryObject(out, pending);
  writeGraphObject(out, pending);
  // The node's tail depends on which record the history holds: loft first, then revolve, then
  // sweep, else the primitive values.
  writeNodeCommon(out, pending, context);
  const SolidHistory& history = pending.history;
  if (history.loft) {
    writeLoftNode(out, *history.loft);
  } else if (history.revolve) {
    writeRevolveNode(out, *history.revolve);
  } else if (history.sweep) {
    writeSweepNode(out, *history.sweep);
  } else {
    writePrimitiveNode(out, history);
  }
}

void writeSolidHistoryObjects(std::ostream& out, const WriterContext& context) {
  // The objects are written in queue order, which is the order in which the solids were written.
  for (const PendingHistory& pending : context.pendingHistories) writeSolidHistoryObjects(out, pending, context);
}

}  // namespace torv::io::dxf
