/*
 * Writes the DIMENSION, LEADER, MULTILEADER and TOLERANCE records as DXF groups. It looks up
 * handles, styles and dimension block names through the writer running on this thread. When no
 * writer is running, it falls back to stored values or "0" handles. A dimension whose normal
 * points down takes its measured values (angles, measurement, text rotation) from a mirrored
 * clone, while its stored points are written unchanged. A leader with its own text takes a fresh
 * handle and writes that text as a separate MTEXT right after its own record. A multileader is
 * written as a CONTEXT_DATA block followed by its property groups.
 */
#include <cmath>
#include <memory>
#include <ostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dxf_write_annotation_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/dimension_text_measure.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/mleader_style.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"
#include "torv/math/matrix.hpp"

namespace torv::io::dxf {
namespace {

using math::Vector2;

// These values fill the multileader colour groups; an unset text colour falls back to the by-layer
// value.
constexpr std::int32_t kByLayerColourFlag = -1073741824;  // 0xC0000000
constexpr std::int32_t kByBlockColourFlag = -1056964608;  // 0xC1000000

// Radians from atan2, in (-pi, pi]; for example (0, 1) gives pi/2.
double angleOf(Vector2 v) { return std::atan2(v.y, v.x); }

// ---- DIMENSION ----

// The dimension-line point lined up with def2 along an axis-parallel
// direction; the point itself in every other case.
Vector2 alignedDefinitionPoint(Vector2 line, Vector2 def2, Vector2 direction) {
  const double length = direction.length();
  // A zero-length direction, or one whose length is NaN, leaves the point as it is.
  if (!(length > 1e-12)) return line;
  // A direction counts as axis-parallel when either component is negligible relative to the
  // length, e.g. (5, 1e-14).
  const bool axisParallel = !(std::abs(direction.x) > 1e-12 * length) || !(std::abs(direction.y) > 1e-12 * length);
  if (!axisParallel) return line;
  const Vector2 u{direction.x / length, direction.y / length};
  // Projects def2 onto the line through the point along the direction. With point (0, 5), def2 (3,
  // 0) and direction (1, 0), along is 3 and the result is (3, 5).
  const double along = (def2.x - line.x) * u.x + (def2.y - line.y) * u.y;
  const Vector2 moved{line.x + u.x * along, line.y + u.y * along};
  // Shifts under 1e-9 keep the original point, so rounding noise does not change the written
  // value.
  return math::distance(moved, line) > 1e-9 ? moved : line;
}

// point becomes group 10; number is the base of the flags written to group 70.
struct DimensionKind {
  Vector2 point;
  std::int32_t number = 0;
};

// Chooses the group 10 point and base number by subType, and unknown subtypes fall back to dimLine
// with 5. Subtype 4 reflects def2 through def1, so def1 (1, 1) with def2 (3, 1) gives (-1, 1).
// Subtype 5 picks 70 when the mirrored def1-to-def2 vector is at least as tall as it is wide, e.g.
// (2, 5), and 6 otherwise.
DimensionKind dimensionKind(const engine::DimensionEntity& e, const engine::DimensionEntity& seen, bool large) {
  switch (e.subType) {
    case 0: return {alignedDefinitionPoint(e.dimLine, e.def2, e.lineDirection()), 0};
    case 1: return {alignedDefinitionPoint(e.dimLine, e.def2, e.def2 - e.def1), 1};
    case 2: return {e.def1, large ? 9 : 4};
    case 3:
      if (e.angularLines) return {(*e.angularLines)[3], 2};
      return {e.dimLine, 5};
    case 4: return {Vector2{2 * e.def1.x - e.def2.x, 2 * e.def1.y - e.def2.y}, 3};
    case 5: {
      const Vector2 d = seen.def2 - seen.def1;
      return {e.def3, std::abs(d.x) <= std::abs(d.y) ? 70 : 6};
    }
    default: return {e.dimLine, 5};
  }
}

// A jogged radius dimension without a user-placed text has its text where
// the drawn picture puts it.
Vector2 dimensionTextPoint(const engine::DimensionEntity& seen, bool large) {
  // The stored text position is used unless the dimension is a large jogged radius without
  // user-placed text and a writer is running. In that case it rebuilds the dimension's geometry
  // with the style's scale and text width measure and takes the first text position. A
  // non-positive or missing scale counts as 1, and geometry without texts falls back to the stored
  // position.
  const Vector2 stored = seen.textPosition();
  const WriterContext* c = currentWriter();
  if (!large || seen.userText || c == nullptr) return stored;
  engine::DimStyle storage;
  const engine::DimStyle* style = seen.effectiveStyle(c->drawing.dimStyles, storage);
  const double scale = style != nullptr && style->scaleFactor > 0 ? style->scaleFactor : 1.0;
  const auto measure =
      engine::measuredDimTextWidth(c->drawing.textFontSpec(style != nullptr ? style->textStyle : "Standard"));
  const auto geometry =
      engine::buildDimensionGeometry(seen, &c->drawing.dimStyles, scale, measure, &c->drawing.blocks);
  return geometry.texts.empty() ? stored : geometry.texts.front().position;
}

double dimensionMeasurement(const engine::DimensionEntity& seen) {
  const WriterContext* c = currentWriter();
  // Angular dimensions, and any dimension written with no writer running, keep the raw
  // measurement.
  if (c == nullptr || seen.subType == 3) return seen.measurement();
  engine::DimStyle storage;
  const engine::DimStyle* style = seen.effectiveStyle(c->drawing.dimStyles, storage);
  // Others are scaled by the style's linearScale: a measurement of 10 with linearScale 2 writes
  // 20; no style means a factor of 1.
  return seen.measurement() * (style != nullptr ? style->linearScale : 1.0);
}

void writeDimensionKindGroups(std::ostream& out, const engine::DimensionEntity& e,
                              const engine::DimensionEntity& seen, bool large) {
  const double z = e.elevation;
  // Writes the subclass marker and the points of each kind. Subtypes 0 and 1 and any unknown
  // subtype share the aligned branch at the end.
  switch (e.subType) {
    case 2:
    case 4:
      if (large) {
        writeString(out, 100, "AcDbRadialDimensionLarge");
        writePlanePoint(out, 13, e.jogCenter, z);
        writePlanePoint(out, 14, e.jogPosition(), z);
      } else {
        writeString(out, 100, e.subType == 2 ? "AcDbRadialDimension" : "AcDbDiametricDimension");
      }
      writePlanePoint(out, 15, e.def2, z);
      writeDouble(out, 40, 0.0);
      return;
    case 3:
      if (e.angularLines) {
        const auto& lines = *e.angularLines;
        writeString(out, 100, "AcDb2LineAngularDimension");
        writePlanePoint(out, 13, lines[0], z);
        writePlanePoint(out, 14, lines[1], z);
        writePlanePoint(out, 15, lines[2], z);
        writePlanePoint(out, 16, e.dimLine, z);
      } else {
        writeString(out, 100, "AcDb3PointAngularDimension");
        writePlanePoint(out, 13, e.def2, z);
        writePlanePoint(out, 14, e.def4, z);
        writePlanePoint(out, 15, e.def1, z);
      }
      return;
    case 5:
      writeString(out, 100, "AcDbOrdinateDimension");
      writePlanePoint(out, 13, e.def1, z);
      writePlanePoint(out, 14, e.def2, z);
      return;
    case 6:
      writeString(out, 100, "AcDbArcDimension");
      writePlanePoint(out, 13, e.def2, z);
      writePlanePoint(out, 14, e.def3, z);
      writePlanePoint(out, 15, e.def1, z);
      // The arc angles are written in radians, taken from the mirrored points, unlike group 50
      // below, which is in degrees.
      writeDouble(out, 40, angleOf(seen.def2 - seen.def1));
      writeDouble(out, 41, angleOf(seen.def3 - seen.def1));
      writeInt(out, 70, e.partialArc ? 1 : 0);
      writeInt(out, 71, 0);
      writePlanePoint(out, 16, {0, 0}, z);
      writePlanePoint(out, 17, {0, 0}, z);
      return;
    default:
      writeString(out, 100, "AcDbAlignedDimension");
      writePlanePoint(out, 13, e.def1, z);
      writePlanePoint(out, 14, e.def2, z);
      // Subtype 1 ends after its angle without the rotated marker. The other subtypes in this
      // branch take their rotation from the line direction and get group 52 only when the oblique
      // angle is non-zero.
      if (e.subType == 1) {
        writeDouble(out, 50, angleOf(seen.def2 - seen.def1) * kDegreesPerRadian);
        return;
      }
      writeDouble(out, 50, angleOf(seen.lineDirection()) * kDegreesPerRadian);
      if (e.obliqueAngle != 0) writeDouble(out, 52, e.obliqueAngle * kDegreesPerRadian);
      writeString(out, 100, "AcDbRotatedDimension");
      return;
  }
}

// ---- LEADER ----

bool leaderIsAttached(const WriterContext* c, const engine::LeaderEntity& leader) {
  // Linked to a separate annotation only outside DWG-bound output, with a writer running, no text
  // of its own, and a non-zero handle that the running write keeps.
  return !dwgBoundOutput() && c != nullptr && leader.annotation.empty() && leader.annotationHandle != 0 &&
         c->keptHandles.contains(leader.annotationHandle);
}

// The leader's own text as a multi-line text of its own, under the handle
// the leader names.
void writeLeaderText(std::ostream& out, WriterContext& c, const engine::LeaderEntity& leader,
                     const std::string& handle) {
  // Placed at the last vertex, so the caller must make sure vertices is not empty.
  auto text = std::make_shared<engine::MTextEntity>(leader.vertices.back(), 0.0, leader.textHeight, leader.annotation);
  text->attachment = 4;
  text->layer = leader.layer;
  text->color = leader.color;
  auto [application, values] = leaderTextXdata();
  text->setXdata(application, std::move(values));
  // The context holds the text for the rest of the write, past the end of this call.
  c.keptEntities.push_back(text);
  // The MTEXT's header takes the handle the leader already wrote in group 340, which links the two
  // records.
  c.forcedHandle = handle;
  writeEntity(out, *text);
  // A kind without its record writer takes no header: the handle must not
  // pass to the next entity.
  c.forcedHandle.clear();
}

// ---- MULTILEADER ----

std::string caseFreeHandle(const std::map<std::string, std::string>& handles, std::string_view name) {
  // A linear scan that returns the first key in map order that matches without regard to case, or
  // an empty string when none matches.
  for (const auto& [key, handle] : handles) {
    if (engine::equalsCaseFree(key, name)) return handle;
  }
  return {};
}

// Each handle stays "0" when the running write has no match for it.
struct MLeaderHandles {
  std::string style = "0";
  std::string textStyle = "0";
  std::string block = "0";
  std::string byBlockLinetype = "0";
};

MLeaderHandles mleaderHandles(const WriterContext* c, const engine::MLeaderEntity& leader) {
  MLeaderHandles h;
  if (c == nullptr) return h;
  // Multileader styles are objects of the OBJECTS section.
  if (laterSectionRecordsWritten()) {
    std::string style = caseFreeHandle(c->multileaderStyleHandles, leader.styleName);
    if (style.empty()) style = caseFreeHandle(c->multileaderStyleHandles, "Standard");
    if (!style.empty()) h.style = style;
  }
  const engine::MLeaderStyle* style = c->drawing.mleaderStyles.findByName(leader.styleName);
  // The text style comes from the multileader style, or "Standard" when the style is not found.
  const std::string textStyle = textStyleHandle(c->textStyleHandles,
                                                textStyleNameFor(style != nullptr ? style->textStyle : "Standard"));
  if (!textStyle.empty()) h.textStyle = textStyle;
  const std::string block = caseFreeHandle(c->blockRecordHandles, leader.blockName);
  if (!block.empty()) h.block = block;
  if (!c->byBlockLinetypeHandle.empty()) h.byBlockLinetype = c->byBlockLinetypeHandle;
  return h;
}

std::int32_t mleaderOverrideFlags(const WriterContext* c, const engine::MLeaderEntity& leader) {
  // Stored flags take precedence over the derived ones.
  if (leader.propertyOverrideFlags) return *leader.propertyOverrideFlags;
  std::int32_t flags = 279552;  // 0x44400
  const engine::MLeaderStyle* style = c != nullptr ? c->drawing.mleaderStyles.findByName(leader.styleName) : nullptr;
  if (style == nullptr) return flags;
  // Otherwise the base value gains 512 when the arrow size differs from the style and 65536 when
  // the text height does. With both differing, 279552 becomes 345600; with no style found, the
  // base is returned.
  if (std::abs(leader.arrowSize - style->arrowSize) > 1e-9) flags += 512;
  if (std::abs(leader.textHeight - style->textHeight) > 1e-9) flags += 65536;
  return flags;
}

void writeMLeaderContent(std::ostream& out, const engine::MLeaderEntity& leader, const MLeaderHandles& h, double z) {
  const Vector2 content = leader.contentPosition();
  // MText content writes the text, its style and a point 12 raised by textHeight above the content
  // position, followed by fixed groups. It returns before the block-content groups.
  if (leader.contentType == engine::MLeaderEntity::kMTextContent) {
    writeString(out, 304, leader.textContent);
    writePlanePoint(out, 11, {0, 0}, 1);
    writeString(out, 340, h.textStyle);
    writePlanePoint(out, 12, {content.x, content.y + leader.textHeight}, z);
    writePlanePoint(out, 13, {1, 0}, 0);
    for (const int code : {42, 43, 44}) writeDouble(out, code, 0.0);
    writeDouble(out, 45, 1.0);
    writeInt(out, 170, 1);
    writeInt(out, 90, leader.textColor.value_or(kByLayerColourFlag));
    writeInt(out, 171, 1);
    writeInt(out, 172, 5);
    writeInt(out, 91, kByLayerColourFlag);
    writeDouble(out, 141, 0.0);
    writeInt(out, 92, 0);
    writeInt(out, 291, 0);
    writeInt(out, 292, 0);
    writeInt(out, 173, 0);
    writeInt(out, 293, 0);
    writeDouble(out, 142, 0.0);
    writeDouble(out, 143, 0.0);
    for (const int code : {294, 295, 296}) writeInt(out, code, 0);
    return;
  }
  // Content that is neither MText nor a block writes only 296 = 0.
  const bool block = leader.contentType == engine::MLeaderEntity::kBlockContent;
  writeInt(out, 296, block ? 1 : 0);
  if (!block) return;
  writeString(out, 341, h.block);
  writePlanePoint(out, 14, {0, 0}, 1);
  writePlanePoint(out, 15, content, z);
  writePlanePoint(out, 16, {1, 1}, 1);
  writeDouble(out, 46, 0.0);
  writeInt(out, 93, kByBlockColourFlag);
  // Sixteen 47 groups with 1 where i % 5 == 0 (indices 0, 5, 10, 15), which is the diagonal of a 4
  // by 4 identity matrix in row order.
  for (int i = 0; i < 16; ++i) writeDouble(out, 47, i % 5 == 0 ? 1.0 : 0.0);
}

void writeMLeaderLines(std::ostream& out, const engine::MLeaderEntity& leader, double doglegLength, double z) {
  const Vector2 content = leader.contentPosition();
  // j counts the skipped empty lines too, so groups 90 and 91 keep each line's position in
  // leaderLines.
  for (std::size_t j = 0; j < leader.leaderLines.size(); ++j) {
    const auto& line = leader.leaderLines[j];
    if (line.empty()) continue;
    writeString(out, 302, "LEADER{");
    writeInt(out, 290, 1);
    writeInt(out, 291, 1);
    writePlanePoint(out, 10, line.back(), z);
    // The direction points toward the content: -1 when the line ends to the right of the content
    // position, 1 otherwise.
    writePlanePoint(out, 11, {line.back().x > content.x ? -1.0 : 1.0, 0}, 0);
    writeInt(out, 90, static_cast<std::int32_t>(j));
    writeDouble(out, 40, doglegLength);
    writeString(out, 304, "LEADER_LINE{");
    // Every point except the last, which already went to group 10, so a three-point line lists two
    // vertices.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) writePlanePoint(out, 10, line[i], z);
    writeInt(out, 91, static_cast<std::int32_t>(j));
    writeString(out, 305, "}");
    writeInt(out, 271, 0);
    writeString(out, 303, "}");
  }
}

// Mostly fixed groups, plus the leader's landing, dogleg and arrow size and the style handles.
// Group 344 is written only for block content.
void writeMLeaderProperties(std::ostream& out, const engine::MLeaderEntity& leader, const MLeaderHandles& h) {
  writeInt(out, 170, 1);
  writeInt(out, 91, kByBlockColourFlag);
  writeString(out, 341, h.byBlockLinetype);
  writeInt(out, 171, -2);
  writeInt(out, 290, leader.hasLanding ? 1 : 0);
  writeInt(out, 291, leader.hasDogleg ? 1 : 0);
  writeDouble(out, 41, leader.landingDistance);
  writeDouble(out, 42, leader.arrowSize);
  writeInt(out, 172, leader.contentType);
  writeString(out, 343, h.textStyle);
  writeInt(out, 173, 1);
  writeInt(out, 95, 1);
  writeInt(out, 174, 1);
  writeInt(out, 175, 0);
  writeInt(out, 92, kByBlockColourFlag);
  writeInt(out, 292, 0);
  if (leader.contentType == engine::MLeaderEntity::kBlockContent) writeString(out, 344, h.block);
  writeInt(out, 93, kByBlockColourFlag);
  writePlanePoint(out, 10, {1, 1}, 1);
  writeDouble(out, 43, 0.0);
  writeInt(out, 176, 0);
  writeInt(out, 293, 0);
  writeInt(out, 294, 0);
  writeInt(out, 178, 0);
  writeInt(out, 179, 1);
  writeDouble(out, 45, 1.0);
  writeInt(out, 271, 0);
  writeInt(out, 272, 9);
  writeInt(out, 273, 9);
  writeInt(out, 295, 0);
}

// ---- TOLERANCE ----

char toleranceSymbolLetter(std::uint8_t symbol) {
  static constexpr std::string_view kLetters = "jrifbagceudkht";
  // A symbol past the end of the table falls back to the first letter.
  return symbol < kLetters.size() ? kLetters[symbol] : kLetters[0];
}

std::string withMaterialCondition(std::string cell, std::uint8_t condition) {
  static constexpr std::string_view kCodes[] = {"{\\Fgdt;m}", "{\\Fgdt;l}", "{\\Fgdt;s}"};
  // Conditions 1 to 3 append one of the three codes; 0 or any higher value leaves the cell
  // unchanged.
  if (condition >= 1 && condition <= 3) cell += kCodes[condition - 1];
  return cell;
}

std::string toleranceRowText(const engine::ToleranceRow& row) {
  std::string tolerance = row.toleranceValue;
  // Only a leading "%%c" or "%%C" is replaced; later occurrences stay as they are.
  if (tolerance.starts_with("%%c") || tolerance.starts_with("%%C")) tolerance.replace(0, 3, "{\\Fgdt;n}");
  std::vector<std::string> cells{std::string("{\\Fgdt;") + toleranceSymbolLetter(row.symbol) + "}",
                                 withMaterialCondition(tolerance, row.toleranceMC),
                                 std::string(),
                                 withMaterialCondition(row.datum1, row.datum1MC),
                                 withMaterialCondition(row.datum2, row.datum2MC),
                                 withMaterialCondition(row.datum3, row.datum3MC)};
  while (cells.size() > 1 && cells.back().empty()) cells.pop_back();
  // Only trailing empty cells are dropped, and at least one cell is kept. With datum1 "A" and
  // nothing after it, the result is symbol%%vtolerance%%v%%vA, because the empty third cell is not
  // trailing.
  std::string text = cells.front();
  for (std::size_t i = 1; i < cells.size(); ++i) text += "%%v" + cells[i];
  return text;
}

}  // namespace

void writeDimensionRecord(std::ostream& out, const engine::DimensionEntity& dimension) {
  const engine::DimensionEntity& e = dimension;
  // With no writer running, group 2 is omitted and the text point and measurement use their stored
  // values.
  WriterContext* c = currentWriter();
  // Seen from below, the values measured in the plane come from the mirror
  // image; the stored points stay as they are.
  std::unique_ptr<engine::Entity> mirrored;
  // Any negative normal z is enough; the clone is mirrored in x and then given an up-facing
  // normal.
  if (e.normal.z < 0) {
    mirrored = e.clone();
    engine::transformEntity(*mirrored, math::Matrix4::scaling(math::Vector3{-1, 1, 1}));
    mirrored->normal = {0, 0, 1};
  }
  const auto& seen = mirrored ? static_cast<const engine::DimensionEntity&>(*mirrored) : e;
  // Only a jogged radius (subtype 2) becomes LARGE_RADIAL_DIMENSION; subtype 6 becomes
  // ARC_DIMENSION.
  const bool large = e.subType == 2 && e.jogged;
  writeString(out, 0, large ? "LARGE_RADIAL_DIMENSION" : (e.subType == 6 ? "ARC_DIMENSION" : "DIMENSION"));
  writeEntityHeader(out, e, "AcDbDimension");
  if (c != nullptr) {
    const auto name = c->dimensionBlockNames.find(&e);
    // Group 2 appears only when the running write assigned this entity a block name.
    if (name != c->dimensionBlockNames.end()) writeString(out, 2, name->second);
  }
  const DimensionKind kind = dimensionKind(e, seen, large);
  writePlanePoint(out, 10, kind.point, e.elevation);
  writePlanePoint(out, 11, dimensionTextPoint(seen, large), e.elevation);
  // For example, subtype 1 with user-placed text writes 1 + 32 + 128 = 161.
  writeInt(out, 70, kind.number + 32 + (e.userText ? 128 : 0));
  if (!e.textOverride.empty()) writeString(out, 1, e.textOverride);
  writeDouble(out, 42, dimensionMeasurement(seen));
  if (seen.textRotation) writeDouble(out, 53, *seen.textRotation * kDegreesPerRadian);
  writeString(out, 3, e.dimStyleName);
  writeDimensionKindGroups(out, e, seen, large);
  writeXdata(out, e);
}

void writeLeaderRecord(std::ostream& out, const engine::LeaderEntity& leader) {
  WriterContext* c = currentWriter();
  writeString(out, 0, "LEADER");
  writeEntityHeader(out, leader, "AcDbLeader");
  std::string styleName = "Standard";
  // The drawing's current dimension style name is used, with "Standard" when it is empty or no
  // writer is running.
  if (c != nullptr && !c->drawing.dimStyles.currentName.empty()) styleName = c->drawing.dimStyles.currentName;
  writeString(out, 3, styleName);
  writeInt(out, 72, leader.splined ? 1 : 0);
  const bool attached = leaderIsAttached(c, leader);
  const bool ownText = !leader.annotation.empty();
  // attached and ownText never hold together, because attached requires an empty annotation, so at
  // most one 340 link is written below.
  writeInt(out, 73, ownText || attached ? 0 : 3);
  if (leader.hookLine) {
    writeInt(out, 74, leader.hookDir.x < 0 ? 1 : 0);
    writeInt(out, 75, 1);
  }
  writeInt(out, 71, leader.hasArrow ? 1 : 0);
  const std::vector<Vector2> vertices = leader.hookedVertices();
  writeInt(out, 76, static_cast<std::int32_t>(vertices.size()));
  for (const Vector2& vertex : vertices) writePlanePoint(out, 10, vertex, leader.elevation);
  // Group 40 is written only when the text height differs from 2.5.
  if (leader.textHeight != 2.5) writeDouble(out, 40, leader.textHeight);
  if (attached) {
    if (leader.annotationWidth > 0) writeDouble(out, 41, leader.annotationWidth);
    writeString(out, 340, handleToHex(leader.annotationHandle));
  }
  if (ownText) writeString(out, 1, leader.annotation);
  // Without a writer or vertices, own text stays in group 1 only and no MTEXT record follows.
  if (!ownText || c == nullptr || leader.vertices.empty()) {
    writeXdata(out, leader);
    return;
  }
  // The fresh handle is written in group 340 before the xdata, so the leader's record is complete
  // before the MTEXT record starts at group 0.
  const std::string handle = handleToHex(nextFreeHandle(*c));
  writeString(out, 340, handle);
  writeXdata(out, leader);
  writeLeaderText(out, *c, leader, handle);
}

void writeMLeaderRecord(std::ostream& out, const engine::MLeaderEntity& leader) {
  const WriterContext* c = currentWriter();
  writeString(out, 0, "MULTILEADER");
  writeEntityHeader(out, leader, "AcDbMLeader");
  const MLeaderHandles h = mleaderHandles(c, leader);
  const double z = leader.elevation;
  const Vector2 content = leader.contentPosition();
  const std::vector<Vector2>* first = leader.leaderLines.empty() ? nullptr : &leader.leaderLines.front();
  const bool firstHasPoints = first != nullptr && !first->empty();
  // The landing lies landingDistance from the last point of the first line, on the content's side.
  // Last point (10, 0), content (20, 5) and distance 2.5 give (12.5, 0).
  Vector2 landing = content;
  if (firstHasPoints) {
    const Vector2 last = first->back();
    landing = {last.x + (last.x <= content.x ? leader.landingDistance : -leader.landingDistance), last.y};
  }
  // A zero or negative landing distance falls back to the text height.
  const double doglegLength = leader.landingDistance > 0 ? leader.landingDistance : leader.textHeight;

  writeInt(out, 270, 2);
  writeString(out, 300, "CONTEXT_DATA{");
  writeDouble(out, 40, 1.0);
  // The dogleg landing is used when there is a dogleg, otherwise the end of the first line, and
  // the content position when no line has points.
  writePlanePoint(out, 10, leader.hasDogleg ? landing : (firstHasPoints ? first->back() : content), z);
  writeDouble(out, 41, leader.textHeight);
  writeDouble(out, 140, leader.arrowSize);
  writeDouble(out, 145, leader.landingGap);
  writeInt(out, 174, 1);
  writeInt(out, 175, 1);
  writeInt(out, 176, 0);
  writeInt(out, 177, 0);
  writeInt(out, 290, leader.contentType == engine::MLeaderEntity::kMTextContent ? 1 : 0);
  writeMLeaderContent(out, leader, h, z);
  writePlanePoint(out, 110, firstHasPoints ? first->front() : Vector2{0, 0}, z);
  writePlanePoint(out, 111, {1, 0}, 0);
  writePlanePoint(out, 112, {0, 1}, 0);
  writeInt(out, 297, 0);
  writeMLeaderLines(out, leader, doglegLength, z);
  writeInt(out, 272, 9);
  writeInt(out, 273, 9);
  // Closes CONTEXT_DATA; the style handle, override flags and properties follow outside it.
  writeString(out, 301, "}");
  writeString(out, 340, h.style);
  writeInt(out, 90, mleaderOverrideFlags(c, leader));
  writeMLeaderProperties(out, leader, h);
  writeXdata(out, leader);
}

std::string toleranceFrameText(const std::vector<engine::ToleranceRow>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows are separated by line feeds with none at the end; no rows give an empty text.
    if (i > 0) text += '\n';
    text += toleranceRowText(rows[i]);
  }
  return text;
}

void writeToleranceRecord(std::ostream& out, const engine::ToleranceEntity& tolerance) {
  writeString(out, 0, "TOLERANCE");
  writeEntityHeader(out, tolerance, "AcDbFcf");
  writePlanePoint(out, 10, tolerance.insertion, tolerance.elevation);
  writeString(out, 1, toleranceFrameText(tolerance.rows));
  // The rotation in radians becomes a unit direction in the plane, so 0 writes (1, 0, 0).
  writeDouble(out, 11, std::cos(tolerance.rotation));
  writeDouble(out, 21, std::sin(tolerance.rotation));
  writeDouble(out, 31, 0.0);
  writeString(out, 3, tolerance.dimStyle);
  writeDouble(out, 40, tolerance.textHeight);
  writeXdata(out, tolerance);
}

}  // namespace torv::io::dxf
