/*
 * Writes ACIS-backed entities (3D solids, bodies, regions and surfaces) as DXF modeler-geometry
 * records, and falls back to closed light-weight polylines for a region that cannot become one.
 * writeSolidRecord gets the ACIS bytes, writes the header, the GUID and the groups for the
 * entity's kind, and records the current entity handle and a pointer to those bytes in the writer
 * context's ACIS records. writeRegionRecords first asks regionAsAcis for a solid. regionAsAcis
 * reuses the solid the region was read from while its geometry is unchanged, and otherwise builds
 * a sheet body from the normalised loops. The built solid is kept alive in the context and takes
 * over the region's planned handle; only when no solid results is each loop written as its own
 * polyline.
 */
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dxf_planar_regions.hpp"
#include "dxf_write_3d_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/surface_data.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/profile.hpp"

namespace torv::io::dxf {
namespace {

using engine::SolidKind;

constexpr std::string_view kNilGuid = "{00000000-0000-0000-0000-000000000000}";
// 127 bytes become 254 hex digits, the most one 310 line carries.
constexpr std::size_t kCurveBytesPerLine = 127;

// The record's ACIS bytes: its own binary data, else its text read and
// written again, kept by the running write. Null when neither gives any, or
// when text would need converting outside a write (nothing could keep it).
const std::vector<std::uint8_t>* solidAcisBytes(const engine::Solid3DEntity& solid, WriterContext* c) {
  // Binary data wins over text, and the returned pointer then refers into the entity itself.
  if (!solid.sab.empty()) return &solid.sab;
  if (c == nullptr) return nullptr;
  // Text makes a full round trip: it is parsed into a body, written back to SAT lines, then
  // converted to binary. Any failing step drops the solid.
  const core::Result<geom::Body> body = geom::acis::toBody({}, solid.sat);
  if (core::isError(body)) return nullptr;
  const core::Result<std::vector<std::string>> lines = geom::acis::fromBody(core::valueOf(body));
  if (core::isError(lines)) return nullptr;
  std::optional<std::vector<std::uint8_t>> bytes = geom::acis::satToSab(core::valueOf(lines));
  if (!bytes) return nullptr;
  // The context owns the converted bytes, so the pointer handed back still has an owner once this
  // call returns.
  c->convertedAcisData.push_back(std::move(*bytes));
  return &c->convertedAcisData.back();
}

// Surfaces take their name from the surface data; every other kind, Solid3D included, writes
// 3DSOLID.
std::string solidRecordName(const engine::Solid3DEntity& solid) {
  switch (solid.kind) {
    case SolidKind::Body: return "BODY";
    case SolidKind::Region: return "REGION";
    case SolidKind::Surface: return surfaceRecordName(solid.surface);
    default: return "3DSOLID";
  }
}

// An unknown surface name falls back to the generic AcDbSurface marker.
std::string_view surfaceSubclass(std::string_view recordName) {
  if (recordName == "PLANESURFACE") return "AcDbPlaneSurface";
  if (recordName == "SWEPTSURFACE") return "AcDbSweptSurface";
  if (recordName == "NURBSURFACE") return "AcDbNurbSurface";
  if (recordName == "EXTRUDEDSURFACE") return "AcDbExtrudedSurface";
  if (recordName == "REVOLVEDSURFACE") return "AcDbRevolvedSurface";
  if (recordName == "LOFTEDSURFACE") return "AcDbLoftedSurface";
  return "AcDbSurface";
}

// Each curve writes its type under the field's code, its bit count under 90, then its bytes in
// chunks of 127. For example, 300 bytes give three 310 lines of 127, 127 and 46 bytes.
void writeSurfaceCurves(std::ostream& out, std::int32_t code, const std::vector<engine::EmbeddedEntity>& curves) {
  for (const engine::EmbeddedEntity& curve : curves) {
    writeInt(out, code, curve.type);
    writeInt(out, 90, curve.bits);
    for (std::size_t start = 0; start < curve.data.size(); start += kCurveBytesPerLine) {
      writeString(out, 310, bytesToHex(curve.data, start, kCurveBytesPerLine));
    }
  }
}

// `layout` is one row of the class's field table.
void writeSurfaceField(std::ostream& out, const auto& layout, const engine::SurfaceField& field) {
  // Point fields use code, code+10 and code+20 for x, y and z, so code 10 gives 10, 20 and 30.
  // Matrix fields repeat one code for every value, and any type not listed is written as an
  // integer.
  const std::int32_t code = layout.code;
  switch (layout.valueType) {
    case engine::SurfaceValueType::Real: writeDoubleG17(out, code, field.d); break;
    case engine::SurfaceValueType::Point:
      writeDoubleG17(out, code, field.p.x);
      writeDoubleG17(out, code + 10, field.p.y);
      writeDoubleG17(out, code + 20, field.p.z);
      break;
    case engine::SurfaceValueType::Matrix:
      for (const double value : field.m) writeDoubleG17(out, code, value);
      break;
    case engine::SurfaceValueType::Curves: writeSurfaceCurves(out, code, field.curves); break;
    default: writeInt(out, code, field.i); break;
  }
}

void writeSurfaceGroups(std::ostream& out, const engine::Solid3DEntity& solid, std::string_view recordName) {
  writeString(out, 100, "AcDbSurface");
  writeInt(out, 71, solid.surface.u);
  writeInt(out, 72, solid.surface.v);
  // Plain and plane surfaces stop after the u/v counts; the other surfaces go on to write their
  // subclass marker and fields.
  if (recordName == "SURFACE" || recordName == "PLANESURFACE") return;
  writeString(out, 100, surfaceSubclass(recordName));
  // The record name is the class only when the fields match its layout.
  const auto& layout = engine::surfaceFieldLayout(recordName);
  // Fields are read in step with the layout rows, so the surface must hold at least layout.size()
  // fields.
  for (std::size_t j = 0; j < layout.size(); ++j) writeSurfaceField(out, layout[j], solid.surface.fields[j]);
}

// Comparison is exact: loop count, vertex count, equal bulge vectors, then x and y of each vertex.
bool sameRegionLoops(const std::vector<engine::RegionLoop>& a, const std::vector<engine::RegionLoop>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].vertices.size() != b[i].vertices.size() || a[i].bulges != b[i].bulges) return false;
    for (std::size_t k = 0; k < a[i].vertices.size(); ++k) {
      if (!(a[i].vertices[k].x == b[i].vertices[k].x && a[i].vertices[k].y == b[i].vertices[k].y)) return false;
    }
  }
  return true;
}

