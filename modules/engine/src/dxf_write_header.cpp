/*
 * Writes the HEADER section of a DXF file: a SECTION and HEADER pair, then rows of a code-9
 * variable name with one or more value lines, then ENDSEC. writeHeaderSection calls the row groups
 * in a fixed order. Most values come from the drawing's variables, with zero, non-positive or
 * absent ones replaced by defaults. Current names and dimension rows come from the drawing's
 * tables. Extents are measured over model space after the cached text sizes are refreshed.
 */
#include <cmath>
#include <numbers>
#include <ostream>

#include "dxf_write_sections.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::io::dxf {
namespace {

// Written before the other dimension variables, so left out of their walk.
constexpr std::string_view kDimVariablesWrittenFirst[] = {
    "DIMASZ", "DIMTXT", "DIMEXO", "DIMEXE", "DIMGAP", "DIMTAD", "DIMDEC", "DIMTIH", "DIMLFAC", "DIMRND",
    "DIMDLI", "DIMSE1", "DIMSE2", "DIMJUST", "DIMSAH", "DIMSCALE", "DIMDLE", "DIMTOH", "DIMTOFL"};

// Stands for no extents at all: readers take the lower corner above the
// upper one as "nothing drawn".
constexpr double kNoExtents = 1e20;

void writeIntRow(std::ostream& out, std::string_view name, std::int32_t value, std::int32_t code = 70) {
  writeString(out, 9, name);
  writeInt(out, code, value);
}

void writeRealRow(std::ostream& out, std::string_view name, double value, std::int32_t code = 40) {
  writeString(out, 9, name);
  writeDouble(out, code, value);
}

void writeTextRow(std::ostream& out, std::string_view name, std::string_view value, std::int32_t code) {
  writeString(out, 9, name);
  writeString(out, code, value);
}

// Any non-zero value is written as 1, so 5 becomes 1.
void writeFlagRow(std::ostream& out, std::string_view name, std::int32_t value, std::int32_t code) {
  writeIntRow(out, name, value != 0 ? 1 : 0, code);
}

// Drawing variables are stored without the dollar sign, so LIMCHECK becomes the row $LIMCHECK.
std::string headerVariableName(std::string_view name) { return "$" + std::string(name); }

void writeIntVariable(std::ostream& out, const engine::Drawing& d, std::string_view name) {
  writeIntRow(out, headerVariableName(name), d.intVariable(name));
}

void writeRealVariable(std::ostream& out, const engine::Drawing& d, std::string_view name) {
  writeRealRow(out, headerVariableName(name), d.realVariable(name));
}

// Zero, negative and NaN values take the fallback, since NaN > 0 is false.
double headerPositiveOr(double value, double fallback) { return value > 0 ? value : fallback; }

void writeHeaderPoint2(std::ostream& out, std::string_view name, math::Vector2 point) {
  writeString(out, 9, name);
  writeDouble(out, 10, point.x);
  writeDouble(out, 20, point.y);
}

void writeUnitsAndExtents(std::ostream& out, const engine::Drawing& d) {
  const std::int32_t insUnits = d.intVariable("INSUNITS");
  // A zero is treated as unset and replaced by 4 (units) or 2 (linear units). Other values pass
  // through unchanged.
  writeIntRow(out, "$INSUNITS", insUnits == 0 ? 4 : insUnits);
  const std::int32_t lunits = d.intVariable("LUNITS");
  writeIntRow(out, "$LUNITS", lunits == 0 ? 2 : lunits);
  writeIntRow(out, "$LUPREC", d.linearPrecision);
  for (const char* name : {"AUNITS", "AUPREC"}) writeIntVariable(out, d, name);
  writeRealRow(out, "$ANGBASE", d.realVariable("ANGBASE"), 50);
  for (const char* name : {"ANGDIR", "MEASUREMENT"}) writeIntVariable(out, d, name);
  writeFlagRow(out, "$PSTYLEMODE", d.intVariable("PSTYLEMODE"), 290);

  // Refreshing first means the bounds taken next see current cached text sizes.
  refreshDrawingTextMetrics(d);
  const math::Bounds2 extents = modelExtents(d);
  // When there is nothing to measure, the minimum is written as +1e20 and the maximum as -1e20.
  if (extents.isEmpty() || !std::isfinite(extents.min.x) || !std::isfinite(extents.max.x)) {
    writePointVariable(out, "$EXTMIN", {kNoExtents, kNoExtents, kNoExtents});
    writePointVariable(out, "$EXTMAX", {-kNoExtents, -kNoExtents, -kNoExtents});
  } else {
    writePointVariable(out, "$EXTMIN", {extents.min.x, extents.min.y, 0});
    writePointVariable(out, "$EXTMAX", {extents.max.x, extents.max.y, 0});
  }
  writeHeaderPoint2(out, "$LIMMIN", d.limitsLower);
  writeHeaderPoint2(out, "$LIMMAX", d.limitsUpper);
  writeIntVariable(out, d, "LIMCHECK");
  writePointVariable(out, "$INSBASE", {d.basePoint.x, d.basePoint.y, 0});
}

void writeCurrentMaterial(std::ostream& out, const WriterContext& c) {
  if (c.drawing.materials.empty() || !materialRecordsWritten()) return;
  // Lookup uses upper-case names, matching the keys the handle plan made. An unknown current
  // material falls back to BYLAYER, and if that is absent too, no row is written.
  auto found = c.materialHandles.find(core::asciiUpper(c.drawing.currentMaterial));
  if (found == c.materialHandles.end()) found = c.materialHandles.find("BYLAYER");
  if (found != c.materialHandles.end()) writeTextRow(out, "$CMATERIAL", found->second, 347);
}

// Rows that only a dimension style of the table can give.
void writeCurrentDimStyleValues(std::ostream& out, const engine::Drawing& d) {
  if (d.dimStyles.current() == nullptr) return;
  // The effective current style is used, and without a current style none of these rows are
  // written.
  const engine::DimStyle style = d.dimStyles.effectiveCurrent();
  // An empty text style is written as Standard.
  writeTextRow(out, "$DIMTXSTY", style.textStyle.empty() ? "Standard" : style.textStyle, 7);
  writeFlagRow(out, "$DIMSAH", style.separateArrowBlocks ? 1 : 0, 70);
  // Arrow names lose a leading underscore, so "_Dot" is written as "Dot".
  writeTextRow(out, "$DIMBLK", arrowBlockVariableName(style.arrowBlock), 1);
  writeTextRow(out, "$DIMBLK1", arrowBlockVariableName(style.arrowBlock1), 1);
  writeTextRow(out, "$DIMBLK2", arrowBlockVariableName(style.arrowBlock2), 1);
  writeTextRow(out, "$DIMLDRBLK", arrowBlockVariableName(style.leaderArrowBlock), 1);
  writeTextRow(out, "$DIMLTYPE", dimLinetypeVariableName(d, style.dimLineLinetype), 6);
  writeTextRow(out, "$DIMLTEX1", dimLinetypeVariableName(d, style.extLine1Linetype), 6);
  writeTextRow(out, "$DIMLTEX2", dimLinetypeVariableName(d, style.extLine2Linetype), 6);
}

void writeCurrentNames(std::ostream& out, const WriterContext& c) {
  const engine::Drawing& d = c.drawing;
  writeTextRow(out, "$CLAYER", d.layers.currentName, 8);
  writeTextRow(out, "$CELTYPE", d.linetypes.currentName, 6);
  writeCurrentMaterial(out, c);
  writeIntRow(out, "$CECOLOR", d.intVariable("CECOLOR"), 62);
  writeRealRow(out, "$CELTSCALE", headerPositiveOr(d.realVariable("CELTSCALE"), 1));
  writeRealVariable(out, d, "ELEVATION");
  writeRealVariable(out, d, "THICKNESS");
  writeTextRow(out, "$TEXTSTYLE", d.textStyles.currentName, 7);
  writeTextRow(out, "$DIMSTYLE", d.dimStyles.currentName, 2);
  writeCurrentDimStyleValues(out, d);
  // When CELWEIGHT is absent, -1 is written.
  writeIntRow(out, "$CELWEIGHT", d.hasVariable("CELWEIGHT") ? d.intVariable("CELWEIGHT") : -1, 370);
}

void writeUcsVariables(std::ostream& out, const engine::Drawing& d) {
  const std::string base = d.stringVariable("UCSBASE");
  writeTextRow(out, "$UCSBASE", base, 2);
  const engine::Ucs ucs = d.currentUcs();
  // The UCS name is written only when it is an entry of the UCS list; otherwise the name is
  // written empty.
  const bool named = !ucs.name.empty() && d.ucsList.contains(ucs.name);
  writeTextRow(out, "$UCSNAME", named ? ucs.name : std::string(), 2);
  writePointVariable(out, "$UCSORG", ucs.origin);
  writePointVariable(out, "$UCSXDIR", ucs.xAxis);
  writePointVariable(out, "$UCSYDIR", ucs.yAxis);
  // The ortho reference is the base name only when the UCS has a non-zero base type.
  writeTextRow(out, "$UCSORTHOREF", ucs.baseType != 0 ? base : std::string(), 2);
  writeIntRow(out, "$UCSORTHOVIEW", ucs.baseType);
  const std::pair<const char*, int> origins[] = {{"$UCSORGTOP", 1},  {"$UCSORGBOTTOM", 2}, {"$UCSORGLEFT", 5},
                                                 {"$UCSORGRIGHT", 6}, {"$UCSORGFRONT", 3},  {"$UCSORGBACK", 4}};
  // Rows go top, bottom, left, right, front, back, each reading its own index into
  // ucsOrthoOrigins.
  for (const auto& [name, type] : origins) writePointVariable(out, name, d.ucsOrthoOrigins[type]);
}

void writeDisplayVariables(std::ostream& out, const engine::Drawing& d) {
  const bool tiled = d.intVariable("TILEMODE") != 0;
  writeFlagRow(out, "$TILEMODE", tiled ? 1 : 0, 70);
  // CTAB is written only when layouts exist: "Model" in tiled mode, else the current layout's
  // name.
  if (!d.layouts.records.empty()) writeTextRow(out, "$CTAB", tiled ? std::string("Model") : d.layouts.currentName, 1);
  writeRealRow(out, "$LTSCALE", headerPositiveOr(d.realVariable("LTSCALE"), 1));
  writeRealRow(out, "$TEXTSIZE", headerPositiveOr(d.realVariable("TEXTSIZE"), 2.5));
  writeIntVariable(out, d, "PDMODE");
  writeRealVariable(out, d, "PDSIZE");
  for (const char* name : {"FILLMODE", "MIRRTEXT"}) writeIntVariable(out, d, name);
  writeRealVariable(out, d, "PLINEWID");
  writeIntVariable(out, d, "SPLFRAME");
  const std::int32_t segments = d.intVariable("SPLINESEGS");
  // A zero segment count is written as 8, and a zero PSLTSCALE below it as 1.
  writeIntRow(out, "$SPLINESEGS", segments == 0 ? 8 : segments);
  writeFlagRow(out, "$LWDISPLAY", d.intVariable("LWDISPLAY"), 290);
  const std::int32_t psltscale = d.intVariable("PSLTSCALE");
  writeIntRow(out, "$PSLTSCALE", psltscale == 0 ? 1 : psltscale);
  writeIntVariable(out, d, "MSLTSCALE");
}

void writeModellingVariables(std::ostream& out, const engine::Drawing& d) {
  writeString(out, 9, "$LENSLENGTH");
  // Lens length comes from the active view when one exists, else from the variable, else 50.
  writeDoubleShortest(out, 40, d.activeView ? d.activeView->lensLength : realVariableOr(d, "LENSLENGTH", 50));
  for (const char* name : {"FILLETRAD", "CHAMFERA", "CHAMFERB"}) writeRealVariable(out, d, name);
  writeString(out, 9, "$PSOLWIDTH");
  writeDoubleShortest(out, 40, polysolidWidth(d));
  writeString(out, 9, "$PSOLHEIGHT");
  writeDoubleShortest(out, 40, polysolidHeight(d));
  // The drawing keeps loft angles in degrees; the file takes radians.
  for (const char* name : {"LOFTANG1", "LOFTANG2"}) {
    writeString(out, 9, headerVariableName(name));
    // The default of 90 gives pi/2, written with 17 significant digits as 1.5707963267948966.
    writeDoubleG17(out, 40, realVariableOr(d, name, 90) * std::numbers::pi / 180);
  }
  for (const char* name : {"LOFTMAG1", "LOFTMAG2"}) {
    writeString(out, 9, headerVariableName(name));
    writeDoubleShortest(out, 40, realVariableOr(d, name, 0));
  }
  writeIntRow(out, "$LOFTPARAM", intVariableOr(d, "LOFTPARAM", 7));
  writeIntRow(out, "$LOFTNORMALS", intVariableOr(d, "LOFTNORMALS", 1), 280);
  for (const char* name : {"TRACEWID", "FACETRES"}) writeRealVariable(out, d, name);
  for (const char* name : {"ATTMODE", "ISOLINES", "PLINEGEN", "PELLIPSE", "QTEXTMODE", "VISRETAIN", "SURFTAB1",
                           "SURFTAB2"}) {
    writeIntVariable(out, d, name);
  }
  // These fallbacks apply only when the variable is absent; a stored zero is written as zero.
  const std::pair<const char*, std::int32_t> defaulted[] = {
      {"SURFTYPE", 6}, {"SURFU", 6}, {"SURFV", 6}, {"SHADEDGE", 3}, {"SHADEDIF", 70}};
  for (const auto& [name, fallback] : defaulted) writeIntRow(out, headerVariableName(name), intVariableOr(d, name, fallback));
  for (const char* name : {"SORTENTS", "INDEXCTL"}) writeIntRow(out, headerVariableName(name), d.intVariable(name), 280);
  for (const char* name : {"DISPSILH", "MAXACTVP", "TREEDEPTH", "PROXYGRAPHICS", "SPLINETYPE", "TEXTQLTY", "SKPOLY"}) {
    writeIntVariable(out, d, name);
  }
  writeRealVariable(out, d, "SKETCHINC");
  writeIntVariable(out, d, "OSMODE");
  writeRealRow(out, "$SNAPANG", d.realVariable("SNAPANG"), 50);
}

bool writtenBeforeOtherDimVariables(std::string_view name) {
  for (const std::string_view first : kDimVariablesWrittenFirst) {
    if (first == name) return true;
  }
  return false;
}

void writeDimensionVariables(std::ostream& out, const engine::Drawing& d) {
  for (const char* name : {"DIMSCALE", "DIMASZ", "DIMTXT", "DIMEXO", "DIMEXE", "DIMGAP", "DIMDLE"}) {
    writeRealVariable(out, d, name);
  }
  for (const char* name : {"DIMTAD", "DIMDEC", "DIMTIH", "DIMTOH"}) writeIntVariable(out, d, name);
  for (const char* name : {"DIMLFAC", "DIMRND", "DIMDLI"}) writeRealVariable(out, d, name);
  for (const char* name : {"DIMSE1", "DIMSE2", "DIMTOFL", "DIMJUST"}) writeIntVariable(out, d, name);
  // The rest in the table's order, reals under 40 and the others under 70.
  for (const engine::DimVariableField& field : engine::dimVariableFields()) {
    // DIMSAH is also skipped here; it is written among the current names, from the current style.
    if (writtenBeforeOtherDimVariables(field.name)) continue;
    if (field.isReal) {
      writeRealVariable(out, d, field.name);
    } else {
      writeIntVariable(out, d, field.name);
    }
  }
}

template <class Visit>
void visitHeaderTextOwners(const engine::Drawing& d, Visit visit) {
  for (const auto& entity : d.entities()) visit(*entity);
  for (const auto& [name, layout] : d.layouts.records) {
    for (const auto& entity : layout->entities()) visit(*entity);
  }
  for (const auto& [name, block] : d.blocks.records) {
    for (const auto& entity : block->entities) visit(*entity);
  }
}

}  // namespace

