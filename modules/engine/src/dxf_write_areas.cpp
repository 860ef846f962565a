/*
 * Writes the DXF group records for area-like entities: HATCH, SOLID or TRACE, WIPEOUT, IMAGE and
 * VIEWPORT. writeHatchRecord walks each boundary loop. It writes the compact polyline form when a
 * loop has no ellipse or spline edges and an edge path otherwise, then adds pattern lines from
 * writeHatchPatternLines, seed points and any gradient. The hatch, image and viewport writers look
 * up handles for sources, image definitions, reactors, layers and visual styles in the
 * WriterContext from currentWriter(). Without a writer they leave those links out or write "0".
 * Image and visual style handles are written only once imageRecordsWritten() or
 * visualStyleRecordsWritten() reports those records written.
 */
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "dxf_write_annotation_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_write_services.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/hatch_pattern.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::io::dxf {
namespace {

using math::Vector2;

// Writes x under code and y under code + 10, the DXF pairing for a point's coordinates; no z is
// written.
void writeXy(std::ostream& out, int code, Vector2 point) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
}

// Degrees in [0, 360).
double turnDegrees(double radians) {
  // fmod keeps the sign of its argument, so a negative angle is lifted by one turn: -pi/2 gives
  // -90 and then 270.
  double degrees = std::fmod(radians * kDegreesPerRadian, 360.0);
  if (degrees < 0) degrees += 360;
  return degrees;
}

// Loops may carry fewer bulges than vertices; a missing bulge counts as 0, a straight segment.
double bulgeAt(const engine::HatchLoop& loop, std::size_t i) { return i < loop.bulges.size() ? loop.bulges[i] : 0.0; }

// ---- HATCH boundary paths ----

void writePolylinePath(std::ostream& out, const engine::HatchLoop& loop) {
  // Bulges at or below 1e-12 in magnitude count as zero, so an all-straight loop leaves out every
  // 42 code.
  const bool bulged =
      std::any_of(loop.bulges.begin(), loop.bulges.end(), [](double b) { return std::abs(b) > 1e-12; });
  // Path type bits: 2 marks a polyline path and 1 an external one, so outer loops get 3 and inner
  // loops 2.
  writeInt(out, 92, loop.inner ? 2 : 3);
  writeInt(out, 72, bulged ? 1 : 0);
  // Polyline paths are always written closed.
  writeInt(out, 73, 1);
  writeInt(out, 93, static_cast<std::int32_t>(loop.vertices.size()));
  for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
    writeXy(out, 10, loop.vertices[i]);
    // Once any bulge is set, every vertex gets a 42 value, with 0 where bulges runs short.
    if (bulged) writeDouble(out, 42, bulgeAt(loop, i));
  }
}

void writeEllipseEdge(std::ostream& out, const engine::HatchEllipseEdge& ellipse) {
  // hatchEllipseEdge turns the engine's ellipse edge into the centre, axis, ratio, angles and
  // direction that the record needs.
  const EllipseEdge edge = hatchEllipseEdge(ellipse);
  // Edge type 3 is an elliptic arc.
  writeInt(out, 72, 3);
  writeXy(out, 10, edge.centre);
  writeXy(out, 11, edge.majorAxis);
  writeDouble(out, 40, edge.ratio);
  writeDouble(out, 50, edge.startAngle);
  writeDouble(out, 51, edge.endAngle);
  writeInt(out, 73, edge.counterClockwise ? 1 : 0);
}