bool sameVector(const math::Vector3& a, const math::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The solid the region was read from, while the region still has the loops,
// normal and elevation it was made with.
std::unique_ptr<engine::Solid3DEntity> cachedRegionSolid(const engine::RegionEntity& region) {
  // With no source, or any change to the loops, normal or elevation, the region is rebuilt rather
  // than reusing the cached solid.
  const engine::RegionSource* source = region.source.get();
  if (source == nullptr || !sameRegionLoops(source->loops, region.loops) || !sameVector(source->normal, region.normal) ||
      !(source->elevation == region.elevation)) {
    return nullptr;
  }
  const auto* cached = dynamic_cast<const engine::Solid3DEntity*>(source->solid.get());
  if (cached == nullptr) return nullptr;
  // The cached solid is cloned so the source stays untouched; the copy then takes the region's
  // properties.
  std::unique_ptr<engine::Entity> copy = cached->clone();
  std::unique_ptr<engine::Solid3DEntity> solid(static_cast<engine::Solid3DEntity*>(copy.release()));
  solid->copyPropertiesFrom(region, true);
  return solid;
}

// One NaN or infinite coordinate or bulge rejects the whole region. Bulges past the vertex count
// are not checked.
bool regionLoopsFinite(const engine::RegionEntity& region) {
  for (const engine::RegionLoop& loop : region.loops) {
    for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
      if (!std::isfinite(loop.vertices[i].x) || !std::isfinite(loop.vertices[i].y)) return false;
      if (i < loop.bulges.size() && !std::isfinite(loop.bulges[i])) return false;
    }
  }
  return true;
}

// Each loop except the last is forced onto the next free handle; the last keeps the handle planned
// for the region. Only the last writes the region's own xdata alongside its loop-index item.
void writeRegionLoopRecord(std::ostream& out, const engine::RegionEntity& region, std::size_t index) {
  WriterContext* c = currentWriter();
  const auto count = static_cast<std::int32_t>(region.loops.size());
  const bool last = index + 1 == region.loops.size();
  if (c != nullptr && !last) c->forcedHandle = handleToHex(nextFreeHandle(*c));
  const engine::RegionLoop& loop = region.loops[index];
  writeString(out, 0, "LWPOLYLINE");
  writeEntityHeader(out, region, "AcDbPolyline");
  writeInt(out, 90, static_cast<std::int32_t>(loop.vertices.size()));
  // Flag 1 marks every loop as closed.
  writeInt(out, 70, 1);
  for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
    writeDouble(out, 10, loop.vertices[i].x);
    writeDouble(out, 20, loop.vertices[i].y);
    // A missing bulge counts as a straight segment, and a zero bulge is not written.
    const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
    if (bulge != 0 || std::isnan(bulge)) writeDouble(out, 42, bulge);
  }
  auto item = regionLoopXdata(static_cast<std::int32_t>(index), count);
  if (last) writeXdata(out, region, {std::move(item)});
  else writeXdataRecords(out, {std::move(item)});
}

}  // namespace