// The fallback applies only when no real value by that name is stored; a stored zero is kept.
double realVariableOr(const engine::Drawing& drawing, std::string_view name, double fallback) {
  return drawing.hasRealVariable(name) ? drawing.realVariable(name) : fallback;
}

std::int32_t intVariableOr(const engine::Drawing& drawing, std::string_view name, std::int32_t fallback) {
  return drawing.hasVariable(name) ? drawing.intVariable(name) : fallback;
}

void writePointVariable(std::ostream& out, std::string_view name, const math::Vector3& point) {
  writeString(out, 9, name);
  writeDouble(out, 10, point.x);
  writeDouble(out, 20, point.y);
  writeDouble(out, 30, point.z);
}

std::string arrowBlockVariableName(std::string_view name) {
  // Only a leading underscore with at least one character after it is removed, so "_" alone stays.
  if (name.size() >= 2 && name.front() == '_') name.remove_prefix(1);
  return std::string(name);
}

std::string dimLinetypeVariableName(const engine::Drawing& drawing, std::string_view name) {
  if (name.empty()) return {};
  // The name is kept when the drawing has that linetype, or when it is ByLayer in any case. Any
  // other name is written empty.
  if (drawing.linetypes.findByName(name) != nullptr || core::sameIgnoringAsciiCase(name, "ByLayer")) {
    return std::string(name);
  }
  return {};
}

