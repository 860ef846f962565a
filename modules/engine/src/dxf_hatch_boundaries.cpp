/*
 * Reads a HATCH's boundary pairs in order through a PairCursor and turns each path into a
 * HatchLoop. readHatchBoundaryPaths runs while the next pair is 92; readPath reads the flags, then
 * either a polyline path or a list of typed edges, drops a repeated closing vertex and skips to
 * the next 92. Line and arc edges go straight into the loop's vertices and bulges, while elliptic
 * and spline edges are kept beside the loop and tied to it by vertex index. Missing pairs read as
 * defaults, so a short path ends early without failing.
 */
#include <cmath>

#include "dxf_assembled.hpp"
#include "torv/engine/region.hpp"

// A HATCH's boundary paths: polylines with bulges, or chains of lines,
// arcs, elliptic arcs and splines, each path one loop.
namespace torv::io::dxf {
namespace {

constexpr double kBoundaryRadiansPerDegree = 0.017453292519943295;
constexpr double kBoundaryTwoPi = 6.283185307179586;

// A missing code reads as 0 and leaves the cursor where it is.
math::Vector2 takePoint(PairCursor& cursor, std::int32_t xCode) {
  const double x = cursor.take(xCode, 0);
  const double y = cursor.take(xCode + 10, 0);
  return {x, y};
}

struct PathEdges {
  engine::RegionLoop loop;
  std::vector<engine::HatchEllipseEdge> ellipses;
  std::vector<engine::HatchSpline> splines;
};

void readPolylinePath(PairCursor& cursor, engine::RegionLoop& loop) {
  bool hasBulge = false;
  // 72 says whether the vertices carry bulges; 73 is consumed and not used.
  if (cursor.at(72)) hasBulge = cursor.take(72) != 0;
  if (cursor.at(73)) cursor.take(73);
  const std::int32_t count = truncatedInt(cursor.take(93, 0));
  // Stops early when fewer vertices follow than the count says; a bulge is taken only when the
  // path declared bulges and a 42 follows.
  for (std::int32_t i = 0; i < count && cursor.at(10); ++i) {
    const math::Vector2 point = takePoint(cursor, 10);
    const double bulge = hasBulge && cursor.at(42) ? cursor.take(42) : 0;
    loop.addVertex(point, bulge);
  }
}

void addLineEdge(PairCursor& cursor, engine::RegionLoop& loop) {
  const math::Vector2 start = takePoint(cursor, 10);
  const math::Vector2 end = takePoint(cursor, 11);
  loop.addVertex(start, 0);
  loop.addVertex(end, 0);
}

void addArcEdge(PairCursor& cursor, engine::RegionLoop& loop) {
  const math::Vector2 center = takePoint(cursor, 10);
  const double radius = cursor.at(40) ? cursor.take(40) : 0;
  const double start = cursor.at(50) ? cursor.take(50) : 0;
  const double end = cursor.at(51) ? cursor.take(51) : 0;
  // A missing 73 means counter-clockwise.
  const bool counterClockwise = cursor.at(73) ? cursor.take(73) != 0 : true;
  loop.addArc(center, radius, start, end, counterClockwise);
}

math::Vector2 ellipsePoint(const engine::HatchEllipseEdge& edge, double t) {
  return edge.center + edge.u * std::cos(t) + edge.v * std::sin(t);
}

void addEllipseEdge(PairCursor& cursor, PathEdges& path) {
  const math::Vector2 center = takePoint(cursor, 10);
  const math::Vector2 major = takePoint(cursor, 11);
  const double ratio = cursor.take(40, 0);
  const double start = cursor.take(50, 0);
  const double end = cursor.take(51, 0);
  // A zero major axis or a non-positive ratio gives no edge, but the direction pair is still
  // consumed, so the next edge starts at its 72.
  if (!(major.length() > 0 && ratio > 0)) {
    cursor.take(73, 0);
    return;
  }
  const bool counterClockwise = cursor.take(73, 1) != 0;
  engine::HatchEllipseEdge edge = makeEllipseEdge(center, major, ratio, start, end, counterClockwise);
  path.loop.addVertex(ellipsePoint(edge, edge.t0), 0);
  // The start vertex gets no bulge, because its segment is the ellipse, found through
  // edge.segment, the index of that vertex.
  path.loop.bulges.back() = 0;
  edge.segment = path.loop.vertices.size() - 1;
  const math::Vector2 endPoint = ellipsePoint(edge, edge.t1);
  path.ellipses.push_back(edge);
  path.loop.addVertex(endPoint, 0);
}

void addSplineEdge(PairCursor& cursor, PathEdges& path) {
  engine::HatchSpline spline;
  // Degree defaults to 3; the knot and control counts come before their lists, and each list stops
  // early when its next code is absent.
  const double degree = cursor.take(94, 3);
  spline.degree = truncatedInt(degree);
  spline.rational = cursor.take(73, 0) != 0;
  spline.periodic = cursor.take(74, 0) != 0;
  const std::int32_t knotCount = truncatedInt(cursor.take(95, 0));
  const std::int32_t controlCount = truncatedInt(cursor.take(96, 0));
  for (std::int32_t i = 0; i < knotCount && cursor.at(40); ++i) spline.knots.push_back(cursor.take(40));
  for (std::int32_t i = 0; i < controlCount && cursor.at(10); ++i) {
    spline.controlPoints.push_back(takePoint(cursor, 10));
    // A weight is taken only where a 42 follows a control point, so a spline without weights has
    // an empty weights list.
    if (cursor.at(42)) spline.weights.push_back(cursor.take(42));
  }
  if (cursor.at(97)) {
    const std::int32_t fitCount = truncatedInt(cursor.take(97));
    for (std::int32_t i = 0; i < fitCount && cursor.at(11); ++i) spline.fitPoints.push_back(takePoint(cursor, 11));
    if (cursor.at(12)) spline.startTangent = takePoint(cursor, 12);
    if (cursor.at(13)) spline.endTangent = takePoint(cursor, 13);
  }
  // The repair allocates knots by the degree; a degree no file means is
  // dropped before it.
  if (spline.degree < 0 || spline.degree > 25) return;
  path.loop.addSplineEdge(std::move(spline), path.splines);
}

void readEdgePath(PairCursor& cursor, PathEdges& path) {
  if (!cursor.at(93)) return;
  const std::int32_t count = truncatedInt(cursor.take(93));
  for (std::int32_t i = 0; i < count && cursor.at(72); ++i) {
    // Types are 1 line, 2 arc, 3 ellipse and 4 spline; any other type ends the path, and readPath
    // skips its remaining pairs.
    const std::int32_t type = truncatedInt(cursor.take(72));
    if (type == 1) {
      addLineEdge(cursor, path.loop);
    } else if (type == 2) {
      addArcEdge(cursor, path.loop);
    } else if (type == 3) {
      addEllipseEdge(cursor, path);
    } else if (type == 4) {
      addSplineEdge(cursor, path);
    } else {
      return;
    }
  }
}

engine::HatchLoop readPath(PairCursor& cursor) {
  const std::int32_t flags = truncatedInt(cursor.take(92, 0));
  PathEdges path;
  // Flag bit 2 selects the polyline form.
  if ((flags & 2) != 0) {
    readPolylinePath(cursor, path.loop);
  } else {
    readEdgePath(cursor, path);
  }
  std::vector<math::Vector2>& vertices = path.loop.vertices;
  // A closing vertex within 1e-9 of the first is dropped with its bulge, so a loop does not repeat
  // its start point.
  if (vertices.size() >= 2 && math::distance(vertices.front(), vertices.back()) <= 1e-9) {
    vertices.pop_back();
    path.loop.bulges.pop_back();
  }
  while (cursor.index < cursor.pairs.size() && !cursor.at(92)) ++cursor.index;
  engine::HatchLoop loop;
  // Flag bit 1 clear marks an inner loop.
  loop.inner = (flags & 1) == 0;
  loop.vertices = std::move(path.loop.vertices);
  loop.bulges = std::move(path.loop.bulges);
  loop.ellipses = std::move(path.ellipses);
  loop.splines = std::move(path.splines);
  return loop;
}

}  // namespace

// True only when a pair remains and it carries code.
bool PairCursor::at(std::int32_t code) const noexcept { return index < pairs.size() && pairs[index].code == code; }

// Advances only when the code matches; otherwise it returns fallback and leaves the cursor where
// it is.
double PairCursor::take(std::int32_t code, double fallback) noexcept {
  if (!at(code)) return fallback;
  return toReal(pairs[index++].value);
}

engine::HatchEllipseEdge makeEllipseEdge(math::Vector2 center, math::Vector2 major, double ratio, double startDegrees,
                                         double endDegrees, bool counterClockwise) {
  engine::HatchEllipseEdge edge;
  edge.t0 = 0;
  edge.t1 = kBoundaryTwoPi;
  edge.center = center;
  edge.u = major;
  // v is the major axis turned a quarter counter-clockwise and scaled by ratio.
  edge.v = {-major.y * ratio, major.x * ratio};
  const double start = startDegrees * kBoundaryRadiansPerDegree;
  const double end = endDegrees * kBoundaryRadiansPerDegree;
  // Turns a polar angle into an ellipse parameter by stretching the sine by 1/ratio: with ratio
  // 0.5 and start 45°, t0 = atan2(1.414, 0.707) ≈ 63.4°.
  const double t0 = std::atan2(std::sin(start) / ratio, std::cos(start));
  // A span of one whole turn, e.g. 0° to 360°, gives a full ellipse from t0 to t0 + 2π instead of
  // an empty arc.
  double t1 = std::fabs(std::fabs(end - start) - kBoundaryTwoPi) < 1e-9 ? t0 + kBoundaryTwoPi
                                                                  : std::atan2(std::sin(end) / ratio, std::cos(end));
  // Both come from atan2, so one turn at most brings t1 past t0.
  if (t1 < t0 - 1e-12) t1 += kBoundaryTwoPi;
  // A clockwise edge is stored with negated parameters.
  edge.t0 = counterClockwise ? t0 : -t0;
  edge.t1 = counterClockwise ? t1 : -t1;
  return edge;
}

std::vector<engine::HatchLoop> readHatchBoundaryPaths(const std::vector<GroupCodePair>& pairs) {
  std::vector<engine::HatchLoop> loops;
  PairCursor cursor{pairs};
  while (cursor.at(92)) {
    engine::HatchLoop loop = readPath(cursor);
    // Loops whose outline has fewer than 3 points are dropped; the while loop ends because
    // readPath always takes the 92 it starts at.
    if (loop.outline().size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace torv::io::dxf