void writeSolidRecord(std::ostream& out, const engine::Solid3DEntity& solid) {
  WriterContext* c = currentWriter();
  const std::vector<std::uint8_t>* bytes = solidAcisBytes(solid, c);
  // When no ACIS bytes can be had, the record is skipped entirely and counted in solidsLeftOut.
  if (bytes == nullptr) {
    if (c != nullptr) ++c->solidsLeftOut;
    return;
  }
  const std::string recordName = solidRecordName(solid);
  writeString(out, 0, recordName);
  writeEntityHeader(out, solid, "AcDbModelerGeometry");
  // Group 290 says whether a GUID is present; without one, the nil GUID is still written under
  // group 2.
  writeInt(out, 290, solid.guid.empty() ? 0 : 1);
  writeString(out, 2, solid.guid.empty() ? kNilGuid : std::string_view(solid.guid));
  // The bytes are tied to the handle of the entity whose header was just written.
  if (c != nullptr) c->acisRecords.emplace_back(c->currentEntityHandle, bytes);
  if (solid.kind == SolidKind::Surface) {
    writeSurfaceGroups(out, solid, recordName);
  } else if (solid.kind == SolidKind::Solid3D) {
    writeString(out, 100, "AcDb3dSolid");
    // No history object is written for a solid yet.
    writeString(out, 350, "0");
  }
  writeXdata(out, solid);
}

// A null result tells the caller to fall back to writing the region as polylines.
std::unique_ptr<engine::Solid3DEntity> regionAsAcis(const engine::RegionEntity& region) {
  if (auto cached = cachedRegionSolid(region)) return cached;
  // The kernel is not handed loops it cannot place.
  if (!regionLoopsFinite(region)) return nullptr;
  std::vector<geom::ProfileLoop> kept;
  for (const engine::RegionLoop& loop : region.loops) {
    geom::ProfileLoop profile;
    profile.points = loop.vertices;
    profile.bulges = loop.bulges;
    // Only the first loop is flagged as first to normaliseRegionLoop. Loops left with fewer than
    // two points are dropped, and a region with none left gives null.
    normaliseRegionLoop(profile.points, profile.bulges, kept.empty());
    if (profile.points.size() >= 2) kept.push_back(std::move(profile));
  }
  if (kept.empty()) return nullptr;
  const engine::Ocs ocs = engine::ocsFromNormal(region.normal);
  // The frame origin lies on the OCS z axis at the region's elevation; for example, normal (0,0,1)
  // and elevation 5 give an origin of (0,0,5).
  const geom::Frame frame{ocs.zAxis * region.elevation, ocs.zAxis, ocs.xAxis};
  const core::Result<geom::Body> body = geom::makeRegion(frame, kept);
  if (core::isError(body)) return nullptr;
  auto solid = std::make_unique<engine::Solid3DEntity>();
  solid->kind = SolidKind::Region;
  if (core::isError(solid->setBody(core::valueOf(body)))) return nullptr;
  // Storing a sheet makes the solid a surface or a body.
  solid->kind = SolidKind::Region;
  solid->copyPropertiesFrom(region, true);
  return solid;
}

void writeRegionRecords(std::ostream& out, const engine::RegionEntity& region) {
  if (std::unique_ptr<engine::Solid3DEntity> made = regionAsAcis(region)) {
    // Shared ownership lets the context keep the built solid alive, since its ACIS record points
    // at bytes inside this solid.
    const std::shared_ptr<const engine::Entity> solid(std::move(made));
    if (WriterContext* c = currentWriter(); c != nullptr) {
      if (const auto planned = c->entityHandles.find(&region); planned != c->entityHandles.end()) {
        // The built solid inherits the handle planned for the region, so anything that refers to
        // the region's handle finds the record actually written.
        c->entityHandles[solid.get()] = planned->second;
      }
      c->keptEntities.push_back(solid);
    }
    writeEntity(out, *solid);
    return;
  }
  // Without a solid, each loop becomes its own LWPOLYLINE record.
  for (std::size_t i = 0; i < region.loops.size(); ++i) writeRegionLoopRecord(out, region, i);
}

}  // namespace torv::io::dxf