void writeSplineEdge(std::ostream& out, const engine::HatchSpline& spline) {
  // Edge type 4 is a spline; counts 95 and 96 come before the knot and control point lists that
  // they size.
  writeInt(out, 72, 4);
  writeInt(out, 94, spline.degree);
  writeInt(out, 73, spline.rational ? 1 : 0);
  writeInt(out, 74, spline.periodic ? 1 : 0);
  writeInt(out, 95, static_cast<std::int32_t>(spline.knots.size()));
  writeInt(out, 96, static_cast<std::int32_t>(spline.controlPoints.size()));
  for (const double knot : spline.knots) writeDouble(out, 40, knot);
  for (std::size_t i = 0; i < spline.controlPoints.size(); ++i) {
    writeXy(out, 10, spline.controlPoints[i]);
    // Weights are written only for rational splines, one per control point, with 1.0 where weights
    // is shorter.
    if (spline.rational) writeDouble(out, 42, i < spline.weights.size() ? spline.weights[i] : 1.0);
  }
  writeInt(out, 97, static_cast<std::int32_t>(spline.fitPoints.size()));
  for (const Vector2& point : spline.fitPoints) writeXy(out, 11, point);
  // Tangents come only with fit data; a spline without fit points writes just the zero count under
  // 97.
  if (!spline.fitPoints.empty()) {
    writeXy(out, 12, spline.startTangent);
    writeXy(out, 13, spline.endTangent);
  }
}

// Turns a bulged segment into a circular arc edge (type 2). The included angle is t = 4
// atan(bulge), and the radius follows from the chord length c as c / (2 sin(|t|/2)). The centre
// lies on the chord's perpendicular bisector. Example: from (0,0) to (2,0) with bulge 1 gives t =
// pi, radius 1, centre (1,0), and a counter-clockwise arc with start 180 and end 0. The caller
// must pass a nonzero chord and bulge, because both end up as divisors.
void writeBulgeArcEdge(std::ostream& out, Vector2 from, Vector2 to, double bulge) {
  const double t = 4 * std::atan(bulge);
  const Vector2 chord = to - from;
  const double c = chord.length();
  const double radius = c / (2 * std::sin(std::abs(t) / 2));
  // Unit normal to the chord, pointing left of the from-to direction.
  const Vector2 left{-chord.y / c, chord.x / c};
  // Signed distance from the chord midpoint to the centre; its sign follows the bulge.
  const double toCentre = radius * std::cos(std::abs(t) / 2) * (bulge < 0 ? -1.0 : 1.0);
  const Vector2 centre{(from.x + to.x) / 2 + left.x * toCentre, (from.y + to.y) / 2 + left.y * toCentre};
  const double s = std::atan2(from.y - centre.y, from.x - centre.x);
  const double e = s + t;
  writeInt(out, 72, 2);
  writeXy(out, 10, centre);
  writeDouble(out, 40, radius);
  // e >= s exactly when t >= 0, so the arc's direction follows the sign of the bulge.
  const bool counterClockwise = e >= s;
  // For a clockwise arc both angles are negated before being brought into [0, 360), and flag 73 is
  // 0.
  writeDouble(out, 50, turnDegrees(counterClockwise ? s : -s));
  writeDouble(out, 51, turnDegrees(counterClockwise ? e : -e));
  writeInt(out, 73, counterClockwise ? 1 : 0);
}

// Writes a loop as n edges, where edge i runs from vertex i to vertex i + 1 and the last edge
// wraps back to the first vertex. An ellipse or spline whose segment index equals i replaces that
// edge. Ellipses win over splines, and the first match wins among duplicates. Otherwise a bulged
// segment becomes an arc and the rest become lines. An empty loop writes only the header with a
// count of 0.
void writeEdgePath(std::ostream& out, const engine::HatchLoop& loop) {
  const std::size_t n = loop.vertices.size();
  // Edge paths carry only the external bit, so outer loops get 1 and inner loops 0.
  writeInt(out, 92, loop.inner ? 0 : 1);
  writeInt(out, 93, static_cast<std::int32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto ellipse = std::find_if(loop.ellipses.begin(), loop.ellipses.end(),
                                      [&](const engine::HatchEllipseEdge& edge) { return edge.segment == i; });
    if (ellipse != loop.ellipses.end()) {
      writeEllipseEdge(out, *ellipse);
      continue;
    }
    const auto spline = std::find_if(loop.splines.begin(), loop.splines.end(),
                                     [&](const engine::HatchSpline& edge) { return edge.segment == i; });
    if (spline != loop.splines.end()) {
      writeSplineEdge(out, *spline);
      continue;
    }
    const Vector2 from = loop.vertices[i];
    const Vector2 to = loop.vertices[(i + 1) % n];
    const double bulge = bulgeAt(loop, i);
    // A bulge on a zero-length segment is written as a line, because the arc's radius would divide
    // by a zero chord.
    if (std::abs(bulge) > 1e-12 && math::distance(from, to) > 1e-12) {
      writeBulgeArcEdge(out, from, to, bulge);
      continue;
    }
    writeInt(out, 72, 1);
    writeXy(out, 10, from);
    writeXy(out, 11, to);
  }
}

