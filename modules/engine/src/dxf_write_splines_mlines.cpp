/*
 * Writes SPLINE and HELIX records, which share the spline groups, and MLINE records.
 * writeSplineRecord writes the normal only when it is not +Z, then the flags and the counts of
 * knots, control points and fit points. It then writes the points, taking z from per-point height
 * lists or the spline's elevation, and finally the helix groups when there is a helix.
 * writeMlineRecord names a style by element count and links the style handle the writer context
 * holds for that count. Each vertex then gets its direction, its mitre direction and one element
 * record per line, offset by mlineElementOffset and scaled by the vertex's mitre scale.
 */
#include <cmath>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/spline.hpp"

namespace torv::io::dxf {
namespace {

// When the height list is shorter than the point list, the later points take the fallback.
double zOr(const std::vector<double>& heights, std::size_t i, double fallback) {
  return i < heights.size() ? heights[i] : fallback;
}

bool writesAsRational(const engine::SplineEntity& spline) {
  // Weights count only with one per control point and at least one differing from 1 by more than
  // 1e-12; all-unit weights are written as non-rational.
  if (spline.weights.empty() || spline.weights.size() != spline.controlPoints.size()) return false;
  for (const double weight : spline.weights) {
    if (std::abs(weight - 1) > 1e-12) return true;
  }
  return false;
}

void writePoint3(std::ostream& out, int code, const math::Vector3& point) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
  writeDouble(out, code + 20, point.z);
}

void writeHelixGroups(std::ostream& out, const engine::HelixData& helix) {
  writeString(out, 100, "AcDbHelix");
  writeInt(out, 90, 33);
  writeInt(out, 91, 427);
  writePoint3(out, 10, helix.axisBase);
  writePoint3(out, 11, helix.start);
  writePoint3(out, 12, helix.axis);
  writeDouble(out, 40, helix.topRadius);
  writeDouble(out, 41, helix.turns);
  writeDouble(out, 42, helix.turnHeight);
  writeInt(out, 290, helix.ccw ? 1 : 0);
  writeInt(out, 280, helix.constraint);
}

// An element's distance from the path of a multiline of the given width.
double mlineElementOffset(const engine::MLineEntity& mline, std::int32_t element) {
  // Elements are spread evenly across the scale width and centred, except that justification 0
  // shifts them down by half the width and 2 shifts them up. With scale 4 and three elements,
  // justification 1 gives offsets -2, 0 and 2, while justification 0 gives -4, -2 and 0. Fewer
  // than two elements gives 0.
  if (mline.elements < 2) return 0;
  const double w = mline.scale;
  double offset = w / (mline.elements - 1) * element - w / 2;
  if (mline.justification == 0) offset -= w / 2;
  if (mline.justification == 2) offset += w / 2;
  return offset;
}

}  // namespace

