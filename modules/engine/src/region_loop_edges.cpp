/*
 * Builds region loops edge by edge. addVertex appends a vertex with the bulge of the edge leaving
 * it, merging a point within 1e-9 of the last one. addArc turns an arc given in degrees into one
 * or two bulged edges. addSplineEdge keeps the spline in a separate edge list and records only its
 * end points, as straight vertices, along with the index of its starting vertex.
 */
#include <cmath>

#include "torv/engine/region.hpp"

namespace torv::engine {
namespace {

constexpr double kLoopRadiansPerDegree = 0.017453292519943295;
constexpr double kLoopTwoPi = 6.283185307179586;

}  // namespace

void RegionLoop::addVertex(math::Vector2 point, double bulge) {
  if (!vertices.empty() && math::distance(vertices.back(), point) <= 1e-9) {
    // A repeated point keeps the earlier vertex; only a non-zero bulge replaces the stored one.
    if (bulge != 0 && !bulges.empty()) bulges.back() = bulge;
    return;
  }
  vertices.push_back(point);
  bulges.push_back(bulge);
}

void RegionLoop::addArc(math::Vector2 center, double radius, double startDegrees, double endDegrees,
                        bool counterClockwise) {
  double s = startDegrees * kLoopRadiansPerDegree;
  double e = endDegrees * kLoopRadiansPerDegree;
  // Whole turns only: a huge or non-finite end would never catch up.
  if (std::isfinite(s) && std::isfinite(e) && e < s - 1e-12) e += std::ceil((s - 1e-12 - e) / kLoopTwoPi) * kLoopTwoPi;
  while (e < s - 1e-12 && std::isfinite(e) && e != e + kLoopTwoPi) e += kLoopTwoPi;
  if (!counterClockwise) {
    s = -s;
    e = -e;
  }
  const double sweep = e - s;
  // A sweep over about half a turn is split in two; a full turn gives two pieces, each with bulge
  // tan(pi/4) = 1.
  const int pieces = std::fabs(sweep) > 3.141592654589793 ? 2 : 1;
  const double bulge = std::tan(sweep / pieces / 4);
  for (int i = 0; i < pieces; ++i) {
    const double a = s + i * sweep / pieces;
    addVertex(center + math::Vector2{std::cos(a), std::sin(a)} * radius, bulge);
  }
  // The end vertex starts straight; the next edge added sets its bulge.
  addVertex(center + math::Vector2{std::cos(e), std::sin(e)} * radius, 0);
}

void RegionLoop::addSplineEdge(HatchSpline&& spline, std::vector<HatchSpline>& edges) {
  if (!spline.isValid()) spline.repair();
  if (!spline.isValid()) return;
  const auto degree = static_cast<std::size_t>(spline.degree);
  // knots[degree] and knots[controlPoints.size()] bound the spline's parameter range, so these are
  // its two end points.
  addVertex(spline.pointAt(spline.knots[degree]), 0);
  // Forces a straight edge even when addVertex merged this point into one that already carried a
  // bulge.
  bulges.back() = 0;
  // The spline is tagged with the vertex where it begins.
  spline.segment = vertices.size() - 1;
  const math::Vector2 end = spline.pointAt(spline.knots[spline.controlPoints.size()]);
  edges.push_back(std::move(spline));
  addVertex(end, 0);
}

}  // namespace torv::engine