double polysolidWidth(const engine::Drawing& drawing) {
  if (drawing.hasRealVariable("PSOLWIDTH") && drawing.realVariable("PSOLWIDTH") > 0) {
    return drawing.realVariable("PSOLWIDTH");
  }
  // Without a positive stored value, MEASUREMENT 1 gives width 5.0 and height 80.0, and any other
  // value gives 0.25 and 4.0.
  return drawing.intVariable("MEASUREMENT") == 1 ? 5.0 : 0.25;
}

double polysolidHeight(const engine::Drawing& drawing) {
  if (drawing.hasRealVariable("PSOLHEIGHT") && drawing.realVariable("PSOLHEIGHT") > 0) {
    return drawing.realVariable("PSOLHEIGHT");
  }
  return drawing.intVariable("MEASUREMENT") == 1 ? 80.0 : 4.0;
}

math::Bounds2 modelExtents(const engine::Drawing& drawing) {
  math::Bounds2 extents;
  for (const auto& entity : drawing.entities()) {
    const engine::EntityType type = entity->type();
    // Xlines and rays are left out, and empty boxes add nothing, so model space holding only those
    // gives empty extents.
    if (type == engine::EntityType::Xline || type == engine::EntityType::Ray) continue;
    const math::Bounds2 box = entity->worldBounds();
    if (!box.isEmpty()) extents.add(box);
  }
  return extents;
}