// ---- HATCH pattern ----

double userPatternSpacing(const engine::HatchEntity& hatch) {
  // Engine pattern type 2 uses unit spacing; the named cases below set the spacing for the
  // fallback line family when no pattern lines are found.
  if (hatch.patternType == 2) return 1;
  const std::string name = core::asciiUpper(hatch.patternName);
  // Matches ANSI31 through ANSI38 in any letter case, because the name was upper-cased above.
  if (name.size() == 6 && name.starts_with("ANSI3") && name[5] >= '1' && name[5] <= '8') return 3.175;
  if (name == "DOTS") return 2;
  if (name == "MUDST") return 4;
  return 3.175;
}

// For any pattern type other than 2, tries the hatch's own pattern first and then the drawing's
// pattern of that name, each only when it has lines. Everything else falls through to a single
// family of parallel lines spaced by userPatternSpacing.
std::vector<engine::HatchPatternLine> patternLinesOf(const engine::HatchEntity& hatch) {
  if (hatch.patternType != 2) {
    if (hatch.ownPattern && !hatch.ownPattern->lines.empty()) return hatch.ownPattern->lines;
    // Without a current writer the drawing's pattern table is not consulted, so the fallback
    // applies.
    if (const WriterContext* c = currentWriter(); c != nullptr) {
      const engine::HatchPattern* known = c->drawing.hatchPatterns.find(hatch.patternName);
      if (known != nullptr && !known->lines.empty()) return known->lines;
    }
  }
  // "_USER": parallel lines, crossed when double.
  const double spacing = userPatternSpacing(hatch);
  std::vector<engine::HatchPatternLine> lines(1);
  lines[0].delta = {0, spacing};
  if (hatch.patternDouble) {
    lines.push_back(lines[0]);
    // The crossing family is the same line turned 90; angles here are in degrees, which
    // writeHatchPatternLines converts.
    lines[1].angle = 90;
  }
  return lines;
}

// ---- IMAGE ----

std::string objectPointer(const std::string* handle) {
  // The pointer is the handle only when one exists and imageRecordsWritten() reports those records
  // written; otherwise it is "0".
  return handle != nullptr && imageRecordsWritten() ? *handle : std::string("0");
}

// The drawing's active viewport takes the drawing's current UCS instead of its stored one; an
// active id of 0 never matches.
engine::Ucs viewportUcs(const engine::ViewportEntity& viewport) {
  if (const WriterContext* c = currentWriter(); c != nullptr) {
    const engine::Drawing& d = c->drawing;
    if (d.activeViewportId != 0 && d.activeViewportId == viewport.id) return d.currentUcs();
  }
  if (viewport.ucs) return *viewport.ucs;
  // With neither source, a default Ucs named World is used, its other fields as
  // default-constructed.
  engine::Ucs world;
  world.name = "World";
  return world;
}

bool isWorldUcs(const engine::Ucs& ucs) {
  // Comparisons are exact, so any nonzero origin, tilted axis, elevation or base type counts as
  // non-world.
  return ucs.origin == math::Vector3{0, 0, 0} && ucs.xAxis == math::Vector3{1, 0, 0} &&
         ucs.yAxis == math::Vector3{0, 1, 0} && ucs.elevation == 0 && ucs.baseType == 0;
}

void writeSpacePoint(std::ostream& out, int code, const math::Vector3& point) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
  writeDouble(out, code + 20, point.z);
}

// Same layout as writeSpacePoint, but each coordinate goes through writeDoubleShortest.
void writeShortestPoint(std::ostream& out, int code, const math::Vector3& point) {
  writeDoubleShortest(out, code, point.x);
  writeDoubleShortest(out, code + 10, point.y);
  writeDoubleShortest(out, code + 20, point.z);
}

}  // namespace

