/*
 * Writes 2D polylines either as one LWPOLYLINE record or, when their stored fit records still
 * agree with the vertices, as a POLYLINE followed by VERTEX sub-records and a SEQEND. 3D polylines
 * always go out as POLYLINE, VERTEX and SEQEND. keepsPolylineVertices makes the choice between the
 * two forms. Sub-records name as their owner the handle of the entity being written, taken from
 * the write running on this thread when there is one.
 */
#include <cmath>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/polyline3d.hpp"

namespace torv::io::dxf {
namespace {

// Bit 16 of a fit record's group 70 flags; records with it set are passed over when fit records
// are matched against the polyline's vertices.
constexpr std::int32_t kFrameControlPoint = 16;

// Missing entries of the width and bulge lists read as 0, so those lists may be shorter than the
// vertex list.
double entryOr0(const std::vector<double>& values, std::size_t i) { return i < values.size() ? values[i] : 0.0; }

// True as soon as any vertex has a start or end width above 1e-10 in magnitude; one such vertex
// makes every vertex carry groups 40 and 41, zeros included.
bool hasWidths(const engine::PolylineEntity& polyline) {
  for (std::size_t i = 0; i < polyline.vertices.size(); ++i) {
    if (std::abs(entryOr0(polyline.startWidths, i)) > 1e-10 || std::abs(entryOr0(polyline.endWidths, i)) > 1e-10) {
      return true;
    }
  }
  return false;
}

// The header of an LWPOLYLINE leaves the normal out: it goes last.
void writeLwpolylineHeader(std::ostream& out, const engine::PolylineEntity& polyline) {
  // The flag on the running write is raised only around writeEntityHeader and lowered right after,
  // so later records are not affected by it; with no running write the header is written without
  // it.
  WriterContext* c = currentWriter();
  if (c != nullptr) c->writingLwpolylineHeader = true;
  writeEntityHeader(out, polyline, "AcDbPolyline");
  if (c != nullptr) c->writingLwpolylineHeader = false;
}

void writeLwpolyline(std::ostream& out, const engine::PolylineEntity& polyline) {
  writeString(out, 0, "LWPOLYLINE");
  writeLwpolylineHeader(out, polyline);
  writeInt(out, 90, static_cast<std::int32_t>(polyline.vertices.size()));
  // Group 70 adds 128 for ltgen and 1 for closed, e.g. a closed polyline with ltgen gives 129.
  writeInt(out, 70, (polyline.ltgen ? 128 : 0) + (polyline.closed ? 1 : 0));
  const bool widths = hasWidths(polyline);
  writeThickness(out, polyline);
  for (std::size_t i = 0; i < polyline.vertices.size(); ++i) {
    writeDouble(out, 10, polyline.vertices[i].x);
    writeDouble(out, 20, polyline.vertices[i].y);
    if (widths) {
      writeDouble(out, 40, entryOr0(polyline.startWidths, i));
      writeDouble(out, 41, entryOr0(polyline.endWidths, i));
    }
    // Bulges no larger than 1e-10 in magnitude are left out and read back as 0.
    const double bulge = entryOr0(polyline.bulges, i);
    if (std::abs(bulge) > 1e-10) writeDouble(out, 42, bulge);
  }
  const math::Vector3& n = polyline.normal;
  // The normal goes after the vertices, and only when it is not the default: x and y within 1e-12
  // of zero and z positive. For example (0, 0, 2) is skipped, while (0, 0, -1) is written.
  if (!(std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && n.z > 0)) {
    writeDouble(out, 210, n.x);
    writeDouble(out, 220, n.y);
    writeDouble(out, 230, n.z);
  }
  writeXdata(out, polyline);
}

// One stored fit record as a VERTEX; its z is the polyline's elevation, widths appear only when
// either one is non-zero and flags only when non-zero.
void writeFitVertex(std::ostream& out, const engine::PolylineEntity& polyline, const engine::PolylineFitVertex& v,
                    const std::string& owner) {
  writeSubRecordHeader(out, "VERTEX", polyline.layer, owner);
  writeString(out, 100, "AcDbVertex");
  writeString(out, 100, "AcDb2dVertex");
  writeDouble(out, 10, v.x);
  writeDouble(out, 20, v.y);
  writeDouble(out, 30, polyline.elevation);
  if (v.startWidth != 0 || v.endWidth != 0) {
    writeDouble(out, 40, v.startWidth);
    writeDouble(out, 41, v.endWidth);
  }
  if (std::abs(v.bulge) > 1e-10) writeDouble(out, 42, v.bulge);
  if (v.flags != 0) writeInt(out, 70, v.flags);
}

// The handle of the entity the running write is on; outside a write, the entity's own handle in
// hex, or "0" when it has none.
std::string currentHandleOr(const engine::Entity& entity) {
  const WriterContext* c = currentWriter();
  if (c != nullptr) return c->currentEntityHandle;
  return entity.handle != 0 ? handleToHex(entity.handle) : std::string("0");
}

// Needs polyline.fit to be set, which writePolylineRecords ensures by calling this only after
// keepsPolylineVertices succeeded. Group 66 1 announces the sub-records that follow; the base
// point is zero apart from the elevation.
void writeFittedPolyline(std::ostream& out, const engine::PolylineEntity& polyline) {
  const engine::PolylineFit& fit = *polyline.fit;
  writeString(out, 0, "POLYLINE");
  writeEntityHeader(out, polyline, "AcDb2dPolyline");
  writeInt(out, 66, 1);
  writeDouble(out, 10, 0);
  writeDouble(out, 20, 0);
  writeDouble(out, 30, polyline.elevation);
  writeThickness(out, polyline);
  // Flags: 1 for closed, 4 for a spline fit or else 2 for a curve fit, 128 for ltgen; e.g. an open
  // spline without ltgen gives 4.
  writeInt(out, 70, (polyline.closed ? 1 : 0) + (fit.spline ? 4 : 2) + (polyline.ltgen ? 128 : 0));
  if (fit.spline && fit.curveType != 0) writeInt(out, 75, fit.curveType);
  writeXdata(out, polyline);
  // The owner handle is taken once and shared by every VERTEX and the SEQEND.
  const std::string owner = currentHandleOr(polyline);
  for (const engine::PolylineFitVertex& vertex : fit.records) writeFitVertex(out, polyline, vertex, owner);
  writeSubRecordHeader(out, "SEQEND", polyline.layer, owner);
}

}  // namespace

// True only when the fit records, without those flagged 16, match the vertices one for one and in
// order, to within 1e-9 in x, y and bulge. With 3 vertices, records [v0, control, v1, v2] pass; a
// fourth unflagged record fails at the size check, and too few records leave n below the vertex
// count. No fit data gives false.
bool keepsPolylineVertices(const engine::PolylineEntity& polyline) {
  if (!polyline.fit) return false;
  std::size_t n = 0;
  for (const engine::PolylineFitVertex& record : polyline.fit->records) {
    if ((record.flags & kFrameControlPoint) != 0) continue;
    if (n >= polyline.vertices.size()) return false;
    const math::Vector2 vertex = polyline.vertices[n];
    if (!(std::abs(record.x - vertex.x) <= 1e-9 && std::abs(record.y - vertex.y) <= 1e-9)) return false;
    if (!(std::abs(record.bulge - entryOr0(polyline.bulges, n)) <= 1e-9)) return false;
    ++n;
  }
  return n == polyline.vertices.size();
}

void writePolylineRecords(std::ostream& out, const engine::PolylineEntity& polyline) {
  // A polyline whose fit records no longer match its vertices drops them and is written as an
  // LWPOLYLINE.
  if (keepsPolylineVertices(polyline)) {
    writeFittedPolyline(out, polyline);
  } else {
    writeLwpolyline(out, polyline);
  }
}

void writePolyline3dRecords(std::ostream& out, const engine::Polyline3DEntity& polyline) {
  writeString(out, 0, "POLYLINE");
  writeEntityHeader(out, polyline, "AcDb3dPolyline");
  writeInt(out, 66, 1);
  writeDouble(out, 10, 0);
  writeDouble(out, 20, 0);
  writeDouble(out, 30, 0);
  // Group 70 is 8, plus 1 when closed; each vertex below carries flag 32.
  writeInt(out, 70, polyline.closed ? 9 : 8);
  writeXdata(out, polyline);
  const std::string owner = currentHandleOr(polyline);
  for (const math::Vector3& vertex : polyline.vertices) {
    writeSubRecordHeader(out, "VERTEX", polyline.layer, owner);
    writeString(out, 100, "AcDbVertex");
    writeString(out, 100, "AcDb3dPolylineVertex");
    writeDouble(out, 10, vertex.x);
    writeDouble(out, 20, vertex.y);
    writeDouble(out, 30, vertex.z);
    writeInt(out, 70, 32);
  }
  writeSubRecordHeader(out, "SEQEND", polyline.layer, owner);
}

}  // namespace torv::io::dxf
