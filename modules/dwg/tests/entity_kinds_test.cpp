/*
 * Checks each entity class against one table of rows. row<T> wraps the defaults, fill, fields and
 * changeOwnList overloads written for T behind functions taking Entity, so the main test can run
 * the same steps for every class: make one and check kind and defaults, fill a second one, render
 * both with Fields and require different text, clone the filled one and compare text, change
 * nested data inside the clone and show the source unchanged, then destroy the source and show the
 * clone unchanged. The free operator<< overloads at the top extend Fields to the records nested
 * inside entities, so lists of them render field by field. Further tests check that the kinds 0 to
 * 34 each belong to one row, and pin the defaults of some nested records and a hatch gradient
 * clone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "entity_fields.hpp"
#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/annotation_entities.hpp"
#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/hatch_entity.hpp"
#include "torv/dwg/insert_entity.hpp"
#include "torv/dwg/mesh_entity.hpp"
#include "torv/dwg/mline_entity.hpp"
#include "torv/dwg/polyline_entities.hpp"
#include "torv/dwg/raster_entities.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/spline_entity.hpp"
#include "torv/dwg/table_entity.hpp"
#include "torv/dwg/view_entities.hpp"

// One table over the entity classes: each row makes an entity by default,
// checks its kind and its defaults, fills every field and checks that a
// clone is a deep copy. Every class has its row.
namespace kdraw::testing {

// Nested records, found through the Fields argument when a list holds them.
Fields& operator<<(Fields& f, const LwPolylineVertex& v) {
  // Five numbers per vertex, each followed by a space; the defaults check for this class expects
  // exactly "0 0 0 0 0 ", so adding a field here means updating that string.
  return f << v.x << v.y << v.bulge << v.startWidth << v.endWidth;
}
Fields& operator<<(Fields& f, const PolylineVertex& v) {
  // The position renders as three numbers, so a default vertex gives seven.
  return f << v.position << v.bulge << v.startWidth << v.endWidth << v.flags;
}
Fields& operator<<(Fields& f, const SplineHelix& h) {
  // Every helix field is written, so a spline clone that dropped or shared any part of its helix
  // shows a difference.
  f << h.axisBasePoint << h.startPoint << h.axisVector << h.radius << h.turns << h.turnHeight;
  return f << h.rightHanded << h.constraint << h.majorRelease << h.maintenanceRelease;
}
// Both lists render with brackets, so an element with an empty list still leaves a mark and list
// lengths are compared too.
Fields& operator<<(Fields& f, const MLineElementParameters& p) { return f << p.parameters << p.fillParameters; }
Fields& operator<<(Fields& f, const HatchEdge& e) {
  // Every field of every edge type is written whatever the edge's type, so a line edge also shows
  // its arc and spline defaults.
  f << e.type << e.start << e.end << e.center << e.majorAxis << e.radius << e.startAngle << e.endAngle;
  f << e.ratio << e.counterClockwise << e.degree << e.rational << e.periodic << e.knots << e.controlPoints;
  return f << e.weights << e.fitPoints << e.startTangent << e.endTangent;
}
Fields& operator<<(Fields& f, const HatchPolylineVertex& v) { return f << v.x << v.y << v.bulge; }
Fields& operator<<(Fields& f, const HatchPath& p) {
  // The polyline vertices and the edge list are both written, though a path uses only one of them.
  f << p.flags << p.isPolyline << p.hasBulge << p.closed << p.polyline << p.edges;
  return f << p.sourceCount << p.sourceHandles;
}
Fields& operator<<(Fields& f, const HatchPatternLine& l) { return f << l.angle << l.basePoint << l.offset << l.dashes; }
Fields& operator<<(Fields& f, const HatchGradientStop& s) { return f << s.value << s.colorIndex << s.rgb; }
Fields& operator<<(Fields& f, const HatchGradient& g) {
  // The stops list is written last, each stop as value, colour index and RGB integer.
  return f << g.name << g.angle << g.shift << g.tint << g.singleColor << g.reserved << g.stops;
}

// Used for a clip's inverted data, where only some members are set per item.
Fields& operator<<(Fields& f, const GroupCodeValue& v) { return f << v.code << v.text << v.x << v.y << v.z << v.integer; }
Fields& operator<<(Fields& f, const SpatialFilter& c) {
  // The transforms are fixed arrays and render element by element without brackets, so changing
  // any single entry changes the text.
  f << c.boundary << c.normal << c.origin << c.enabled << c.frontDistance << c.frontClip << c.backDistance;
  return f << c.backClip << c.inverseBlockTransform << c.clipTransform << c.invertedClipData << c.xdata;
}
// An attribute is an entity of its own; inside a block reference it is
// listed whole, common part included.
Fields& operator<<(Fields& f, const AttribEntity& a) {
  // commonFields returns a fresh Fields, so its text is appended directly; this puts each
  // attribute's handle, layer and extended data into the text of the block reference that holds
  // it.
  f.text += commonFields(a).text;
  f << a.insertionPoint << a.alignmentPoint << a.height << a.rotation << a.widthFactor << a.oblique;
  f << a.generationFlags << a.horizontalAlignment << a.verticalAlignment << a.normal << a.value << a.tag;
  return f << a.style << a.flags << a.fieldLength << a.lockPosition;
}
Fields& operator<<(Fields& f, const MultiLeaderLeader& l) {
  // Lines is a list of point lists, so each leader renders as nested brackets.
  return f << l.lastPoint << l.doglegDirection << l.doglegLength << l.lines;
}
Fields& operator<<(Fields& f, const TableCellFormat& c) {
  // Rendered in this order so a cell that changes only its spans still differs.
  return f << c.alignment << c.textHeight << c.textStyle << c.merged << c.columnSpan << c.rowSpan;
}
Fields& operator<<(Fields& f, const NamedItemList& l) { return f << l.name << l.items; }
// A chunk's bit count and bytes are both written, so a copy that truncated the bytes shows.
Fields& operator<<(Fields& f, const SurfacePropertyChunk& c) { return f << c.tag << c.bitCount << c.bytes; }
Fields& operator<<(Fields& f, const SurfaceProperty& p) {
  // The matrix renders as all its numbers, so a change to one entry shows.
  return f << p.intValue << p.realValue << p.point << p.matrix << p.chunks;
}
// A solid's history, every part of it, so that a clone shows an equal one.
Fields& operator<<(Fields& f, const SolidHistoryCurve& c) {
  f << c.closed << c.constantWidth << c.elevation << c.thickness << c.normal << c.points << c.bulges;
  return f << c.widths;
}
// Written as type, bit count, then the raw bytes.
Fields& operator<<(Fields& f, const SolidHistoryEntityData& d) { return f << d.entityType << d.bitCount << d.bits; }
// The curve is optional and renders as "absent" when unset.
Fields& operator<<(Fields& f, const SolidHistoryEntry& e) { return f << e.entityType << e.bitCount << e.bits << e.curve; }
Fields& operator<<(Fields& f, const SolidHistorySweepPart& s) {
  // Every sweep field is written, including the two transforms and the optional profile and path
  // data.
  f << s.direction << s.draftAngle << s.startDraftDistance << s.endDraftDistance << s.twistAngle << s.scaleFactor;
  f << s.alignAngle << s.solid << s.alignment << s.option71 << s.alignStart << s.bank << s.basePointSet;
  f << s.sweepTransformComputed << s.pathTransformComputed << s.extraVector << s.referenceVector;
  f << s.sweepTransform << s.pathTransform << s.profileCurve << s.pathCurve << s.profileData;
  return f << s.pathData;
}
Fields& operator<<(Fields& f, const SolidHistoryRevolvePart& r) {
  // Revolve fields, with the optional profile curve and data included.
  f << r.axisPoint << r.axisDirection << r.revolveAngle << r.startAngle << r.profileCurve << r.profileData;
  f << r.draftAngle << r.startDraftDistance << r.endDraftDistance << r.twistAngle << r.solid;
  return f << r.closeToAxis;
}
Fields& operator<<(Fields& f, const SolidHistoryLoftPart& l) {
  // Cross sections and guides are lists of entries; path is a single entry.
  f << l.crossSections << l.guides << l.path << l.normalOption << l.startDraftAngle << l.endDraftAngle;
  f << l.startDraftMagnitude << l.endDraftMagnitude << l.arcLengthParameterization << l.noTwist;
  f << l.alignDirection << l.simpleSurfaces << l.closedSurfaces << l.solid << l.ruledSurface;
  return f << l.virtualGuide;
}
Fields& operator<<(Fields& f, const SolidHistory& h) {
  // The sweep, revolve and loft parts are optional, each rendering "absent" when unset.
  f << h.className << h.transform << h.primitiveValues << h.sideCount << h.stepId << h.showHistory;
  return f << h.recordHistory << h.sweep << h.revolve << h.loft;
}

namespace {

// Exact comparison is enough here: every value checked is either a default or a constant assigned
// directly, never computed.
void expectPoint(const Point3& p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}
void expectOrigin(const Point3& p) { expectPoint(p, 0, 0, 0); }
void expectUpward(const Point3& normal) { expectPoint(normal, 0, 0, 1); }
void expectOrigin(const Point2& p) {
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

// Each entity class gives four functions: its defaults checked, every field
// set away from its default, its fields as text, and a change deep inside
// one of its own lists (a no-op where it has none; the common part's
// extended data is changed for every class).

// LineEntity
void defaults(const LineEntity& e) {
  // A new line starts and ends at the origin.
  expectOrigin(e.start);
  expectOrigin(e.end);
}
void fill(LineEntity& e) {
  // Values distinct from each other, so a copy that swapped start and end would differ.
  e.start = {1, 2, 3};
  e.end = {4, 5, 6};
}
// Lists the class's own fields after the common part; a field left out here escapes every
// comparison in the main test.
Fields fields(const LineEntity& e) { return commonFields(e) << e.start << e.end; }
// Lines hold no list; the main test still changes layer and extended data for this class.
void changeOwnList(LineEntity&) {}

// PointEntity
void defaults(const PointEntity& e) { expectOrigin(e.position); }
void fill(PointEntity& e) { e.position = {7, 8, 9}; }
Fields fields(const PointEntity& e) { return commonFields(e) << e.position; }
void changeOwnList(PointEntity&) {}

// CircleEntity
void defaults(const CircleEntity& e) {
  expectOrigin(e.center);
  // A new circle has radius 0 and the upward normal.
  EXPECT_EQ(e.radius, 0.0);
  expectUpward(e.normal);
}
void fill(CircleEntity& e) {
  e.center = {1, 1, 1};
  e.radius = 2.5;
  e.normal = {0, 1, 0};
}
// Centre, radius and normal, in that order, after the common part.
Fields fields(const CircleEntity& e) { return commonFields(e) << e.center << e.radius << e.normal; }
void changeOwnList(CircleEntity&) {}

// ArcEntity
void defaults(const ArcEntity& e) {
  expectOrigin(e.center);
  EXPECT_EQ(e.radius, 0.0);
  EXPECT_EQ(e.startAngle, 0.0);
  EXPECT_EQ(e.endAngle, 0.0);
  expectUpward(e.normal);
}
void fill(ArcEntity& e) {
  e.center = {3, 2, 1};
  e.radius = 4;
  e.startAngle = 30;
  e.endAngle = 270;
  e.normal = {0, 0, -1};
}
Fields fields(const ArcEntity& e) {
  return commonFields(e) << e.center << e.radius << e.startAngle << e.endAngle << e.normal;
}
void changeOwnList(ArcEntity&) {}

// TextEntity
void defaults(const TextEntity& e) {
  expectOrigin(e.insertionPoint);
  expectOrigin(e.alignmentPoint);
  EXPECT_EQ(e.text, "");
  // Height and width factor start at 1, the style at "Standard".
  EXPECT_EQ(e.height, 1.0);
  EXPECT_EQ(e.rotation, 0.0);
  EXPECT_EQ(e.widthFactor, 1.0);
  EXPECT_EQ(e.oblique, 0.0);
  EXPECT_EQ(e.generationFlags, 0);
  EXPECT_EQ(e.horizontalAlignment, 0);
  EXPECT_EQ(e.verticalAlignment, 0);
  EXPECT_EQ(e.style, "Standard");
  expectUpward(e.normal);
}
void fill(TextEntity& e) {
  e.insertionPoint = {1, 2, 0};
  e.alignmentPoint = {5, 2, 0};
  // The text holds bytes above 0x7F, which the clone must copy unchanged.
  e.text = "Ma\xC3\x9F 1:50";
  e.height = 2.5;
  e.rotation = 45;
  e.widthFactor = 0.8;
  e.oblique = 15;
  e.generationFlags = 4;
  e.horizontalAlignment = 2;
  e.verticalAlignment = 3;
  e.style = "Notes";
  e.normal = {1, 0, 0};
}
Fields fields(const TextEntity& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.alignmentPoint << e.text << e.height << e.rotation;
  // The normal goes last, after the style.
  return f << e.widthFactor << e.oblique << e.generationFlags << e.horizontalAlignment << e.verticalAlignment << e.style
           << e.normal;
}
void changeOwnList(TextEntity&) {}

// EllipseEntity
void defaults(const EllipseEntity& e) {
  expectOrigin(e.center);
  expectOrigin(e.majorAxis);
  EXPECT_EQ(e.ratio, 1.0);
  EXPECT_EQ(e.startParameter, 0.0);
  // The end parameter defaults to 2π, a full turn in radians.
  EXPECT_EQ(e.endParameter, 6.283185307179586);
  expectUpward(e.normal);
}
void fill(EllipseEntity& e) {
  e.center = {1, 2, 3};
  e.majorAxis = {10, 0, 0};
  e.ratio = 0.5;
  e.startParameter = 0.25;
  // Parameters chosen inside 0 to 2π and different from the defaults.
  e.endParameter = 3.0;
  e.normal = {0, 1, 0};
}
Fields fields(const EllipseEntity& e) {
  return commonFields(e) << e.center << e.majorAxis << e.ratio << e.startParameter << e.endParameter << e.normal;
}
void changeOwnList(EllipseEntity&) {}

// RayEntity and XlineEntity
template <class T>
void defaultsOfRayLike(const T& e) {
  expectOrigin(e.basePoint);
  expectPoint(e.direction, 1, 0, 0);
}
void defaults(const RayEntity& e) { defaultsOfRayLike(e); }
void defaults(const XlineEntity& e) { defaultsOfRayLike(e); }
void fill(RayEntity& e) {
  e.basePoint = {1, 1, 0};
  e.direction = {0, 1, 0};
}
void fill(XlineEntity& e) {
  e.basePoint = {-1, 2, 0};
  // A unit direction off every axis, so both components must survive the copy.
  e.direction = {0.6, 0.8, 0};
}
Fields fields(const RayEntity& e) { return commonFields(e) << e.basePoint << e.direction; }
Fields fields(const XlineEntity& e) { return commonFields(e) << e.basePoint << e.direction; }
void changeOwnList(RayEntity&) {}
void changeOwnList(XlineEntity&) {}

// Face3DEntity
void defaults(const Face3DEntity& e) {
  // A new face has all four corners at the origin and no invisible edges.
  for (const Point3& corner : e.corners) expectOrigin(corner);
  EXPECT_EQ(e.invisibleEdges, 0);
}
void fill(Face3DEntity& e) {
  e.corners = {Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{1, 1, 0}, Point3{0, 1, 1}};
  // Two edge bits set, so invisibleEdges is 9.
  e.invisibleEdges = 1 | 8;
}
Fields fields(const Face3DEntity& e) { return commonFields(e) << e.corners << e.invisibleEdges; }
// Corners is a fixed array held by value; changing one z still shows the clone has storage of its
// own.
void changeOwnList(Face3DEntity& e) { e.corners[3].z = 42; }

// SolidEntity
void defaults(const SolidEntity& e) {
  for (const Point3& corner : e.corners) expectOrigin(corner);
  // A new solid is not a trace and faces up.
  EXPECT_FALSE(e.isTrace);
  expectUpward(e.normal);
}
void fill(SolidEntity& e) {
  e.corners = {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{0, 2, 0}, Point3{2, 2, 0}};
  // isTrace set so the flag's own change shows in the text.
  e.isTrace = true;
  e.normal = {0, 0, -1};
}
Fields fields(const SolidEntity& e) { return commonFields(e) << e.corners << e.isTrace << e.normal; }
// Change one corner's x in the clone; the source must keep 0.
void changeOwnList(SolidEntity& e) { e.corners[0].x = 42; }

// ToleranceEntity
void defaults(const ToleranceEntity& e) {
  EXPECT_EQ(e.dimStyle, "Standard");
  expectOrigin(e.insertionPoint);
  expectPoint(e.xAxis, 1, 0, 0);
  expectUpward(e.normal);
  // Dim style "Standard", x axis along x, text empty.
  EXPECT_EQ(e.text, "");
}
void fill(ToleranceEntity& e) {
  e.dimStyle = "ISO-25";
  e.insertionPoint = {5, 5, 0};
  e.xAxis = {0, 1, 0};
  e.normal = {0, 0, -1};
  // Escape sequences are kept as literal text; the clone compares them byte for byte.
  e.text = "{\\Fgdt;j}%%v0.1";
}
Fields fields(const ToleranceEntity& e) {
  return commonFields(e) << e.dimStyle << e.insertionPoint << e.xAxis << e.normal << e.text;
}
void changeOwnList(ToleranceEntity&) {}

// ShapeEntity
void defaults(const ShapeEntity& e) {
  expectOrigin(e.insertionPoint);
  // Size and width factor start at 1; name, number and shape file are empty or zero.
  EXPECT_EQ(e.size, 1.0);
  EXPECT_EQ(e.name, "");
  EXPECT_EQ(e.number, 0);
  EXPECT_EQ(e.shapeFile, "");
  EXPECT_EQ(e.rotation, 0.0);
  EXPECT_EQ(e.widthFactor, 1.0);
  EXPECT_EQ(e.oblique, 0.0);
  expectUpward(e.normal);
}
void fill(ShapeEntity& e) {
  e.insertionPoint = {3, 4, 0};
  e.size = 2;
  e.name = "BOX";
  e.number = 133;
  e.shapeFile = "ltypeshp.shx";
  e.rotation = 90;
  e.widthFactor = 1.5;
  e.oblique = -10;
  e.normal = {0, 1, 0};
}
Fields fields(const ShapeEntity& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.size << e.name << e.number << e.shapeFile;
  // Rotation, width factor, oblique and normal follow the identifying fields.
  return f << e.rotation << e.widthFactor << e.oblique << e.normal;
}
void changeOwnList(ShapeEntity&) {}

// LwPolylineEntity
void defaults(const LwPolylineEntity& e) {
  EXPECT_TRUE(e.vertices.empty());
  EXPECT_FALSE(e.closed);
  EXPECT_EQ(e.constantWidth, 0.0);
  EXPECT_EQ(e.elevation, 0.0);
  EXPECT_FALSE(e.plinegen);
  expectUpward(e.normal);
  Fields vertex;
  vertex << LwPolylineVertex{};
  // Pins both the default values and the number of vertex fields the renderer writes.
  EXPECT_EQ(vertex.text, "0 0 0 0 0 ");
}
void fill(LwPolylineEntity& e) {
  // Each vertex is x, y, bulge, start width, end width, with a different bulge on each.
  e.vertices = {{0, 0, 0.5, 1, 2}, {10, 0, 0, 2, 1}, {10, 5, -1, 0, 0}};
  e.closed = true;
  e.constantWidth = 0.25;
  e.elevation = 3;
  e.plinegen = true;
  e.normal = {0, 0, -1};
}
Fields fields(const LwPolylineEntity& e) {
  return commonFields(e) << e.vertices << e.closed << e.constantWidth << e.elevation << e.plinegen << e.normal;
}
// Changes the middle vertex's bulge in the clone only.
void changeOwnList(LwPolylineEntity& e) { e.vertices[1].bulge = 9; }

// PolylineEntity
void defaults(const PolylineEntity& e) {
  EXPECT_TRUE(e.vertices.empty());
  EXPECT_FALSE(e.closed);
  EXPECT_FALSE(e.is3d);
  EXPECT_FALSE(e.curveFit);
  EXPECT_FALSE(e.splineFit);
  EXPECT_FALSE(e.plinegen);
  EXPECT_EQ(e.meshKind, meshkind::none);
  EXPECT_EQ(e.mCount, 0);
  EXPECT_EQ(e.nCount, 0);
  EXPECT_EQ(e.mDensity, 0);
  EXPECT_EQ(e.nDensity, 0);
  EXPECT_EQ(e.curveType, 0);
  EXPECT_FALSE(e.closedN);
  EXPECT_TRUE(e.faces.empty());
  expectUpward(e.normal);
  EXPECT_TRUE(e.vertexHandles.empty());
  EXPECT_EQ(e.seqendHandle, 0u);
  Fields vertex;
  vertex << PolylineVertex{};
  // Three position numbers, then bulge, two widths and flags, all zero.
  EXPECT_EQ(vertex.text, "0 0 0 0 0 0 0 ");
}
// A polyface mesh of four vertices and two faces, one edge invisible.
void fill(PolylineEntity& e) {
  // Each vertex is position, bulge, start width, end width, flags; the last one sets nonzero bulge
  // and widths.
  e.vertices = {
      {{0, 0, 0}, 0, 0, 0, 192}, {{1, 0, 0}, 0, 0, 0, 192}, {{1, 1, 0}, 0, 0, 0, 192}, {{0, 1, 1}, 0.5, 1, 2, 192}};
  e.closed = true;
  e.is3d = true;
  e.curveFit = true;
  e.splineFit = true;
  e.plinegen = true;
  e.meshKind = meshkind::polyface;
  // Four vertices and two faces, matching the lists.
  e.mCount = 4;
  e.nCount = 2;
  e.mDensity = 6;
  e.nDensity = 7;
  e.curveType = 8;
  e.closedN = true;
  // Each face is four vertex numbers, one of them negative.
  e.faces = {{1, 2, -3, 0}, {1, 3, 4, 0}};
  e.normal = {0, 1, 0};
  // Six vertex handles though four vertices are listed; the test only needs the list copied.
  e.vertexHandles = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36};
  e.seqendHandle = 0x37;
}
Fields fields(const PolylineEntity& e) {
  Fields f = commonFields(e) << e.vertices << e.closed << e.is3d << e.curveFit << e.splineFit << e.plinegen;
  f << e.meshKind << e.mCount << e.nCount << e.mDensity << e.nDensity << e.curveType << e.closedN << e.faces;
  return f << e.normal << e.vertexHandles << e.seqendHandle;
}
void changeOwnList(PolylineEntity& e) {
  // Changes one entry inside a face and one vertex position, both nested in the clone's lists.
  e.faces[1][2] = -4;
  e.vertices[0].position.x = 42;
}

// SplineEntity
void defaults(const SplineEntity& e) {
  // Degree 3 by default, not closed, periodic or rational, with empty lists.
  EXPECT_EQ(e.degree, 3);
  EXPECT_FALSE(e.closed);
  EXPECT_FALSE(e.periodic);
  EXPECT_FALSE(e.rational);
  expectUpward(e.normal);
  EXPECT_TRUE(e.knots.empty());
  EXPECT_TRUE(e.controlPoints.empty());
  EXPECT_TRUE(e.weights.empty());
  EXPECT_TRUE(e.fitPoints.empty());
  expectOrigin(e.startTangent);
  expectOrigin(e.endTangent);
  // Knot and control tolerances default to 1e-7, the fit tolerance to 1e-10.
  EXPECT_EQ(e.knotTolerance, 1e-7);
  EXPECT_EQ(e.controlPointTolerance, 1e-7);
  EXPECT_EQ(e.fitTolerance, 1e-10);
  // No helix unless one is set.
  EXPECT_FALSE(e.helix.has_value());
}
void fill(SplineEntity& e) {
  e.degree = 2;
  e.closed = true;
  e.periodic = true;
  e.rational = true;
  e.normal = {0, 1, 0};
  // Six knots for three control points of degree 2.
  e.knots = {0, 0, 0, 1, 1, 1};
  e.controlPoints = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  e.weights = {1, 0.7071067811865476, 1};
  e.fitPoints = {{0, 0, 0}, {2, 0, 0}};
  e.startTangent = {1, 1, 0};
  e.endTangent = {1, -1, 0};
  e.knotTolerance = 1e-9;
  e.controlPointTolerance = 1e-8;
  e.fitTolerance = 1e-6;
  SplineHelix helix;
  helix.axisBasePoint = {1, 2, 3};
  helix.startPoint = {2, 2, 3};
  helix.axisVector = {0, 1, 0};
  helix.radius = 5;
  helix.turns = 7.5;
  helix.turnHeight = 2;
  helix.rightHanded = false;
  helix.constraint = 2;
  // Release numbers differ from the helix defaults of 33 and 427.
  helix.majorRelease = 34;
  helix.maintenanceRelease = 428;
  e.helix = helix;
}
Fields fields(const SplineEntity& e) {
  Fields f = commonFields(e) << e.degree << e.closed << e.periodic << e.rational << e.normal << e.knots;
  f << e.controlPoints << e.weights << e.fitPoints << e.startTangent << e.endTangent << e.knotTolerance;
  return f << e.controlPointTolerance << e.fitTolerance << e.helix;
}
void changeOwnList(SplineEntity& e) {
  e.controlPoints[1].y = 42;
  // Writes through the optional helix of the clone; a clone sharing the helix would change the
  // source too.
  e.helix->turns = 1;
}

// MLineEntity
void defaults(const MLineEntity& e) {
  EXPECT_EQ(e.style, "Standard");
  EXPECT_EQ(e.scale, 1.0);
  EXPECT_EQ(e.justification, 0);
  EXPECT_EQ(e.flags, 0);
  expectUpward(e.normal);
  expectOrigin(e.startPoint);
  EXPECT_TRUE(e.vertices.empty());
  // No vertices and zero elements by default.
  EXPECT_EQ(e.elementCount, 0);
  EXPECT_TRUE(e.segmentDirections.empty());
  EXPECT_TRUE(e.miterDirections.empty());
  EXPECT_TRUE(e.vertexParameters.empty());
}
// Two vertices of a two-element style.
void fill(MLineEntity& e) {
  e.style = "Walls";
  e.scale = 20;
  e.justification = 1;
  e.flags = 1 | 2;
  e.normal = {0, 0, -1};
  e.startPoint = {1, 1, 0};
  e.vertices = {{1, 1, 0}, {11, 1, 0}};
  e.elementCount = 2;
  e.segmentDirections = {{1, 0, 0}, {1, 0, 0}};
  e.miterDirections = {{0, 1, 0}, {0, 1, 0}};
  // Per vertex, one entry per element, each a pair of lists: parameters, then fill parameters.
  // Vertex 0's second element has parameters (-0.5, 0) and fill parameters (0.25).
  e.vertexParameters = {{{{0.5, 0}, {}}, {{-0.5, 0}, {0.25}}}, {{{0.5}, {}}, {{-0.5}, {}}}};
}
Fields fields(const MLineEntity& e) {
  Fields f = commonFields(e) << e.style << e.scale << e.justification << e.flags << e.normal << e.startPoint;
  return f << e.vertices << e.elementCount << e.segmentDirections << e.miterDirections << e.vertexParameters;
}
// Appends to a list three levels deep in the clone, making it (0.25, 0.75).
void changeOwnList(MLineEntity& e) { e.vertexParameters[0][1].fillParameters.push_back(0.75); }

// MeshEntity
void defaults(const MeshEntity& e) {
  // Mesh version defaults to 2 with no subdivision and empty lists.
  EXPECT_EQ(e.version, 2);
  EXPECT_FALSE(e.blendCrease);
  EXPECT_EQ(e.subdivisionLevel, 0);
  EXPECT_TRUE(e.vertices.empty());
  EXPECT_TRUE(e.faces.empty());
  EXPECT_TRUE(e.edges.empty());
  EXPECT_TRUE(e.creases.empty());
}
// A unit square split into two triangles.
void fill(MeshEntity& e) {
  e.version = 3;
  e.blendCrease = true;
  e.subdivisionLevel = 2;
  e.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Faces list vertex numbers into vertices; each edge is a pair of them.
  e.faces = {{0, 1, 2}, {0, 2, 3}};
  e.edges = {{0, 1}, {1, 2}, {2, 0}};
  // One crease value per edge, three in all.
  e.creases = {0, 1.5, -1};
}
Fields fields(const MeshEntity& e) {
  Fields f = commonFields(e) << e.version << e.blendCrease << e.subdivisionLevel << e.vertices << e.faces;
  return f << e.edges << e.creases;
}
// Face 1 grows to four vertex numbers in the clone only.
void changeOwnList(MeshEntity& e) { e.faces[1].push_back(1); }

// HatchEntity
void defaults(const HatchEntity& e) {
  expectOrigin(e.elevationPoint);
  expectUpward(e.normal);
  // A new hatch is a solid fill named "SOLID", pattern type 1 and scale 1, with no gradient.
  EXPECT_EQ(e.patternName, "SOLID");
  EXPECT_TRUE(e.solidFill);
  EXPECT_FALSE(e.associative);
  EXPECT_TRUE(e.paths.empty());
  EXPECT_EQ(e.style, 0);
  EXPECT_EQ(e.patternType, 1);
  EXPECT_EQ(e.patternAngle, 0.0);
  EXPECT_EQ(e.patternScale, 1.0);
  EXPECT_FALSE(e.patternDouble);
  EXPECT_TRUE(e.patternLines.empty());
  EXPECT_EQ(e.pixelSize, 0.0);
  EXPECT_TRUE(e.seedPoints.empty());
  EXPECT_FALSE(e.gradient.has_value());
}
HatchEdge splineEdge() {
  // A spline edge with every spline field away from the HatchEdge defaults, such as degree 2
  // instead of 3.
  HatchEdge edge;
  edge.type = hatchedge::spline;
  edge.degree = 2;
  edge.rational = true;
  edge.periodic = true;
  edge.knots = {0, 0, 0, 1, 1, 1};
  edge.controlPoints = {{0, 0}, {5, 5}, {10, 0}};
  edge.weights = {1, 2, 1};
  edge.fitPoints = {{0, 0}, {10, 0}};
  edge.startTangent = {1, 1};
  edge.endTangent = {1, -1};
  return edge;
}
// A gradient-filled hatch with a polyline path and an edge path holding
// every edge type, a pattern line and a seed point.
void fill(HatchEntity& e) {
  e.elevationPoint = {0, 0, 12};
  e.normal = {0, 0, -1};
  e.patternName = "ANSI31";
  e.solidFill = false;
  e.associative = true;
  HatchPath outer;
  // Flags 1, 2 and 16, that is 19.
  outer.flags = 1 | 2 | 16;
  outer.isPolyline = true;
  outer.hasBulge = true;
  outer.closed = true;
  // Each polyline vertex is x, y, bulge; one bulge is set.
  outer.polyline = {{0, 0, 0}, {10, 0, 1}, {10, 10, 0}};
  outer.sourceCount = 1;
  outer.sourceHandles = {0x2A};
  HatchPath inner;
  inner.flags = 0;
  // Left at the default edge type, a line.
  HatchEdge lineEdge;
  lineEdge.start = {1, 1};
  lineEdge.end = {2, 1};
  HatchEdge arcEdge;
  arcEdge.type = hatchedge::circularArc;
  arcEdge.center = {2, 2};
  arcEdge.radius = 1;
  arcEdge.startAngle = 270;
  arcEdge.endAngle = 90;
  // Clockwise, against the default of 1.
  arcEdge.counterClockwise = 0;
  HatchEdge ellipseEdge;
  ellipseEdge.type = hatchedge::ellipticArc;
  ellipseEdge.center = {3, 3};
  ellipseEdge.majorAxis = {2, 0};
  ellipseEdge.ratio = 0.5;
  // One edge of each type, so every branch of the edge renderer runs.
  inner.edges = {lineEdge, arcEdge, ellipseEdge, splineEdge()};
  e.paths = {outer, inner};
  e.style = 1;
  e.patternType = 0;
  e.patternAngle = 45;
  e.patternScale = 2.5;
  e.patternDouble = true;
  // Each pattern line is angle, base point, offset and dashes; the first has no dashes.
  e.patternLines = {{45, {0, 0}, {-2.2, 2.2}, {}}, {135, {1, 0}, {2.2, 2.2}, {3, -1, 0, -1}}};
  e.pixelSize = 0.1;
  e.seedPoints = {{5, 5}};
  HatchGradient gradient;
  gradient.name = "CYLINDER";
  gradient.angle = 0.5;
  gradient.shift = 0.25;
  gradient.tint = 0.75;
  gradient.singleColor = true;
  gradient.reserved = 1;
  // Each stop is value, colour index and RGB.
  gradient.stops = {{0, 5, 0x0000FF}, {1, 2, 0xFFFF00}};
  e.gradient = gradient;
}
Fields fields(const HatchEntity& e) {
  Fields f = commonFields(e) << e.elevationPoint << e.normal << e.patternName << e.solidFill << e.associative;
  f << e.paths << e.style << e.patternType << e.patternAngle << e.patternScale << e.patternDouble;
  return f << e.patternLines << e.pixelSize << e.seedPoints << e.gradient;
}
void changeOwnList(HatchEntity& e) {
  // Reaches four levels into the clone: path, edge, control point, coordinate.
  e.paths[1].edges[3].controlPoints[1].y = -5;
  e.patternLines[1].dashes[0] = 7;
  // Writes through the optional gradient of the clone.
  e.gradient->stops[1].rgb = 0x00FF00;
}

// AttDefEntity and AttribEntity: the fields they share, then their own.
template <class T>
void defaultsOfAttributeText(const T& e) {
  expectOrigin(e.insertionPoint);
  expectOrigin(e.alignmentPoint);
  EXPECT_EQ(e.height, 1.0);
  EXPECT_EQ(e.rotation, 0.0);
  EXPECT_EQ(e.widthFactor, 1.0);
  EXPECT_EQ(e.oblique, 0.0);
  // All three alignment values default to 0.
  EXPECT_EQ(e.generationFlags + e.horizontalAlignment + e.verticalAlignment, 0);
  expectUpward(e.normal);
  EXPECT_EQ(e.value, "");
  EXPECT_EQ(e.tag, "");
  // Style defaults to "Standard", with no flags, field length or lock.
  EXPECT_EQ(e.style, "Standard");
  EXPECT_EQ(e.flags, 0);
  EXPECT_EQ(e.fieldLength, 0);
  EXPECT_FALSE(e.lockPosition);
}
template <class T>
void fillAttributeText(T& e, const std::string& tag) {
  e.insertionPoint = {1, 2, 0};
  e.alignmentPoint = {4, 2, 0};
  e.height = 2.5;
  e.rotation = 90;
  e.widthFactor = 0.75;
  e.oblique = 10;
  e.generationFlags = 2;
  e.horizontalAlignment = 1;
  e.verticalAlignment = 2;
  e.normal = {0, 0, -1};
  // The value is built from the tag, so each attribute of one block reference differs.
  e.value = tag + " value";
  e.tag = tag;
  e.style = "Tags";
  // Flags 1 and 8, that is 9.
  e.flags = 1 | 8;
  e.fieldLength = 12;
  e.lockPosition = true;
}
void defaults(const AttDefEntity& e) {
  defaultsOfAttributeText(e);
  EXPECT_EQ(e.prompt, "");
}
void fill(AttDefEntity& e) {
  fillAttributeText(e, "PART");
  // The prompt is the one field an attribute definition adds.
  e.prompt = "Part number?";
}
Fields fields(const AttDefEntity& e) {
  // The prompt sits between tag and style in this order.
  Fields f = commonFields(e) << e.insertionPoint << e.alignmentPoint << e.height << e.rotation << e.widthFactor;
  f << e.oblique << e.generationFlags << e.horizontalAlignment << e.verticalAlignment << e.normal << e.value;
  return f << e.tag << e.prompt << e.style << e.flags << e.fieldLength << e.lockPosition;
}
void changeOwnList(AttDefEntity&) {}

void defaults(const AttribEntity& e) { defaultsOfAttributeText(e); }
void fill(AttribEntity& e) { fillAttributeText(e, "PART"); }
Fields fields(const AttribEntity& e) {
  // Uses the attribute overload above, which already holds the common part, so an attribute
  // renders the same alone and inside a block reference.
  Fields f;
  f << e;
  return f;
}
void changeOwnList(AttribEntity&) {}

// InsertEntity
void defaults(const InsertEntity& e) {
  EXPECT_EQ(e.blockName, "");
  expectOrigin(e.insertionPoint);
  // Scale defaults to 1 on all axes and the array to one row and one column.
  expectPoint(e.scale, 1, 1, 1);
  EXPECT_EQ(e.rotation, 0.0);
  EXPECT_TRUE(e.attributes.empty());
  expectUpward(e.normal);
  // No clip unless one is set.
  EXPECT_FALSE(e.clip.has_value());
  EXPECT_EQ(e.columnCount, 1);
  EXPECT_EQ(e.rowCount, 1);
  EXPECT_EQ(e.columnSpacing, 0.0);
  EXPECT_EQ(e.rowSpacing, 0.0);
}
// An array of two by three references of a clipped block with three
// attributes, each with a common part of its own.
void fill(InsertEntity& e) {
  e.blockName = "Door";
  e.insertionPoint = {10, 20, 0};
  e.scale = {2, 2, 1};
  e.rotation = 30;
  // Three attributes, each a full entity of its own, with different tags.
  for (const char* tag : {"WIDTH", "HEIGHT", "MAKER"}) {
    AttribEntity attribute;
    fillAttributeText(attribute, tag);
    // Handles 0x30, 0x31 and 0x32, taken from the list size before each push.
    attribute.handle = 0x30 + e.attributes.size();
    attribute.layer = "Tags";
    // Each attribute gets its own extended data, so changeOwnList can alter one attribute's.
    attribute.xdata = {{"QUORVANE", {XdataItem{.code = 1000, .text = tag}}}};
    e.attributes.push_back(attribute);
  }
  e.normal = {0, 1, 0};
  SpatialFilter clip;
  clip.boundary = {{0, 0}, {5, 0}, {5, 5}};
  clip.origin = {1, 1, 0};
  clip.enabled = false;
  clip.frontDistance = 3;
  clip.frontClip = true;
  clip.backDistance = -3;
  clip.backClip = true;
  // One entry in each transform is changed, so the arrays differ from the defaults.
  clip.inverseBlockTransform[3] = -10;
  clip.clipTransform[7] = 4;
  // Each item sets only the members its code uses; the rest keep their defaults.
  clip.invertedClipData = {{.code = 290, .integer = 1}, {.code = 10, .x = 1, .y = 2}};
  clip.xdata = {{"ACAD", {}}};
  e.clip = clip;
  e.columnCount = 2;
  e.rowCount = 3;
  e.columnSpacing = 12;
  e.rowSpacing = 8;
}
Fields fields(const InsertEntity& e) {
  Fields f = commonFields(e) << e.blockName << e.insertionPoint << e.scale << e.rotation << e.attributes;
  return f << e.normal << e.clip << e.columnCount << e.rowCount << e.columnSpacing << e.rowSpacing;
}
void changeOwnList(InsertEntity& e) {
  // Changes an attribute's value, another attribute's extended data, and two lists inside the
  // optional clip, all in the clone.
  e.attributes[2].value = "changed";
  e.attributes[1].xdata[0].items[0].text = "changed";
  e.clip->boundary[1].x = 42;
  e.clip->invertedClipData[1].y = 42;
}

// MTextEntity
void defaults(const MTextEntity& e) {
  expectOrigin(e.insertionPoint);
  expectPoint(e.xAxis, 1, 0, 0);
  expectUpward(e.normal);
  EXPECT_EQ(e.height, 1.0);
  EXPECT_EQ(e.rectangleWidth, 0.0);
  EXPECT_EQ(e.rectangleHeight, 0.0);
  // Attachment, drawing direction and line spacing style default to 1.
  EXPECT_EQ(e.attachment, 1);
  EXPECT_EQ(e.drawingDirection, 1);
  EXPECT_EQ(e.lineSpacingStyle, 1);
  EXPECT_EQ(e.lineSpacingFactor, 1.0);
  EXPECT_EQ(e.style, "Standard");
  EXPECT_EQ(e.backgroundFlags, 0);
  EXPECT_EQ(e.backgroundColorIndex, 1);
  EXPECT_EQ(e.backgroundTrueColor, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  // Background scale defaults to 1.5 and background colour index to 1.
  EXPECT_EQ(e.backgroundScale, 1.5);
  EXPECT_EQ(e.backgroundTransparency, 0);
  EXPECT_EQ(e.columnType + e.columnCount, 0);
  EXPECT_FALSE(e.columnAutoHeight || e.columnFlowReversed);
  EXPECT_TRUE(e.columnHeights.empty());
}
// Dynamic columns of their own heights on a framed background.
void fill(MTextEntity& e) {
  e.insertionPoint = {5, 5, 0};
  e.xAxis = {0, 1, 0};
  e.normal = {1, 0, 0};
  e.height = 3.5;
  e.rectangleWidth = 40;
  e.rectangleHeight = 25;
  e.attachment = 5;
  e.drawingDirection = 3;
  e.lineSpacingStyle = 2;
  e.lineSpacingFactor = 1.25;
  e.text = "{\\fArial|b1;Title}\\Pline two";
  e.style = "Notes";
  e.backgroundFlags = 1 | 16;
  e.backgroundColorIndex = 0;
  // The same four-byte layout as an entity's true colour: a first byte, then three colour bytes.
  e.backgroundTrueColor = {1, 0xFF, 0x80, 0};
  e.backgroundScale = 1.2;
  e.backgroundTransparency = 0x02000080;
  e.columnType = 2;
  e.columnCount = 3;
  // Column width and gutter are written by the renderer, so their change shows even though the
  // defaults check skips them.
  e.columnWidth = 12;
  e.columnGutter = 2;
  e.columnFlowReversed = true;
  // One height per column, three for three columns.
  e.columnHeights = {10, 8, 4};
}
Fields fields(const MTextEntity& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.xAxis << e.normal << e.height << e.rectangleWidth;
  f << e.rectangleHeight << e.attachment << e.drawingDirection << e.lineSpacingStyle << e.lineSpacingFactor;
  f << e.text << e.style << e.backgroundFlags << e.backgroundColorIndex << e.backgroundTrueColor;
  f << e.backgroundScale << e.backgroundTransparency << e.columnType << e.columnCount << e.columnWidth;
  return f << e.columnGutter << e.columnAutoHeight << e.columnFlowReversed << e.columnHeights;
}
void changeOwnList(MTextEntity& e) { e.columnHeights[2] = 42; }

// DimensionEntity
void defaults(const DimensionEntity& e) {
  EXPECT_EQ(e.type, 1);
  // Every point of the dimension is checked through one list of pointers.
  for (const Point3* p : {&e.textMidpoint, &e.definitionPoint, &e.definitionPoint2, &e.definitionPoint3,
                          &e.definitionPoint4, &e.definitionPoint5, &e.arcLeaderPoint}) {
    expectOrigin(*p);
  }
  expectUpward(e.normal);
  EXPECT_EQ(e.text, "");
  EXPECT_EQ(e.dimStyle, "Standard");
  EXPECT_EQ(e.block, "");
  EXPECT_EQ(e.elevation + e.textRotation + e.horizontalDirection + e.measurement + e.oblique + e.rotation, 0.0);
  EXPECT_EQ(e.leaderLength + e.arcStartParameter + e.arcEndParameter, 0.0);
  EXPECT_EQ(e.flags, 0);
  // Attachment defaults to 5 and dimension type to 1.
  EXPECT_EQ(e.attachment, 5);
  EXPECT_EQ(e.lineSpacingStyle, 1);
  EXPECT_EQ(e.lineSpacingFactor, 1.0);
  EXPECT_FALSE(e.arcPartial || e.arcHasLeader);
}
// An arc-length dimension with a leader, every point distinct.
void fill(DimensionEntity& e) {
  // Type 7 with the arc fields set, so the arc members differ from their defaults.
  e.type = 7;
  e.textMidpoint = {5, 6, 2};
  e.definitionPoint = {1, 0, 0};
  e.definitionPoint2 = {2, 0, 0};
  e.definitionPoint3 = {3, 0, 0};
  e.definitionPoint4 = {4, 0, 0};
  e.definitionPoint5 = {5, 0, 0};
  e.normal = {0, 0, -1};
  e.text = "<> approx.";
  e.dimStyle = "ISO-25";
  e.block = "*D12";
  e.elevation = 2;
  e.textRotation = 15;
  e.horizontalDirection = 30;
  e.measurement = 7.85;
  e.oblique = 60;
  e.rotation = 45;
  e.leaderLength = 3;
  // Flags 32 and 128, that is 160.
  e.flags = 32 | 128;
  e.attachment = 2;
  e.lineSpacingStyle = 2;
  e.lineSpacingFactor = 0.8;
  e.arcStartParameter = 0.5;
  e.arcEndParameter = 2.5;
  e.arcPartial = true;
  e.arcHasLeader = true;
  e.arcLeaderPoint = {6, 7, 0};
}
Fields fields(const DimensionEntity& e) {
  Fields f = commonFields(e) << e.type << e.textMidpoint << e.definitionPoint << e.definitionPoint2;
  f << e.definitionPoint3 << e.definitionPoint4 << e.definitionPoint5 << e.normal << e.text << e.dimStyle;
  f << e.block << e.elevation << e.textRotation << e.horizontalDirection << e.measurement << e.oblique;
  f << e.rotation << e.leaderLength << e.flags << e.attachment << e.lineSpacingStyle << e.lineSpacingFactor;
  return f << e.arcStartParameter << e.arcEndParameter << e.arcPartial << e.arcHasLeader << e.arcLeaderPoint;
}
void changeOwnList(DimensionEntity&) {}

// LeaderEntity
void defaults(const LeaderEntity& e) {
  EXPECT_EQ(e.dimStyle, "Standard");
  // Annotation type defaults to 3.
  EXPECT_EQ(e.annotationType, 3);
  EXPECT_EQ(e.pathType, 0);
  // All three leader flags default to true.
  EXPECT_TRUE(e.hasArrowhead && e.hooklineDirection && e.hasHookline);
  expectUpward(e.normal);
  expectPoint(e.horizontalDirection, 1, 0, 0);
  expectOrigin(e.blockOffset);
  expectOrigin(e.annotationOffset);
  expectOrigin(e.planeOrigin);
  EXPECT_TRUE(e.vertices.empty());
  EXPECT_EQ(e.textHeight, 1.0);
  EXPECT_EQ(e.textWidth, 0.0);
}
void fill(LeaderEntity& e) {
  e.dimStyle = "Callouts";
  e.annotationType = 0;
  e.pathType = 1;
  e.hasArrowhead = false;
  e.hooklineDirection = false;
  e.hasHookline = false;
  e.normal = {0, 1, 0};
  e.horizontalDirection = {0, 0, 1};
  e.blockOffset = {1, 1, 0};
  e.annotationOffset = {2, -1, 0};
  e.planeOrigin = {0, 0, 5};
  // Three vertices, so the middle one can be changed.
  e.vertices = {{0, 0, 0}, {3, 4, 0}, {6, 4, 0}};
  e.textHeight = 2.5;
  e.textWidth = 18;
}
Fields fields(const LeaderEntity& e) {
  Fields f = commonFields(e) << e.dimStyle << e.annotationType << e.pathType << e.hasArrowhead;
  f << e.hooklineDirection << e.hasHookline << e.normal << e.horizontalDirection << e.blockOffset;
  return f << e.annotationOffset << e.planeOrigin << e.vertices << e.textHeight << e.textWidth;
}
void changeOwnList(LeaderEntity& e) { e.vertices[1].y = 42; }

// MultiLeaderEntity
void defaults(const MultiLeaderEntity& e) {
  EXPECT_EQ(e.style, "Standard");
  EXPECT_EQ(e.contentType, 2);
  EXPECT_EQ(e.textContent, "");
  EXPECT_EQ(e.blockContent, "");
  expectOrigin(e.textLocation);
  expectUpward(e.textNormal);
  EXPECT_TRUE(e.points.empty());
  EXPECT_EQ(e.textHeight, 1.0);
  EXPECT_EQ(e.scale, 1.0);
  // Lengths and sizes default to -1.
  EXPECT_EQ(e.doglegLength, -1.0);
  EXPECT_EQ(e.arrowheadSize, -1.0);
  EXPECT_EQ(e.landingGap, -1.0);
  EXPECT_EQ(e.entityDoglegLength, -1.0);
  EXPECT_TRUE(e.leaders.empty());
  // A new leader branch also uses -1 for its dogleg length.
  const MultiLeaderLeader leader;
  expectOrigin(leader.lastPoint);
  expectPoint(leader.doglegDirection, 1, 0, 0);
  EXPECT_EQ(leader.doglegLength, -1.0);
  EXPECT_TRUE(leader.lines.empty());
}
// Block content on two branches, the second with two leader lines.
void fill(MultiLeaderEntity& e) {
  e.style = "Balloons";
  e.contentType = 1;
  e.textContent = "unused";
  // Split into two literals so that 2F is not taken into the \x escape; it would be without the
  // split.
  e.blockContent = "\x01" "2F";
  e.textLocation = {10, 10, 0};
  e.textNormal = {0, 0, -1};
  // Last point, dogleg direction, dogleg length, then the leader lines, each a list of points.
  MultiLeaderLeader left{{8, 10, 0}, {-1, 0, 0}, 1.5, {{{0, 0, 0}, {4, 5, 0}}}};
  MultiLeaderLeader right{{12, 10, 0}, {1, 0, 0}, 2.0, {{{20, 0, 0}}, {{20, 20, 0}, {16, 12, 0}}}};
  e.leaders = {left, right};
  // Every point of both branches in order: each branch's last point followed by its lines' points.
  e.points = {{8, 10, 0}, {0, 0, 0}, {4, 5, 0}, {12, 10, 0}, {20, 0, 0}, {20, 20, 0}, {16, 12, 0}};
  e.textHeight = 2.5;
  e.scale = 2;
  e.doglegLength = 1.5;
  e.arrowheadSize = 0.25;
  e.landingGap = 0.1;
  e.entityDoglegLength = 0.5;
}
Fields fields(const MultiLeaderEntity& e) {
  Fields f = commonFields(e) << e.style << e.contentType << e.textContent << e.blockContent << e.textLocation;
  f << e.textNormal << e.points << e.textHeight << e.scale << e.doglegLength << e.arrowheadSize;
  return f << e.landingGap << e.entityDoglegLength << e.leaders;
}
void changeOwnList(MultiLeaderEntity& e) {
  // Changes a point inside a line inside a branch, and the flat point list, in the clone.
  e.leaders[1].lines[1][0].x = 42;
  e.points[6].y = 42;
}

// TableEntity
void defaults(const TableEntity& e) {
  expectOrigin(e.insertionPoint);
  expectPoint(e.horizontalDirection, 1, 0, 0);
  expectUpward(e.normal);
  EXPECT_EQ(e.rowCount, 0);
  EXPECT_EQ(e.columnCount, 0);
  // Row and column counts start at 0 with every list empty.
  EXPECT_TRUE(e.rowHeights.empty() && e.columnWidths.empty() && e.cellTexts.empty() && e.cellFormats.empty());
  EXPECT_EQ(e.style, "Standard");
  EXPECT_EQ(e.block, "");
  // A new cell format has no alignment, style or merge, and spans one row and one column.
  const TableCellFormat format;
  EXPECT_EQ(format.alignment, 0);
  EXPECT_EQ(format.textHeight, 0.0);
  EXPECT_EQ(format.textStyle, "");
  EXPECT_FALSE(format.merged);
  EXPECT_EQ(format.columnSpan, 1);
  EXPECT_EQ(format.rowSpan, 1);
}
// Two rows of two cells; the title spans both columns and covers the second.
void fill(TableEntity& e) {
  e.insertionPoint = {0, 50, 0};
  e.horizontalDirection = {0, 1, 0};
  e.normal = {0, 0, -1};
  e.rowCount = 2;
  e.columnCount = 2;
  e.rowHeights = {9, 6};
  e.columnWidths = {30, 20};
  // Cells are listed row by row, rowCount × columnCount = 4 entries.
  e.cellTexts = {"Parts", "", "Bolt", "4"};
  // Each format is alignment, text height, text style, merged, column span, row span; the first
  // spans two columns, the second is merged, the third keeps defaults.
  e.cellFormats = {{5, 4.5, "Bold", false, 2, 1}, {0, 0, "", true, 1, 1}, {}, {9, 0, "", false, 1, 1}};
  e.style = "Parts list";
  e.block = "*T3";
}
Fields fields(const TableEntity& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.horizontalDirection << e.normal << e.rowCount;
  f << e.columnCount << e.rowHeights << e.columnWidths << e.cellTexts << e.cellFormats;
  return f << e.style << e.block;
}
void changeOwnList(TableEntity& e) {
  // Changes a cell text and a cell format's style in the clone.
  e.cellTexts[2] = "Nut";
  e.cellFormats[0].textStyle = "Light";
}

// The classes that carry a solid modeller's model: its fields first.
template <class T>
void defaultsOfAcisModel(const T& e) {
  EXPECT_TRUE(e.satLines.empty());
  // Modeller version defaults to 1 with no SAT lines, SAB bytes or GUID.
  EXPECT_EQ(e.modelerVersion, 1);
  EXPECT_TRUE(e.sabData.empty());
  EXPECT_EQ(e.guid, "");
}
template <class T>
Fields acisFields(const T& e) {
  // Shared by the region, body, 3D solid and surface classes.
  return commonFields(e) << e.satLines << e.modelerVersion << e.sabData << e.guid;
}

// RegionEntity: a model as SAT text.
void defaults(const RegionEntity& e) { defaultsOfAcisModel(e); }
void fill(RegionEntity& e) {
  // Three text lines, so one can be changed in place.
  e.satLines = {"700 0 1 0", "region $-1 #", "End-of-ACIS-data"};
  e.modelerVersion = 2;
  e.guid = "{2C0B5F7A-1D2E-4F00-8A9B-0C1D2E3F4A5B}";
}
Fields fields(const RegionEntity& e) { return acisFields(e); }
// Changes one character inside a string in the clone's list.
void changeOwnList(RegionEntity& e) { e.satLines[1][0] = 'R'; }

// BodyEntity: a model as SAB bytes.
void defaults(const BodyEntity& e) { defaultsOfAcisModel(e); }
void fill(BodyEntity& e) {
  const std::string head = "ASM BinaryFile4";
  // Fills the byte list from a string; only the copy of the bytes matters here.
  e.sabData.assign(head.begin(), head.end());
  e.modelerVersion = 2;
  e.guid = "{B0D1}";
}
Fields fields(const BodyEntity& e) { return acisFields(e); }
// Changes one byte of the clone's SAB data.
void changeOwnList(BodyEntity& e) { e.sabData[3] = 'x'; }

// Solid3DEntity
void defaults(const Solid3DEntity& e) {
  defaultsOfAcisModel(e);
  // No history unless one is set.
  EXPECT_FALSE(e.history.has_value());
}
SolidHistoryCurve squareProfile() {
  SolidHistoryCurve square;
  square.closed = 1;
  square.constantWidth = 0.5;
  square.elevation = 2;
  square.thickness = 1;
  square.normal = {0, 1, 0};
  square.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // One bulge and one start/end width pair per point, four each.
  square.bulges = {0, 0.5, 0, 0};
  square.widths = {{0, 1}, {1, 0}, {0, 0}, {0, 0}};
  return square;
}
// Every part of a history set, though a real one holds one of them: a
// clone must carry all of them.
SolidHistory everyHistoryPart() {
  SolidHistory history;
  history.className = "ACSH_LOFT_CLASS";
  // One transform entry changed away from its default.
  history.transform[3] = 10;
  history.primitiveValues = {1, 2, 3};
  history.sideCount = 5;
  history.stepId = 4;
  history.showHistory = true;
  history.recordHistory = true;
  SolidHistoryEntry section;
  section.bitCount = 12;
  section.bits = {0xAB, 0xC0};
  section.curve = squareProfile();
  SolidHistoryEntry guide;
  guide.entityType = 19;
  guide.bitCount = 8;
  guide.bits = {0x11};
  SolidHistoryLoftPart loft;
  // The same section used twice, and again as the path; each copy must be independent.
  loft.crossSections = {section, section};
  loft.guides = {guide};
  loft.path = section;
  loft.normalOption = 2;
  loft.startDraftAngle = 0.5;
  loft.endDraftMagnitude = 3;
  loft.ruledSurface = true;
  loft.virtualGuide = false;
  history.loft = loft;
  SolidHistorySweepPart sweep;
  sweep.direction = {0, 0, 5};
  sweep.twistAngle = 0.25;
  sweep.bank = true;
  sweep.referenceVector = {1, 0, 0};
  sweep.sweepTransform[12] = 3;
  sweep.profileCurve = squareProfile();
  // Entity type, bit count, bytes, in the renderer's order.
  sweep.pathData = SolidHistoryEntityData{17, 9, {0xFF, 0x80}};
  history.sweep = sweep;
  SolidHistoryRevolvePart revolve;
  revolve.axisDirection = {1, 0, 0};
  revolve.revolveAngle = 3.5;
  revolve.closeToAxis = true;
  revolve.profileData = SolidHistoryEntityData{18, 1, {0x80}};
  history.revolve = revolve;
  return history;
}
void fill(Solid3DEntity& e) {
  e.satLines = {"700 0 1 0", "body $-1 -1 $-1 $2 $-1 $-1 #"};
  e.modelerVersion = 3;
  e.guid = "{5011D}";
  e.history = everyHistoryPart();
}
Fields fields(const Solid3DEntity& e) { return acisFields(e) << e.history; }
void changeOwnList(Solid3DEntity& e) {
  e.satLines[0] = "changed";
  // Follows three optionals and two lists down to one coordinate of the clone.
  e.history->loft->crossSections[1].curve->points[2].x = 42;
  e.history->sweep->pathData->bits[0] = 0;
  // Grows a byte list inside the optional revolve data.
  e.history->revolve->profileData->bits.push_back(1);
  e.history->primitiveValues[2] = 42;
}

// SurfaceEntity: one property of each slot kind.
void defaults(const SurfaceEntity& e) {
  defaultsOfAcisModel(e);
  EXPECT_EQ(e.surfaceClass, "SURFACE");
  // Class "SURFACE" with six isolines each way by default.
  EXPECT_EQ(e.uIsolines, 6);
  EXPECT_EQ(e.vIsolines, 6);
  EXPECT_TRUE(e.properties.empty());
  const SurfaceProperty property;
  EXPECT_EQ(property.intValue, 0);
  EXPECT_EQ(property.realValue, 0.0);
  expectOrigin(property.point);
  // A new property holds the identity matrix.
  EXPECT_EQ(property.matrix, kIdentityTransform);
  EXPECT_TRUE(property.chunks.empty());
}
void fill(SurfaceEntity& e) {
  e.satLines = {"700 0 1 0"};
  e.guid = "{5F}";
  e.surfaceClass = "EXTRUDEDSURFACE";
  e.uIsolines = 3;
  e.vIsolines = 4;
  // Five default properties, each then set in a different slot, so each slot kind is covered.
  e.properties.resize(5);
  e.properties[0].intValue = 1;
  e.properties[1].realValue = 2.5;
  e.properties[2].point = {1, 2, 3};
  e.properties[3].matrix[12] = 7;
  // Each chunk is tag, bit count, bytes.
  e.properties[4].chunks = {{1, 12, {0xAB, 0xC0}}, {2, 3, {0xE0}}};
}
Fields fields(const SurfaceEntity& e) {
  return acisFields(e) << e.surfaceClass << e.uIsolines << e.vIsolines << e.properties;
}
void changeOwnList(SurfaceEntity& e) {
  // Changes a chunk byte and resets a matrix entry back to 0 in the clone.
  e.properties[4].chunks[1].bytes[0] = 0;
  e.properties[3].matrix[12] = 0;
}

// ImageEntity and WipeoutEntity: the placement and display fields they share.
template <class T>
void defaultsOfRaster(const T& e) {
  expectOrigin(e.insertionPoint);
  expectPoint(e.uVector, 1, 0, 0);
  expectPoint(e.vVector, 0, 1, 0);
  // Image size defaults to 1 by 1, with display flags 1, brightness and contrast 50, fade 0.
  EXPECT_EQ(e.imageSize.x, 1.0);
  EXPECT_EQ(e.imageSize.y, 1.0);
  EXPECT_TRUE(e.clipBoundary.empty());
  EXPECT_EQ(e.displayFlags, 1);
  EXPECT_FALSE(e.clipping);
  EXPECT_EQ(e.brightness, 50);
  EXPECT_EQ(e.contrast, 50);
  EXPECT_EQ(e.fade, 0);
  EXPECT_FALSE(e.clipInverted);
}
template <class T>
void fillRaster(T& e) {
  e.insertionPoint = {10, 20, 0};
  e.uVector = {0.5, 0, 0};
  e.vVector = {0, 0.5, 0};
  e.imageSize = {640, 480};
  // Three boundary points, so one inside can be changed.
  e.clipBoundary = {{0, 0}, {640, 0}, {320, 480}};
  e.displayFlags = 7;
  e.clipping = true;
  e.brightness = 60;
  e.contrast = 40;
  e.fade = 10;
  e.clipInverted = true;
}
template <class T>
Fields rasterFields(const T& e) {
  Fields f = commonFields(e) << e.insertionPoint << e.uVector << e.vVector << e.imageSize << e.clipBoundary;
  // The boundary type is rendered here for both classes; its default differs, 1 for an image and 2
  // for a wipeout, and is checked per class.
  return f << e.displayFlags << e.clipping << e.brightness << e.contrast << e.fade << e.clipInverted
           << e.clipBoundaryType;
}

void defaults(const ImageEntity& e) {
  defaultsOfRaster(e);
  EXPECT_EQ(e.clipBoundaryType, 1);
  // No image definition handle or file by default; pixel size 1 by 1.
  EXPECT_EQ(e.imageDefHandle, 0u);
  EXPECT_EQ(e.imageFile, "");
  EXPECT_EQ(e.pixelSize.x, 1.0);
  EXPECT_EQ(e.pixelSize.y, 1.0);
  EXPECT_EQ(e.resolutionUnits, 0);
}
void fill(ImageEntity& e) {
  fillRaster(e);
  e.clipBoundaryType = 2;
  e.imageDefHandle = 0x3C;
  e.imageFile = "site/photo.png";
  e.pixelSize = {0.01, 0.02};
  e.resolutionUnits = 5;
}
Fields fields(const ImageEntity& e) {
  // The image adds its definition handle, file, pixel size and units after the shared fields.
  return rasterFields(e) << e.imageDefHandle << e.imageFile << e.pixelSize << e.resolutionUnits;
}
// Changes the middle boundary point in the clone.
void changeOwnList(ImageEntity& e) { e.clipBoundary[1].x = 42; }

void defaults(const WipeoutEntity& e) {
  defaultsOfRaster(e);
  EXPECT_EQ(e.clipBoundaryType, 2);
}
void fill(WipeoutEntity& e) {
  fillRaster(e);
  e.clipBoundaryType = 1;
}
Fields fields(const WipeoutEntity& e) { return rasterFields(e); }
// Changes the last boundary point in the clone.
void changeOwnList(WipeoutEntity& e) { e.clipBoundary[2].y = 42; }

// ViewportEntity
void defaults(const ViewportEntity& e) {
  expectOrigin(e.center);
  EXPECT_EQ(e.width, 1.0);
  EXPECT_EQ(e.height, 1.0);
  EXPECT_EQ(e.status, 1);
  // Status and id default to 1, and the viewport is on.
  EXPECT_EQ(e.id, 1);
  EXPECT_TRUE(e.on);
  EXPECT_EQ(e.statusFlags, 0);
  expectOrigin(e.viewTarget);
  expectUpward(e.viewDirection);
  EXPECT_EQ(e.twistAngle, 0.0);
  EXPECT_EQ(e.viewHeight, 1.0);
  expectOrigin(e.viewCenter);
  // Lens length defaults to 50 with no clipping.
  EXPECT_EQ(e.lensLength, 50.0);
  EXPECT_EQ(e.frontClip, 0.0);
  EXPECT_EQ(e.backClip, 0.0);
  EXPECT_EQ(e.snapAngle, 0.0);
  expectOrigin(e.snapBase);
  EXPECT_EQ(e.snapSpacing.x, 1.0);
  EXPECT_EQ(e.snapSpacing.y, 1.0);
  EXPECT_EQ(e.gridSpacing.x, 1.0);
  EXPECT_EQ(e.gridSpacing.y, 1.0);
  // No frozen layers by default.
  EXPECT_TRUE(e.frozenLayers.empty());
  EXPECT_EQ(e.visualStyle, "");
  EXPECT_EQ(e.renderMode, 0);
  EXPECT_EQ(e.shadePlotMode, 0);
  expectOrigin(e.ucsOrigin);
  expectPoint(e.ucsXAxis, 1, 0, 0);
  expectPoint(e.ucsYAxis, 0, 1, 0);
  EXPECT_EQ(e.elevation, 0.0);
  EXPECT_EQ(e.ucsOrthoType, 0);
  // The UCS is per viewport by default, with its icon away from the origin.
  EXPECT_TRUE(e.ucsPerViewport);
  EXPECT_FALSE(e.ucsIconAtOrigin);
}
// A viewport switched off, looking down a tilted axis through a clipped lens.
void fill(ViewportEntity& e) {
  e.center = {150, 100, 0};
  e.width = 200;
  e.height = 120;
  e.status = 0;
  e.id = 3;
  e.on = false;
  // Several status bits set at once.
  e.statusFlags = 0x8060;
  e.viewTarget = {5, 5, 0};
  e.viewDirection = {1, 1, 1};
  e.twistAngle = 15;
  e.viewHeight = 80;
  e.viewCenter = {5, 6};
  e.lensLength = 35;
  e.frontClip = 2;
  e.backClip = -2;
  e.snapAngle = 30;
  e.snapBase = {1, 1};
  e.snapSpacing = {0.5, 0.5};
  e.gridSpacing = {10, 10};
  // Two layer names, so the second can be changed.
  e.frozenLayers = {"Hidden", "Dims"};
  e.visualStyle = "Shaded";
  e.renderMode = 5;
  e.shadePlotMode = 2;
  e.ucsOrigin = {1, 2, 3};
  e.ucsXAxis = {0, 1, 0};
  e.ucsYAxis = {0, 0, 1};
  e.elevation = 4;
  e.ucsOrthoType = 2;
  e.ucsPerViewport = false;
  e.ucsIconAtOrigin = true;
}
Fields fields(const ViewportEntity& e) {
  Fields f = commonFields(e) << e.center << e.width << e.height << e.status << e.id << e.on << e.statusFlags;
  f << e.viewTarget << e.viewDirection << e.twistAngle << e.viewHeight << e.viewCenter << e.lensLength;
  f << e.frontClip << e.backClip << e.snapAngle << e.snapBase << e.snapSpacing << e.gridSpacing;
  f << e.frozenLayers << e.visualStyle << e.renderMode << e.shadePlotMode << e.ucsOrigin << e.ucsXAxis;
  return f << e.ucsYAxis << e.elevation << e.ucsOrthoType << e.ucsPerViewport << e.ucsIconAtOrigin;
}
// Replaces a frozen layer name in the clone.
void changeOwnList(ViewportEntity& e) { e.frozenLayers[1] = "Walls"; }

// LightEntity: a white point light of intensity 1 casting shadows.
void defaults(const LightEntity& e) {
  EXPECT_EQ(e.version, 1);
  EXPECT_EQ(e.name, "");
  // Light type 2, on, colour index -1, intensity 1.
  EXPECT_EQ(e.lightType, 2);
  EXPECT_TRUE(e.on);
  EXPECT_EQ(e.color, 0xC2FFFFFFu);
  EXPECT_EQ(e.colorIndex, -1);
  EXPECT_FALSE(e.plotGlyph);
  EXPECT_EQ(e.intensity, 1.0);
  expectOrigin(e.position);
  expectPoint(e.target, 0, 0, -1);
  EXPECT_EQ(e.attenuationType, 0);
  EXPECT_FALSE(e.useAttenuationLimits);
  EXPECT_EQ(e.attenuationStart, 1.0);
  EXPECT_EQ(e.attenuationEnd, 10.0);
  // The hotspot angle default equals π/4 exactly.
  EXPECT_EQ(e.hotspotAngle, 0.7853981633974483);
  EXPECT_EQ(e.falloffAngle, 0.8726646259971648);
  EXPECT_TRUE(e.castShadows);
  EXPECT_EQ(e.shadowType, 0);
  // Shadows on, map size 256, softness 1.
  EXPECT_EQ(e.shadowMapSize, 256);
  EXPECT_EQ(e.shadowSoftness, 1);
  EXPECT_TRUE(e.extensionRecords.empty());
}
// A red spot light with attenuation limits and two extension records.
void fill(LightEntity& e) {
  e.version = 2;
  e.name = "Spot 1";
  e.lightType = 3;
  e.on = false;
  e.color = 0xC2FF0000;
  e.colorIndex = 1;
  e.plotGlyph = true;
  e.intensity = 2.5;
  e.position = {0, 0, 10};
  e.target = {1, 1, 0};
  e.attenuationType = 2;
  e.useAttenuationLimits = true;
  e.attenuationStart = 2;
  e.attenuationEnd = 20;
  e.hotspotAngle = 0.5;
  e.falloffAngle = 0.75;
  e.castShadows = false;
  e.shadowType = 1;
  e.shadowMapSize = 512;
  e.shadowSoftness = 3;
  // Two records, the second with no items; items set only the members their codes use.
  e.extensionRecords = {{"ADSK_XREC_PHOTOMETRIC", {{.code = 1, .text = "web.ies"}, {.code = 40, .x = 1500}}},
                        {"ADSK_XREC_SKY", {}}};
}
Fields fields(const LightEntity& e) {
  Fields f = commonFields(e) << e.version << e.name << e.lightType << e.on << e.color << e.colorIndex;
  f << e.plotGlyph << e.intensity << e.position << e.target << e.attenuationType << e.useAttenuationLimits;
  f << e.attenuationStart << e.attenuationEnd << e.hotspotAngle << e.falloffAngle << e.castShadows;
  return f << e.shadowType << e.shadowMapSize << e.shadowSoftness << e.extensionRecords;
}
// Changes the text of the second item in the first record, in the clone.
void changeOwnList(LightEntity& e) { e.extensionRecords[0].items[1].text = "changed"; }

// SectionEntity
void defaults(const SectionEntity& e) {
  EXPECT_EQ(e.state, 1);
  EXPECT_EQ(e.flags, 0);
  EXPECT_EQ(e.name, "");
  expectUpward(e.verticalDirection);
  EXPECT_EQ(e.topHeight, 0.0);
  EXPECT_EQ(e.bottomHeight, 0.0);
  // Indicator transparency defaults to 70 and section type to 2.
  EXPECT_EQ(e.indicatorTransparency, 70);
  EXPECT_EQ(e.indicatorColor, 0xC3000009u);
  EXPECT_TRUE(e.vertices.empty());
  EXPECT_TRUE(e.backLineVertices.empty());
  EXPECT_EQ(e.sectionType, 2);
}
void fill(SectionEntity& e) {
  e.state = 4;
  e.flags = 1;
  e.name = "A-A";
  e.verticalDirection = {0, 1, 0};
  e.topHeight = 12;
  e.bottomHeight = -3;
  e.indicatorTransparency = 20;
  e.indicatorColor = 0xC2336699;
  e.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
  // Two back-line vertices and three section vertices, so both lists are nested data.
  e.backLineVertices = {{0, 8, 0}, {10, 8, 0}};
  e.sectionType = 1;
}
Fields fields(const SectionEntity& e) {
  Fields f = commonFields(e) << e.state << e.flags << e.name << e.verticalDirection << e.topHeight;
  f << e.bottomHeight << e.indicatorTransparency << e.indicatorColor << e.vertices << e.backLineVertices;
  return f << e.sectionType;
}
void changeOwnList(SectionEntity& e) {
  // Changes one point in each vertex list of the clone.
  e.vertices[1].y = 42;
  e.backLineVertices[0].z = 42;
}

// A row of the table, made from the overloads above for one class.
struct KindCase {
  const char* name;
  std::int32_t kind;  // as tabled
  // Makes a new object of the row's class, held through the base class.
  std::unique_ptr<Entity> (*make)();
  void (*defaults)(const Entity&);
  void (*fill)(Entity&);
  // Returns the Fields text, so rows compare plain strings.
  std::string (*fields)(const Entity&);
  void (*changeOwnList)(Entity&);
};

template <class T>
KindCase row(const char* name, std::int32_t kind) {
  // Each lambda captures nothing and so converts to a plain function pointer; inside it, the
  // Entity is cast back to T so the T overloads are chosen.
  return {name,
          kind,
          [] { return std::unique_ptr<Entity>(std::make_unique<T>()); },
          [](const Entity& e) { defaults(static_cast<const T&>(e)); },
          [](Entity& e) { fill(static_cast<T&>(e)); },
          [](const Entity& e) { return fields(static_cast<const T&>(e)).text; },
          [](Entity& e) { changeOwnList(static_cast<T&>(e)); }};
}

// Each row pairs a class with the number its kind() must return; the numbers run 0 to 34, one per
// row.
const KindCase kindCases[] = {
    row<LineEntity>("LineEntity", 0),
    row<PointEntity>("PointEntity", 1),
    row<CircleEntity>("CircleEntity", 2),
    row<ArcEntity>("ArcEntity", 3),
    row<LwPolylineEntity>("LwPolylineEntity", 4),
    row<TextEntity>("TextEntity", 5),
    row<InsertEntity>("InsertEntity", 6),
    row<EllipseEntity>("EllipseEntity", 7),
    row<RayEntity>("RayEntity", 8),
    row<XlineEntity>("XlineEntity", 9),
    row<PolylineEntity>("PolylineEntity", 10),
    row<Face3DEntity>("Face3DEntity", 11),
    row<SolidEntity>("SolidEntity", 12),
    row<SplineEntity>("SplineEntity", 13),
    row<MTextEntity>("MTextEntity", 14),
    row<AttDefEntity>("AttDefEntity", 15),
    row<AttribEntity>("AttribEntity", 16),
    row<DimensionEntity>("DimensionEntity", 17),
    row<HatchEntity>("HatchEntity", 18),
    row<LeaderEntity>("LeaderEntity", 19),
    row<MLineEntity>("MLineEntity", 20),
    row<MultiLeaderEntity>("MultiLeaderEntity", 21),
    row<WipeoutEntity>("WipeoutEntity", 22),
    row<ImageEntity>("ImageEntity", 23),
    row<RegionEntity>("RegionEntity", 24),
    row<ToleranceEntity>("ToleranceEntity", 25),
    row<TableEntity>("TableEntity", 26),
    row<ViewportEntity>("ViewportEntity", 27),
    row<MeshEntity>("MeshEntity", 28),
    row<Solid3DEntity>("Solid3DEntity", 29),
    row<BodyEntity>("BodyEntity", 30),
    row<ShapeEntity>("ShapeEntity", 31),
    row<SurfaceEntity>("SurfaceEntity", 32),
    row<LightEntity>("LightEntity", 33),
    row<SectionEntity>("SectionEntity", 34),
};

void expectCommonDefaults(const Entity& e) {
  // Every class starts with handle 0, layer "0", colour 256, linetype "ByLayer", scale 1,
  // lineweight -1 and no extended data.
  EXPECT_EQ(e.handle, 0u);
  EXPECT_EQ(e.layer, "0");
  EXPECT_EQ(e.colorIndex, 256);
  EXPECT_EQ(e.trueColor, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(e.linetype, "ByLayer");
  EXPECT_EQ(e.linetypeScale, 1.0);
  EXPECT_EQ(e.lineweight, -1);
  EXPECT_FALSE(e.paperSpace);
  EXPECT_EQ(e.thickness, 0.0);
  EXPECT_EQ(e.material, "");
  EXPECT_TRUE(e.xdata.empty());
}

void fillCommon(Entity& e) {
  // Every common field away from its default, so the filled text always differs in the common
  // part.
  e.handle = 0x1F4;
  e.layer = "Walls";
  e.colorIndex = 0;
  e.trueColor = {1, 0x12, 0x34, 0x56};
  e.linetype = "Dashed";
  e.linetypeScale = 2;
  e.lineweight = 35;
  e.paperSpace = true;
  e.thickness = 0.5;
  e.material = "Steel";
  XdataItem note;
  note.text = "note";
  XdataItem count;
  count.code = 1071;
  // 70000 does not fit in 16 bits, so a copy that narrowed the integer would show.
  count.integer = 70000;
  // Two applications, the first with two items; the main test later changes the first item's text.
  e.xdata = {{"QUORVANE", {note, count}}, {"ACAD", {}}};
}

TEST(EntityKinds, EachClassHasItsKindDefaultsAndADeepClone) {
  for (const KindCase& c : kindCases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Entity> fresh = c.make();
    // The kind comes from the object itself, checked against the row's number.
    EXPECT_EQ(fresh->kind(), c.kind);
    expectCommonDefaults(*fresh);
    c.defaults(*fresh);

    std::unique_ptr<Entity> source = c.make();
    fillCommon(*source);
    c.fill(*source);
    const std::string filled = c.fields(*source);
    // An ASSERT failure returns from the whole test, so the rows after a failing row are not run.
    ASSERT_NE(filled, c.fields(*fresh));

    const std::unique_ptr<Entity> copy = source->clone();
    const Entity& copied = *copy;
    const Entity& original = *source;
    // typeid on the referenced objects gives their dynamic class, so a clone that returned a base
    // or a different class fails here.
    ASSERT_TRUE(typeid(copied) == typeid(original)) << typeid(copied).name();
    EXPECT_EQ(copy->kind(), c.kind);
    // Rendered text equal to the source's shows every listed field was copied.
    EXPECT_EQ(c.fields(*copy), filled);

    copy->layer = "Doors";
    copy->xdata[0].items[0].text = "changed";
    // Changes the clone in the common part, its extended data and its own nested lists; the source
    // text must stay as filled, which fails if any list storage is shared.
    c.changeOwnList(*copy);
    EXPECT_EQ(c.fields(*source), filled);
    EXPECT_EQ(source->layer, "Walls");
    EXPECT_EQ(source->xdata[0].items[0].text, "note");

    // The copy lives on alone.
    const std::string changed = c.fields(*copy);
    // Destroying the source must leave the clone's text unchanged, showing the clone owns
    // everything it holds.
    source.reset();
    EXPECT_EQ(c.fields(*copy), changed);
  }
}

TEST(EntityKinds, EachKindBelongsToExactlyOneClass) {
  // One flag per kind number, 35 in all.
  bool seen[35] = {};
  for (const KindCase& c : kindCases) {
    ASSERT_GE(c.kind, 0);
    ASSERT_LT(c.kind, 35);
    // A kind used by two rows fails here.
    EXPECT_FALSE(seen[c.kind]) << c.name;
    seen[c.kind] = true;
  }
  // A kind with no row fails here.
  for (int kind = 0; kind < 35; ++kind) EXPECT_TRUE(seen[kind]) << "no class of kind " << kind;
}

TEST(HatchEdge, NewEdgeIsALineWithArcAndSplineDefaults) {
  const HatchEdge edge;
  // A new edge is a line, yet holds arc and spline defaults: ratio 1, counter-clockwise 1, degree
  // 3.
  EXPECT_EQ(edge.type, hatchedge::line);
  EXPECT_EQ(edge.ratio, 1.0);
  EXPECT_EQ(edge.counterClockwise, 1);
  EXPECT_EQ(edge.degree, 3);
  EXPECT_FALSE(edge.rational);
  EXPECT_FALSE(edge.periodic);
  expectOrigin(edge.start);
  expectOrigin(edge.majorAxis);
  EXPECT_TRUE(edge.knots.empty());
}

TEST(HatchGradient, NewGradientIsLinearWithFullTint) {
  const HatchGradient gradient;
  // A new gradient is named "LINEAR" with tint 1 and no stops.
  EXPECT_EQ(gradient.name, "LINEAR");
  EXPECT_EQ(gradient.tint, 1.0);
  EXPECT_EQ(gradient.angle, 0.0);
  EXPECT_FALSE(gradient.singleColor);
  EXPECT_TRUE(gradient.stops.empty());
}

TEST(SplineHelix, NewHelixHasThreeRightHandedTurnsOfRadiusOne) {
  const SplineHelix helix;
  expectOrigin(helix.axisBasePoint);
  expectOrigin(helix.startPoint);
  // A new helix runs along z with radius 1 and three right-handed turns.
  expectPoint(helix.axisVector, 0, 0, 1);
  EXPECT_EQ(helix.radius, 1.0);
  EXPECT_EQ(helix.turns, 3.0);
  EXPECT_EQ(helix.turnHeight, 0.0);
  EXPECT_TRUE(helix.rightHanded);
  EXPECT_EQ(helix.constraint, 0);
  EXPECT_EQ(helix.majorRelease, 33);
  EXPECT_EQ(helix.maintenanceRelease, 427);
}

TEST(HatchEntity, CloneCopiesBothGradientStops) {
  HatchEntity hatch;
  hatch.gradient.emplace();
  hatch.gradient->stops = {{0, 5, 0x0000FF}, {1, 0, 0xFF8000}};
  const std::unique_ptr<Entity> copy = hatch.clone();
  // Clearing the source's stops after cloning must leave both stops in the copy.
  hatch.gradient->stops.clear();
  const auto& copied = static_cast<const HatchEntity&>(*copy);
  ASSERT_TRUE(copied.gradient.has_value());
  ASSERT_EQ(copied.gradient->stops.size(), 2u);
  EXPECT_EQ(copied.gradient->stops[0].colorIndex, 5);
  EXPECT_EQ(copied.gradient->stops[1].value, 1.0);
  EXPECT_EQ(copied.gradient->stops[1].rgb, 0xFF8000);
}

}  // namespace
}  // namespace kdraw::testing