// Moves each pattern line from pattern space into the hatch. Its angle gains the hatch angle. Its
// origin is scaled by patternScale, rotated by the hatch angle and moved by patternOrigin. Its
// offset delta is scaled and rotated by the line's full angle g, and dash lengths are only scaled.
// Example: a line at angle 90 with delta (0, 3.175), scale 1 and hatch angle 0 gives g = 90
// degrees, and codes 45 and 46 get (-3.175, 0).
void writeHatchPatternLines(std::ostream& out, const engine::HatchEntity& hatch) {
  const std::vector<engine::HatchPatternLine> lines = patternLinesOf(hatch);
  const double k = hatch.patternScale;
  const double a = hatch.patternAngle;
  const Vector2 o = hatch.patternOrigin;
  writeInt(out, 78, static_cast<std::int32_t>(lines.size()));
  for (const engine::HatchPatternLine& line : lines) {
    // line.angle is in degrees and hatch.patternAngle in radians; g is in radians.
    const double g = line.angle / kDegreesPerRadian + a;
    const Vector2 b = line.origin;
    const Vector2 d = line.delta;
    writeDouble(out, 53, g * kDegreesPerRadian);
    writeDouble(out, 43, k * b.x * std::cos(a) - k * b.y * std::sin(a) + o.x);
    writeDouble(out, 44, k * b.x * std::sin(a) + k * b.y * std::cos(a) + o.y);
    writeDouble(out, 45, k * d.x * std::cos(g) - k * d.y * std::sin(g));
    writeDouble(out, 46, k * d.x * std::sin(g) + k * d.y * std::cos(g));
    writeInt(out, 79, static_cast<std::int32_t>(line.dashes.size()));
    for (const double dash : line.dashes) writeDouble(out, 49, k * dash);
  }
}

// The hatch is marked associative (71 = 1) only when the context has a hatchSources entry for it.
// Each loop then links to the source handle at its own index, and loops beyond that list get a
// source count of 0.
void writeHatchRecord(std::ostream& out, const engine::HatchEntity& hatch) {
  const WriterContext* c = currentWriter();
  writeString(out, 0, "HATCH");
  writeEntityHeader(out, hatch, "AcDbHatch");
  // The elevation point keeps x and y at 0; the height of the hatch plane goes in z.
  writeDouble(out, 10, 0.0);
  writeDouble(out, 20, 0.0);
  writeDouble(out, 30, hatch.elevation);
  writeSpacePoint(out, 210, hatch.normal);
  writeString(out, 2, hatch.patternName);
  // Engine pattern type 0 is solid fill, and only non-solid hatches write pattern angle, scale and
  // lines.
  const bool solid = hatch.patternType == 0;
  writeInt(out, 70, solid ? 1 : 0);
  const std::vector<std::string>* sources = nullptr;
  if (c != nullptr) {
    const auto found = c->hatchSources.find(&hatch);
    if (found != c->hatchSources.end()) sources = &found->second;
  }
  writeInt(out, 71, sources != nullptr ? 1 : 0);
  writeInt(out, 91, static_cast<std::int32_t>(hatch.loops.size()));
  for (std::size_t i = 0; i < hatch.loops.size(); ++i) {
    const engine::HatchLoop& loop = hatch.loops[i];
    // Loops without ellipse or spline edges use the polyline form; bulges alone do not force an
    // edge path.
    if (loop.ellipses.empty() && loop.splines.empty()) {
      writePolylinePath(out, loop);
    } else {
      writeEdgePath(out, loop);
    }
    if (sources != nullptr && i < sources->size()) {
      writeInt(out, 97, 1);
      writeString(out, 330, (*sources)[i]);
    } else {
      writeInt(out, 97, 0);
    }
  }
  writeInt(out, 75, hatch.islandStyle);
  // Pattern type 2 is written as 0, and every other type, solid included, as 1.
  writeInt(out, 76, hatch.patternType == 2 ? 0 : 1);
  if (!solid) {
    // The record takes the pattern angle in degrees, while the engine stores radians.
    writeDouble(out, 52, hatch.patternAngle * kDegreesPerRadian);
    writeDouble(out, 41, hatch.patternScale);
    writeInt(out, 77, hatch.patternDouble ? 1 : 0);
    writeHatchPatternLines(out, hatch);
  }
  writeInt(out, 98, static_cast<std::int32_t>(hatch.seedPoints.size()));
  for (const Vector2& seed : hatch.seedPoints) writeXy(out, 10, seed);
  if (hatch.gradient) {
    const engine::HatchGradient& g = *hatch.gradient;
    writeInt(out, 450, 1);
    writeInt(out, 451, g.reserved);
    writeDouble(out, 460, g.angle);
    writeDouble(out, 461, g.shift);
    writeInt(out, 452, g.singleColor != 0 ? 1 : 0);
    writeDouble(out, 462, g.tint);
    writeInt(out, 453, static_cast<std::int32_t>(g.stops.size()));
    for (const engine::HatchGradientStop& stop : g.stops) {
      writeDouble(out, 463, stop.value);
      writeInt(out, 63, stop.aci);
      // Only the low 24 bits of rgb are kept.
      writeInt(out, 421, stop.rgb & 0xFFFFFF);
    }
    writeString(out, 470, g.name);
  }
  writeXdata(out, hatch);
}