void writeSplineRecord(std::ostream& out, const engine::SplineEntity& spline) {
  writeString(out, 0, spline.helix ? "HELIX" : "SPLINE");
  writeEntityHeader(out, spline, "AcDbSpline");
  const math::Vector3& n = spline.normal;
  // This is true exactly when the normal is not +Z within 1e-12; the 210 groups and flag 8 then
  // follow.
  const bool planar = std::abs(n.x) > 1e-12 || std::abs(n.y) > 1e-12 || n.z < 0.999999999999;
  if (planar) {
    writeDouble(out, 210, n.x);
    writeDouble(out, 220, n.y);
    writeDouble(out, 230, n.z);
  }
  const bool rational = writesAsRational(spline);
  // Flag bits are 1 for closed, 4 for rational and 8 for planar; a closed rational spline with a
  // tilted normal writes 13.
  writeInt(out, 70, (planar ? 8 : 0) + (spline.closed ? 1 : 0) + (rational ? 4 : 0));
  writeInt(out, 71, spline.degree);
  writeInt(out, 72, static_cast<std::int32_t>(spline.knots.size()));
  writeInt(out, 73, static_cast<std::int32_t>(spline.controlPoints.size()));
  writeInt(out, 74, static_cast<std::int32_t>(spline.fitPoints.size()));
  for (const double knot : spline.knots) writeDouble(out, 40, knot);
  for (std::size_t i = 0; i < spline.controlPoints.size(); ++i) {
    writeDouble(out, 10, spline.controlPoints[i].x);
    writeDouble(out, 20, spline.controlPoints[i].y);
    writeDouble(out, 30, zOr(spline.controlZ, i, spline.elevation));
    if (rational) writeDouble(out, 41, spline.weights[i]);
  }
  for (std::size_t i = 0; i < spline.fitPoints.size(); ++i) {
    writeDouble(out, 11, spline.fitPoints[i].x);
    writeDouble(out, 21, spline.fitPoints[i].y);
    writeDouble(out, 31, zOr(spline.fitZ, i, spline.elevation));
  }
  if (spline.helix) writeHelixGroups(out, *spline.helix);
  writeXdata(out, spline);
}

std::string mlineStyleName(std::int32_t elementCount) {
  // Two-element multilines use Standard; any other count gets its own name, so 3 gives
  // TORV_MLINE_3.
  return elementCount == 2 ? std::string("Standard") : "TORV_MLINE_" + std::to_string(elementCount);
}

void writeMlineRecord(std::ostream& out, const engine::MLineEntity& mline) {
  writeString(out, 0, "MLINE");
  writeEntityHeader(out, mline, "AcDbMline");
  writeString(out, 2, mlineStyleName(mline.elements));
  // The style record is written with the OBJECTS section.
  if (const WriterContext* c = currentWriter(); c != nullptr) {
    const auto style = c->multilineStyleHandles.find(mline.elements);
    // No 340 group is written when no write is running or the context has no style handle for this
    // count.
    if (style != c->multilineStyleHandles.end()) writeString(out, 340, style->second);
  }
  writeDouble(out, 40, mline.scale);
  writeInt(out, 70, mline.justification);
  // Bit 1 is set when vertices exist and bit 2 when the multiline is closed.
  writeInt(out, 71, (mline.vertices.empty() ? 0 : 1) + (mline.closed ? 2 : 0));
  writeInt(out, 72, static_cast<std::int32_t>(mline.vertices.size()));
  writeInt(out, 73, mline.elements);
  // An empty multiline still writes a start point at the origin, on its elevation.
  const math::Vector2 first = mline.vertices.empty() ? math::Vector2{0, 0} : mline.vertices.front();
  writePoint3(out, 10, {first.x, first.y, mline.elevation});
  writePoint3(out, 210, mline.normal);
  const std::vector<engine::MLineVertexFrame> frames = mline.vertexFrames();
  for (std::size_t i = 0; i < mline.vertices.size(); ++i) {
    // A vertex with no matching frame uses a default-constructed frame.
    const engine::MLineVertexFrame frame = i < frames.size() ? frames[i] : engine::MLineVertexFrame{};
    writePoint3(out, 11, {mline.vertices[i].x, mline.vertices[i].y, mline.elevation});
    writePoint3(out, 12, {frame.direction.x, frame.direction.y, 0});
    writePoint3(out, 13, {frame.mitreDirection.x, frame.mitreDirection.y, 0});
    // Elements run from last to first. Each writes two parameters, the mitre-scaled offset and
    // then 0, followed by a zero count of fill parameters.
    for (std::int32_t element = mline.elements - 1; element >= 0; --element) {
      writeInt(out, 74, 2);
      writeDouble(out, 41, mlineElementOffset(mline, element) * frame.mitreScale);
      writeDouble(out, 41, 0);
      writeInt(out, 75, 0);
    }
  }
  writeXdata(out, mline);
}

}  // namespace torv::io::dxf
