/*
 * Turns one finished pending record into an engine entity. makeEntity looks the record's kind up
 * in kKindTable and calls that row's builder, and a kind with no row goes to the ACIS builder only
 * when isSurfaceKind accepts it. Each builder copies the record's numbered slots (x10, real40,
 * int70 and the like) into a new entity, turns degree angles into radians, and ends with
 * applyCommonProperties and an elevation. Several builders move the record's vertex, knot and
 * width vectors out, so those fields are left moved-from once a record has been built.
 */
#include <cmath>

#include "dxf_acis.hpp"
#include "dxf_entities.hpp"
#include "dxf_images_mlines.hpp"
#include "dxf_table_entities.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/ucs.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"

// The entities the builder makes from the record's slots alone: lines to
// viewports. Points stay in the entity's own plane as the file gives them.
namespace torv::io::dxf {
namespace {

// π/180, applied to every angle slot the file gives in degrees, e.g. 90 becomes about 1.5708.
constexpr double kRadiansPerDegree = 0.017453292519943295;
// 2π, the end parameter of a whole ellipse.
constexpr double kFullEllipse = 6.283185307179586;

using BuiltEntity = std::unique_ptr<engine::Entity>;

// Passes the entity to applyCommonProperties with the elevation from entityElevation, then returns
// it as a base Entity pointer; most builders end here.
template <class Kind>
BuiltEntity withCommonProperties(std::unique_ptr<Kind> entity, const PendingEntity& r) {
  applyCommonProperties(*entity, r, entityElevation(r.kind, r.elevation38, r.z30));
  return entity;
}

// Every builder has KindBuilder's signature; the flag says whether the record sits inside block
// definitions and only the ATTDEF builder reads it.
BuiltEntity buildLine(PendingEntity& r, bool) {
  auto line = std::make_unique<engine::LineEntity>(math::Vector2{r.x10, r.y20}, math::Vector2{r.x11, r.y21});
  applyCommonProperties(*line, r, entityElevation(r.kind, r.elevation38, r.z30));
  // End heights are stored only when the two z values differ by more than 1e-12, e.g. z30=0 and
  // z31=5; equal heights are left to the elevation alone.
  if (std::fabs(r.z31 - r.z30) > 1e-12) line->setHeights(r.z30, r.z31);
  return line;
}

BuiltEntity buildCircle(PendingEntity& r, bool) {
  return withCommonProperties(std::make_unique<engine::CircleEntity>(math::Vector2{r.x10, r.y20}, r.real40), r);
}

BuiltEntity buildArc(PendingEntity& r, bool) {
  return withCommonProperties(std::make_unique<engine::ArcEntity>(math::Vector2{r.x10, r.y20}, r.real40, r.angle50 * kRadiansPerDegree,
                                                      r.angle51 * kRadiansPerDegree),
                  r);
}

BuiltEntity buildPoint(PendingEntity& r, bool) {
  return withCommonProperties(std::make_unique<engine::PointEntity>(math::Vector2{r.x10, r.y20}), r);
}

BuiltEntity buildLwPolyline(PendingEntity& r, bool) {
  // Unless noPendingVertex is set, the last vertex is still held in the 10/20 slots and the lw*
  // scalars, so it is appended to all four per-vertex arrays here.
  if (!r.noPendingVertex) {
    r.lwVertices.push_back({r.x10, r.y20});
    r.lwBulges.push_back(r.lwBulge);
    r.lwStartWidths.push_back(r.lwStartWidth);
    r.lwEndWidths.push_back(r.lwEndWidth);
  }
  // Bit 1 of flag 70 makes the polyline closed.
  auto polyline =
      std::make_unique<engine::PolylineEntity>(std::move(r.lwVertices), std::move(r.lwBulges), (r.int70 & 1) != 0);
  // A non-zero constant width in slot 43 fills only the segments whose start and end widths are
  // both zero, so widths given per vertex stay as they are; e.g. (0,0),(2,1) with 43=0.5 become
  // (0.5,0.5),(2,1). The loop stops at the shorter width array.
  if (std::fabs(r.real43) > 1e-12) {
    for (std::size_t i = 0; i < r.lwStartWidths.size() && i < r.lwEndWidths.size(); ++i) {
      if (r.lwStartWidths[i] == 0 && r.lwEndWidths[i] == 0) r.lwStartWidths[i] = r.lwEndWidths[i] = r.real43;
    }
  }
  polyline->setStartWidths(std::move(r.lwStartWidths));
  polyline->setEndWidths(std::move(r.lwEndWidths));
  // Bit 128 of flag 70 turns on linetype generation.
  polyline->ltgen = (r.int70 & 128) != 0;
  // The elevation is slot 38 alone, because this kind is not in kindsWithPointElevation.
  applyCommonProperties(*polyline, r, r.elevation38);
  // regionFromLoopPolyline's result is what this builder returns.
  return regionFromLoopPolyline(r, std::move(polyline));
}

BuiltEntity buildEllipse(PendingEntity& r, bool) {
  auto ellipse =
      std::make_unique<engine::EllipseEntity>(math::Vector2{r.x10, r.y20}, math::Vector2{r.x11, r.y21}, r.real40);
  ellipse->startParam = r.real41;
  // An end parameter of exactly 0 is read as a full turn, so the ellipse runs from startParam
  // through kFullEllipse.
  ellipse->endParam = r.real42 == 0 ? kFullEllipse : r.real42;
  return withCommonProperties(std::move(ellipse), r);
}

BuiltEntity buildXline(PendingEntity& r, bool) {
  return withCommonProperties(std::make_unique<engine::XlineEntity>(math::Vector2{r.x10, r.y20}, math::Vector2{r.x11, r.y21}), r);
}

BuiltEntity buildRay(PendingEntity& r, bool) {
  return withCommonProperties(std::make_unique<engine::RayEntity>(math::Vector2{r.x10, r.y20}, math::Vector2{r.x11, r.y21}), r);
}

BuiltEntity buildSolid(PendingEntity& r, bool) {
  // Without a fourth corner (has13 false), makeSolid2D repeats the third corner, and the kind name
  // decides the trace flag.
  return withCommonProperties(makeSolid2D(r.kind, r.x10, r.y20, r.x11, r.y21, r.x12, r.y22, r.x13, r.y23, r.has13), r);
}

BuiltEntity buildFace(PendingEntity& r, bool) {
  auto face = std::make_unique<engine::Face3DEntity>(math::Vector3{r.x10, r.y20, r.z30}, math::Vector3{r.x11, r.y21, r.z31},
                                                     math::Vector3{r.x12, r.y22, r.z32}, math::Vector3{r.x13, r.y23, r.z33});
  // Flag 70 is stored as the raw edge-flag bits.
  face->edgeFlags = r.int70;
  return withCommonProperties(std::move(face), r);
}

BuiltEntity buildShape(PendingEntity& r, bool) {
  auto shape =
      std::make_unique<engine::ShapeEntity>(math::Vector2{r.x10, r.y20}, r.name2, r.real40 > 0 ? r.real40 : 1.0);
  shape->rotation = r.angle50 * kRadiansPerDegree;
  // A zero width factor leaves the entity's own default in place.
  if (r.real41 != 0) shape->widthFactor = r.real41;
  shape->oblique = r.angle51 * kRadiansPerDegree;
  return withCommonProperties(std::move(shape), r);
}

// The clip vertices count pixels of a frame spanned by the U and V vectors
// from the insertion point, rows counted from the top.
std::vector<math::Vector2> wipeoutFromClip(PendingEntity& r) {
  // The frame's origin is the first collected vertex when there is one, otherwise slots 10/20.
  const math::Vector2 origin = r.lwVertices.empty() ? math::Vector2{r.x10, r.y20} : r.lwVertices.front();
  // Slot 23's y is the frame height in pixels, taken as 1 when it is not positive.
  const double h = r.y23 > 0 ? r.y23 : 1.0;
  std::vector<math::Vector2> points;
  for (const math::Vector2& clip : r.clipVertices) {
    // The half-pixel shift and the row flip put clip corner (-0.5,-0.5) at u=0, v=h. For example,
    // with h=100 that corner maps to origin + 100·V, the frame's top-left.
    const double u = clip.x + 0.5;
    const double v = h - (clip.y + 0.5);
    points.push_back({origin.x + r.x11 * u + r.x12 * v, origin.y + r.y21 * u + r.y22 * v});
  }
  // A last point within 1e-9 of the first only closes the loop, so it is dropped and each corner
  // appears once.
  if (points.size() >= 2 && std::hypot(points.back().x - points.front().x, points.back().y - points.front().y) <= 1e-9) {
    points.pop_back();
  }
  // The clip vertices are consumed so the record keeps none of them.
  r.clipVertices.clear();
  return points;
}

BuiltEntity buildWipeout(PendingEntity& r, bool) {
  if (!r.noPendingVertex) r.lwVertices.push_back({r.x10, r.y20});
  std::vector<math::Vector2> points;
  // Without clip vertices, bit 1 of flag 70 shows the frame. With clip vertices, the frame shows
  // unless bit 128 is set.
  bool frame = (r.int70 & 1) != 0;
  if (r.clipVertices.empty()) {
    points = std::move(r.lwVertices);
  } else {
    points = wipeoutFromClip(r);
    frame = (r.int70 & 128) == 0;
  }
  // Fewer than three points enclose no area, so no wipeout is built.
  if (points.size() < 3) return nullptr;
  auto wipeout = std::make_unique<engine::WipeoutEntity>(std::move(points));
  wipeout->showFrame = frame;
  return withCommonProperties(std::move(wipeout), r);
}

BuiltEntity buildText(PendingEntity& r, bool) {
  auto text = std::make_unique<engine::TextEntity>(math::Vector2{r.x10, r.y20}, r.real40, r.angle50 * kRadiansPerDegree, r.text);
  // With a second point present, an alignment accepted by textAlignmentFromDxf moves the position
  // to that point. Types 3 and 5, which that function rejects, set fit mode 1 or 2 instead and use
  // the second point as the fit end.
  if (r.has11) {
    if (textAlignmentFromDxf(r.int72, r.int73, text->hAlign, text->vAlign)) {
      text->position = {r.x11, r.y21};
    } else if (r.int72 == 3 || r.int72 == 5) {
      text->fit = r.int72 == 3 ? 1 : 2;
      text->fitEnd = {r.x11, r.y21};
    }
  }
  if (!r.styleName.empty()) text->setTextStyle(r.styleName);
  // A width factor that is not positive becomes 1.0.
  text->widthFactor = r.real41 > 0 ? r.real41 : 1.0;
  text->oblique = r.angle51 * kRadiansPerDegree;
  // Only bits 2 and 4 of flag 71 are kept as generation flags.
  text->setGenerationFlags(r.int71 & 6);
  return withCommonProperties(std::move(text), r);
}

BuiltEntity buildAttributeDefinition(PendingEntity& r, bool inBlocks) {
  // Outside block definitions, the record's last-insert markers are reset before the definition is
  // built.
  if (!inBlocks) {
    r.lastInsert = 0;
    r.lastInsertEntity = nullptr;
  }
  auto definition = std::make_unique<engine::AttributeDefinitionEntity>();
  definition->position = {r.x10, r.y20};
  if (r.real40 > 0) definition->textHeight = r.real40;
  definition->setDefaultValue(r.text);
  definition->tag = r.name2;
  // The vertical alignment for this kind is read from slot 74, not 73.
  if (r.has11 && textAlignmentFromDxf(r.int72, r.int74, definition->hAlign, definition->vAlign)) {
    definition->position = {r.x11, r.y21};
  }
  definition->setPrompt(r.text3);
  // Bits 1, 2, 4 and 8 of flag 70 map to invisible, constant, verify and preset.
  definition->invisible = (r.int70 & 1) != 0;
  definition->constant = (r.int70 & 2) != 0;
  definition->verify = (r.int70 & 4) != 0;
  definition->preset = (r.int70 & 8) != 0;
  definition->setGenerationFlags(r.int71 & 6);
  definition->widthFactor = r.real41 > 0 ? r.real41 : 1.0;
  definition->oblique = r.angle51 * kRadiansPerDegree;
  if (r.angle50 != 0) definition->rotation = r.angle50 * kRadiansPerDegree;
  if (!r.styleName.empty()) definition->setTextStyle(r.styleName);
  return withCommonProperties(std::move(definition), r);
}

BuiltEntity buildMText(PendingEntity& r, bool) {
  // The text of a leader, written beside it; the leader carries it.
  if (r.xdata.count("TORV_LEADERTEXT") != 0) {
    // The skipped record's xdata and application names are cleared as well.
    r.xdata.clear();
    r.xdataApp.clear();
    return nullptr;
  }
  auto mtext = std::make_unique<engine::MTextEntity>(math::Vector2{r.x10, r.y20}, r.real41, r.real40, r.text);
  if (r.angle50 != 0) mtext->rotation = r.angle50 * kRadiansPerDegree;
  // A non-zero direction vector in 11/21 overrides the angle from slot 50; e.g. (0,1) gives atan2
  // = π/2.
  if (r.has11 && (r.x11 != 0 || r.y21 != 0)) mtext->rotation = std::atan2(r.y21, r.x11);
  // Only attachment values 1 to 9 are taken; any other value keeps the entity's default.
  if (r.int70 >= 1 && r.int70 <= 9) mtext->attachment = static_cast<std::uint8_t>(r.int70);
  if (r.real44 > 0) mtext->lineSpacingFactor = r.real44;
  mtext->setBackground(r.int90, r.color63, r.color421, r.real45, r.transparency441);
  const MTextColumnData& columns = r.mtextColumns;
  // The heights are copied because the column data is reached through a const reference.
  std::vector<double> heights = columns.columnHeights;
  mtext->setColumns(columns.columnType, columns.columnCount, columns.autoHeight, columns.flowReversed,
                    columns.columnWidth, columns.gutter, std::move(heights));
  mtext->definedHeight = columns.definedHeight;
  if (!r.styleName.empty()) mtext->setTextStyle(r.styleName);
  return withCommonProperties(std::move(mtext), r);
}

// Copies the reader's helix fields into the engine's form, renaming axisVector to axis, radius to
// topRadius and rightHanded to ccw.
engine::HelixData helixOf(const HelixData& helix) {
  engine::HelixData data;
  data.axisBase = helix.axisBase;
  data.start = helix.start;
  data.axis = helix.axisVector;
  data.topRadius = helix.radius;
  data.turns = helix.turns;
  data.turnHeight = helix.turnHeight;
  data.ccw = helix.rightHanded;
  data.constraint = helix.constraint;
  return data;
}

BuiltEntity buildSpline(PendingEntity& r, bool) {
  // A control point still in the 10/20/30 slots is appended with its z, and a pending fit point is
  // appended from 11/21/31.
  if (!r.noPendingVertex) {
    r.controlPoints.push_back({r.x10, r.y20});
    r.controlZ.push_back(r.z30);
  }
  if (r.fitPointPending) {
    r.fitPoints.push_back({r.x11, r.y21});
    r.fitZ.push_back(r.z31);
  }
  auto spline = std::make_unique<engine::SplineEntity>(std::move(r.controlPoints), r.splineDegree, (r.int70 & 1) != 0);
  if (!r.knots.empty()) spline->setKnots(std::move(r.knots));
  // The weights are moved out and then cleared, so the record's weight list is always empty
  // afterwards.
  spline->setWeights(std::move(r.splineWeights));
  r.splineWeights.clear();
  if (!r.fitPoints.empty()) spline->setFitPoints(std::move(r.fitPoints));
  applyCommonProperties(*spline, r, entityElevation(r.kind, r.elevation38, r.z30));
  spline->setControlPointZ(std::move(r.controlZ));
  // Fit-point heights are set only when control heights exist and there is exactly one fit z per
  // fit point.
  if (!spline->controlZ.empty() && r.fitZ.size() == spline->fitPoints.size()) spline->setFitPointZ(std::move(r.fitZ));
  if (r.helix.isHelix) spline->setHelix(helixOf(r.helix));
  return spline;
}

void setViewportStatus(engine::ViewportEntity& viewport, std::int32_t status) {
  // A status of exactly 0x4000 only locks the viewport. Any other non-zero status is stored with
  // bit 0x20000 cleared, e.g. 0x20040 becomes 0x40, and 0 changes nothing.
  if (status == 0x4000) {
    viewport.locked = true;
  } else if (status != 0) {
    viewport.setStatusFlags(status & ~0x20000);
  }
}

void setViewportUcs(engine::ViewportEntity& viewport, const ViewportExtras& extras) {
  engine::Ucs ucs;
  ucs.name = extras.viewportUcsName;
  ucs.origin = extras.ucsOrigin;
  ucs.xAxis = extras.ucsXAxis;
  ucs.yAxis = extras.ucsYAxis;
  ucs.elevation = extras.ucsElevation;
  ucs.baseType = extras.orthoType;
  // A non-zero orthographic type replaces the name with orthoViewName's result.
  if (ucs.baseType != 0) ucs.name = orthoViewName(ucs.baseType);
  // Compared without its name: the file's copy is unnamed unless an
  // orthographic type names it, and only a system that differs is the
  // window's own.
  engine::Ucs standard;
  standard.name = ucs.name;
  if (!(ucs == standard)) viewport.setUcs(ucs);
}

BuiltEntity buildViewport(PendingEntity& r, bool) {
  auto viewport = std::make_unique<engine::ViewportEntity>();
  viewport->center = {r.x10, r.y20};
  if (r.real40 > 0) viewport->width = r.real40;
  if (r.real41 > 0) viewport->height = r.real41;
  viewport->on = r.int68 != 0;
  viewport->vpId = r.int69;
  viewport->viewTarget = {r.x12, r.y22};
  // The view scale is slot 41 divided by slot 45, e.g. 10 / 50 = 0.2, and it is set only when both
  // are positive.
  if (r.real45 > 0 && r.real41 > 0) viewport->setViewScale(r.real41 / r.real45);
  if (r.angle51 != 0) viewport->viewTwist = r.angle51 * kRadiansPerDegree;
  viewport->snapBase = {r.x13, r.y23};
  if (r.x14 > 0 && r.y24 > 0) viewport->snapSpacing = {r.x14, r.y24};
  if (r.x15 > 0 && r.y25 > 0) viewport->gridSpacing = {r.x15, r.y25};
  viewport->snapAngle = r.angle50 * kRadiansPerDegree;
  setViewportStatus(*viewport, r.int90);
  // Frozen layers arrive as handles in refs331. Each handle found in the shared read state's
  // handle-to-name map freezes that layer by name, and unknown handles are skipped.
  const auto& layers = readState().layerNamesByHandle;
  for (const std::string& handle : r.refs331) {
    const auto found = layers.find(handle);
    if (found != layers.end()) viewport->freezeLayer(found->second);
  }
  // A negative 281 leaves the render mode unchanged.
  if (r.int281 >= 0) viewport->renderMode = r.int281;
  const ViewportExtras& extras = r.viewportExtras;
  viewport->viewDirection = extras.viewDirection;
  viewport->viewTargetPoint = extras.viewTarget;
  viewport->setLensLength(extras.lensLength);
  viewport->frontClip = extras.frontClip;
  viewport->backClip = extras.backClip;
  viewport->shadePlot = extras.shadePlotMode;
  setViewportUcs(*viewport, extras);
  if (!r.entityVisualStyleHandle.empty()) {
    // The visual style handle is queued with the viewport's id in the shared read state instead of
    // being resolved here.
    readState().pendingViewportVisualStyles.emplace_back(viewport->id, r.entityVisualStyleHandle);
  }
  return withCommonProperties(std::move(viewport), r);
}

std::string toleranceFrameText(const PendingEntity& r) {
  // Tolerance lines are joined with newlines, and r.text is used when there are none or when they
  // join to nothing, e.g. two empty lines.
  if (r.toleranceLines.empty()) return r.text;
  std::string frame;
  for (const std::string& line : r.toleranceLines) {
    if (!frame.empty()) frame += '\n';
    frame += line;
  }
  return frame.empty() ? r.text : frame;
}

BuiltEntity buildTolerance(PendingEntity& r, bool) {
  auto tolerance = std::make_unique<engine::ToleranceEntity>(math::Vector2{r.x10, r.y20});
  if (r.real40 > 0) tolerance->textHeight = r.real40;
  std::vector<engine::ToleranceRow> rows = parseToleranceText(toleranceFrameText(r));
  // A non-zero direction vector in 11/21 gives the rotation through atan2.
  if (r.x11 != 0 || r.y21 != 0) tolerance->rotation = std::atan2(r.y21, r.x11);
  if (!rows.empty()) tolerance->setRows(std::move(rows));
  if (!r.text3.empty()) tolerance->setDimStyle(r.text3);
  // Without a positive height of its own, the tolerance takes the named dimension style's text
  // height times that style's scale, when the style is found.
  if (r.real40 <= 0) {
    const engine::DimStyle* style = r.drawing.dimStyles.findByName(tolerance->dimStyle);
    if (style != nullptr) tolerance->textHeight = dimStyleTextHeight(*style);
  }
  return withCommonProperties(std::move(tolerance), r);
}

using KindBuilder = BuiltEntity (*)(PendingEntity&, bool);

// One table entry: an exact kind name and the builder for it.
struct KindRow {
  std::string_view kind;
  KindBuilder build;  // null: the kind's reader has not landed yet
};

// The kinds the builder knows, compared exactly. Rows without a builder
// are the slots of kinds assembled from several records or read by body
// readers of their own; they build nothing yet.
constexpr KindRow kKindTable[] = {
    {"LINE", buildLine},
    {"CIRCLE", buildCircle},
    {"ARC", buildArc},
    {"LWPOLYLINE", buildLwPolyline},
    {"POLYLINE", buildHeavyPolylineKind},
    {"VERTEX", buildHeavyPolylineKind},
    {"SEQEND", buildHeavyPolylineKind},
    {"POINT", buildPoint},
    {"TEXT", buildText},
    {"MTEXT", buildMText},
    {"ATTDEF", buildAttributeDefinition},
    {"ATTRIB", buildAttributeKind},
    {"INSERT", buildInsertKind},
    {"ELLIPSE", buildEllipse},
    {"XLINE", buildXline},
    {"RAY", buildRay},
    {"SPLINE", buildSpline},
    {"HELIX", buildSpline},
    {"SOLID", buildSolid},
    {"TRACE", buildSolid},
    {"3DFACE", buildFace},
    {"SHAPE", buildShape},
    {"WIPEOUT", buildWipeout},
    {"TOLERANCE", buildTolerance},
    {"VIEWPORT", buildViewport},
    {"HATCH", buildHatchKind},
    {"DIMENSION", buildDimensionKind},
    {"ARC_DIMENSION", buildDimensionKind},
    {"LARGE_RADIAL_DIMENSION", buildDimensionKind},
    {"LEADER", buildLeaderKind},
    {"MLINE", buildMLineKind},
    {"MULTILEADER", buildMLeaderKind},
    {"ACAD_TABLE", buildTableKind},
    {"IMAGE", buildImageKind},
    {"SECTIONOBJECT", buildSectionKind},
    {"LIGHT", buildLightKind},
    {"MESH", buildMeshKind},
    {"3DSOLID", buildAcisKind},
    {"BODY", buildAcisKind},
    {"REGION", buildRegionKind},
};

}  // namespace

// Scans kKindTable in order with an exact, case-sensitive comparison, and the first matching row
// decides.
std::unique_ptr<engine::Entity> makeEntity(PendingEntity& record, bool inBlocks) {
  for (const KindRow& row : kKindTable) {
    if (row.kind != record.kind) continue;
    // A row with a null builder yields no entity.
    return row.build == nullptr ? nullptr : row.build(record, inBlocks);
  }
  // A kind missing from the table is built as ACIS only when isSurfaceKind accepts it, and
  // otherwise gives null.
  return isSurfaceKind(record.kind) ? buildAcisKind(record, inBlocks) : nullptr;
}

}  // namespace torv::io::dxf