void writeSolid2dRecord(std::ostream& out, const engine::Solid2DEntity& solid) {
  writeString(out, 0, solid.trace ? "TRACE" : "SOLID");
  writeEntityHeader(out, solid, "AcDbTrace");
  // Corners go under codes 10 to 13 in stored order, each at the entity's elevation.
  for (int i = 0; i < 4; ++i) writePlanePoint(out, 10 + i, solid.corners[static_cast<std::size_t>(i)], solid.elevation);
  writeThickness(out, solid);
  writeXdata(out, solid);
}

// Writes a wipeout as a unit image laid on the bounding box of its vertices, with corner low, u =
// (w, 0) and v = (0, h). The outline is stored in that box's normalised space, centred and with y
// negated, so each coordinate lies in [-0.5, 0.5]. Example: for a square from (0,0) to (2,2), the
// vertex (2,2) maps to (0.5, -0.5).
void writeWipeoutRecord(std::ostream& out, const engine::WipeoutEntity& wipeout) {
  const std::vector<Vector2>& points = wipeout.vertices;
  Vector2 low{0, 0};
  Vector2 high{0, 0};
  if (!points.empty()) {
    low = high = points.front();
    for (const Vector2& p : points) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
  }
  // The 1e-9 floor keeps the divisions below finite for a collinear, single-point or empty
  // outline; an empty outline keeps low and high at the origin.
  const double w = std::max(1e-9, high.x - low.x);
  const double h = std::max(1e-9, high.y - low.y);
  const Vector2 middle{(low.x + high.x) / 2, (low.y + high.y) / 2};
  writeString(out, 0, "WIPEOUT");
  writeEntityHeader(out, wipeout, "AcDbWipeout");
  writeInt(out, 90, 0);
  writePlanePoint(out, 10, low, wipeout.elevation);
  writePlanePoint(out, 11, {w, 0}, 0);
  writePlanePoint(out, 12, {0, h}, 0);
  writeXy(out, 13, {1, 1});
  writeString(out, 340, "0");
  // 135 is 7 plus bit 128.
  writeInt(out, 70, wipeout.showFrame ? 7 : 135);
  writeInt(out, 280, 1);
  writeInt(out, 281, 50);
  writeInt(out, 282, 50);
  writeInt(out, 283, 0);
  writeString(out, 360, "0");
  writeInt(out, 71, 2);
  // The outline closes on its first vertex; an empty one has no points.
  const std::size_t n = points.size();
  // There are n + 1 entries because the loop below runs i up to n and so visits vertex 0 twice.
  writeInt(out, 91, n == 0 ? 0 : static_cast<std::int32_t>(n + 1));
  for (std::size_t i = 0; n != 0 && i <= n; ++i) {
    const Vector2 p = points[i % n];
    writeXy(out, 14, {(p.x - middle.x) / w, -(p.y - middle.y) / h});
  }
  writeXdata(out, wipeout);
}