// The measured sizes are caches the entities keep; refreshing them is the
// only change a write makes to the drawing, which is why no other thread may
// use the drawing while it is written.
void refreshDrawingTextMetrics(const engine::Drawing& drawing) {
  // Without a default text measure, nothing is refreshed.
  if (!engine::defaultTextMeasure()) return;
  engine::TextStyleSpecCache cache;
  visitHeaderTextOwners(drawing, [&](const engine::Entity& entity) {
    engine::refreshTextMetrics(&drawing, const_cast<engine::Entity&>(entity), 0, cache);
  });
}

void writeHeaderSection(std::ostream& out, WriterContext& context) {
  const engine::Drawing& d = context.drawing;
  writeString(out, 0, "SECTION");
  writeString(out, 2, "HEADER");
  writeTextRow(out, "$ACADVER", "AC1027", 1);
  writeIntRow(out, "$ACADMAINTVER", 125);
  // The seed is written as placeholder text rather than as a handle number.
  writeTextRow(out, "$HANDSEED", kHandleSeedPlaceholder, 5);
  writeUnitsAndExtents(out, d);
  writeCurrentNames(out, context);
  writeUcsVariables(out, d);
  writeDisplayVariables(out, d);
  writeModellingVariables(out, d);
  writeDimensionVariables(out, d);
  // A zero or negative HPSCALE is written as 1.
  writeRealRow(out, "$HPSCALE", headerPositiveOr(d.realVariable("HPSCALE"), 1));
  writeRealVariable(out, d, "HPANG");
  writeString(out, 0, "ENDSEC");
}

}  // namespace torv::io::dxf