// Solves point - insertion = x u + y v by Cramer's rule, giving coordinates along the per-pixel
// vectors u and v. It then subtracts half a pixel and measures y down from pixelHeight. A
// near-singular basis gives x = y = 0. Example: u = (1,0), v = (0,1), pixelHeight 100 and an
// offset of (10, 20) give (9.5, 79.5).
Vector2 clipPointToPixels(Vector2 insertion, Vector2 u, Vector2 v, double pixelHeight, Vector2 point) {
  const Vector2 d = point - insertion;
  const double determinant = u.x * v.y - u.y * v.x;
  double x = 0;
  double y = 0;
  if (!(std::abs(determinant) < 1e-300)) {
    x = (d.x * v.y - d.y * v.x) / determinant;
    y = (u.x * d.y - u.y * d.x) / determinant;
  }
  return {x - 0.5, pixelHeight - y - 0.5};
}

// u and v each span one pixel: the image's world width and height divided by its pixel counts and
// turned by rotation. Example: a width of 10 over 100 pixels at rotation 0 gives u = (0.1, 0).
void writeImageRecord(std::ostream& out, const engine::ImageEntity& image) {
  const WriterContext* c = currentWriter();
  const ImagePixelCount pixels = imagePixelSize(image);
  const double width = pixels.width;
  const double height = pixels.height;
  const Vector2 u{std::cos(image.rotation) * image.width / width, std::sin(image.rotation) * image.width / width};
  const Vector2 v{-std::sin(image.rotation) * image.height / height, std::cos(image.rotation) * image.height / height};
  const std::string* definition = nullptr;
  const std::string* reactor = nullptr;
  if (c != nullptr) {
    // Definitions are keyed by file path, so images of one file share a definition handle;
    // reactors are keyed per image.
    if (const auto found = c->imageDefinitionHandles.find(image.filePath); found != c->imageDefinitionHandles.end()) {
      definition = &found->second;
    }
    if (const auto found = c->imageReactorHandles.find(&image); found != c->imageReactorHandles.end()) {
      reactor = &found->second;
    }
  }
  // Clipping counts only when it is enabled and a boundary exists, but a stored boundary is still
  // written below when clipping is off.
  const bool clipped = image.clipEnabled && !image.clipBoundary.empty();
  writeString(out, 0, "IMAGE");
  writeEntityHeader(out, image, "AcDbRasterImage");
  writeInt(out, 90, 0);
  writePlanePoint(out, 10, image.insertion, image.elevation);
  writePlanePoint(out, 11, u, 0);
  writePlanePoint(out, 12, v, 0);
  writeXy(out, 13, {width, height});
  writeString(out, 340, objectPointer(definition));
  // Display flags start at 3, transparency adds 8 and clipping adds 4, so a clipped, transparent
  // image writes 15.
  writeInt(out, 70, 3 + (image.imageTransparency ? 8 : 0) + (clipped ? 4 : 0));
  writeInt(out, 280, clipped ? 1 : 0);
  writeInt(out, 281, image.brightness);
  writeInt(out, 282, image.contrast);
  writeInt(out, 283, image.fade);
  writeString(out, 360, objectPointer(reactor));
  std::vector<Vector2> boundary;
  if (image.clipBoundary.empty()) {
    // Without a clip boundary the whole image is given as two corners in pixel space, using the
    // same half-pixel offset as clipPointToPixels.
    boundary = {{-0.5, -0.5}, {width - 0.5, height - 0.5}};
  } else {
    for (const Vector2& p : image.clipBoundary) boundary.push_back(clipPointToPixels(image.insertion, u, v, height, p));
    // Polygons of three or more points are closed by repeating the first point, while two points
    // stay a rectangle.
    if (boundary.size() >= 3) boundary.push_back(boundary.front());
  }
  // Boundary type is 1 for a two-point rectangle and 2 for any other count.
  writeInt(out, 71, boundary.size() == 2 ? 1 : 2);
  writeInt(out, 91, static_cast<std::int32_t>(boundary.size()));
  for (const Vector2& p : boundary) writeXy(out, 14, p);
  writeInt(out, 290, 0);
  writeXdata(out, image);
}

// Handles run parallel to drawing.visualStyles by index. The scan stops at the shorter list and
// compares names without regard to case. No writer, an empty name or no match all give an empty
// string, which writeViewportRecord treats as no style.
std::string visualStyleHandleFor(std::string_view name) {
  const WriterContext* c = currentWriter();
  if (c == nullptr || name.empty()) return {};
  const auto& styles = c->drawing.visualStyles;
  for (std::size_t i = 0; i < styles.size() && i < c->visualStyleHandles.size(); ++i) {
    if (engine::equalsCaseFree(styles[i].name, name)) return c->visualStyleHandles[i];
  }
  return {};
}

void writeViewportRecord(std::ostream& out, const engine::ViewportEntity& viewport) {
  const WriterContext* c = currentWriter();
  const engine::ViewportEntity& p = viewport;
  writeString(out, 0, "VIEWPORT");
  writeEntityHeader(out, p, "AcDbViewport");
  writePlanePoint(out, 10, p.center, 0);
  writeDouble(out, 40, p.width);
  writeDouble(out, 41, p.height);
  writeInt(out, 68, p.on ? 1 : 0);
  writeInt(out, 69, p.vpId);
  writePlanePoint(out, 12, p.viewTarget, 0);
  writeXy(out, 13, p.snapBase);
  writeXy(out, 14, p.snapSpacing);
  writeXy(out, 15, p.gridSpacing);
  writeShortestPoint(out, 16, p.viewDirection);
  writeShortestPoint(out, 17, p.viewTargetPoint);
  writeDoubleShortest(out, 42, p.lensLength);
  writeDoubleShortest(out, 43, p.frontClip);
  writeDoubleShortest(out, 44, p.backClip);
  // The view height in model space is the paper height divided by viewScale.
  writeDouble(out, 45, p.height / p.viewScale);
  // Snap angle and twist are left out when effectively zero; both are stored in radians and
  // written in degrees.
  if (std::abs(p.snapAngle) > 1e-12) writeDouble(out, 50, p.snapAngle * kDegreesPerRadian);
  if (std::abs(p.viewTwist) > 1e-9) writeDouble(out, 51, p.viewTwist * kDegreesPerRadian);
  if (c != nullptr) {
    // Frozen layers without a known layer handle are skipped.
    for (const std::string& layer : p.frozenLayers) {
      const auto found = c->layerHandles.find(layer);
      if (found != c->layerHandles.end()) writeString(out, 331, found->second);
    }
  }
  constexpr std::int32_t kZoomLocked = 16384;
  constexpr std::int32_t kSwitchedOff = 131072;
  // Clears both status bits from the stored flags and sets them again from locked and on, so those
  // two fields override what was stored.
  writeInt(out, 90, (p.storedStatusFlags & ~(kZoomLocked | kSwitchedOff)) | (p.locked ? kZoomLocked : 0) |
                        (p.on ? 0 : kSwitchedOff));
  // Visual styles are objects of the OBJECTS section.
  const std::string style = visualStyleRecordsWritten() ? visualStyleHandleFor(p.visualStyle) : std::string();
  const engine::Ucs ucs = viewportUcs(p);
  // A plain viewport, with no style, render mode 0, shade plot 0 and a world UCS, ends after the
  // core fields and xdata.
  if (style.empty() && p.renderMode == 0 && p.shadePlot == 0 && isWorldUcs(ucs)) {
    writeXdata(out, p);
    return;
  }
  writeString(out, 1, "");
  writeInt(out, 281, p.renderMode);
  writeInt(out, 71, 1);
  writeInt(out, 74, 0);
  writeSpacePoint(out, 110, ucs.origin);
  writeSpacePoint(out, 111, ucs.xAxis);
  writeSpacePoint(out, 112, ucs.yAxis);
  writeInt(out, 79, ucs.baseType);
  writeDouble(out, 146, ucs.elevation);
  writeInt(out, 170, p.shadePlot);
  writeInt(out, 61, 5);
  if (!style.empty()) writeString(out, 348, style);
  writeXdata(out, p);
}

}  // namespace torv::io::dxf
