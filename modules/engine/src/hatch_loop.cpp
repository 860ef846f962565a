#include <algorithm>
#include <cmath>

#include "bulge_arc.hpp"
#include "plane_math.hpp"
#include "spline_eval.hpp"
#include "torv/engine/hatch.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// At most 5 degrees per step of a flattened arc.
constexpr double kFlatteningStep = 0.08726646259971647;

void appendUnlessRepeated(std::vector<Vector2>& points, Vector2 p) {
  if (!points.empty() && math::distance(points.back(), p) <= 1e-9) return;
  points.push_back(p);
}

// The parameter range of a spline edge: from the knot at its degree to the
// knot at its control point count, 0 and 1 where the vector has none.
struct SplineEdgeRange {
  double k0;
  double k1;
};

SplineEdgeRange knotRangeOf(const HatchSpline& s) noexcept {
  const std::size_t c = s.controlPoints.size();
  const std::size_t p = usableDegree(s.degree, c);
  return {p < s.knots.size() ? s.knots[p] : 0.0, c < s.knots.size() ? s.knots[c] : 1.0};
}

// The steps of an arc of `sweep` radians: at least 2; 0 for a sweep that is
// not finite, which gives no points at all.
std::size_t flatteningSteps(double sweep) noexcept {
  if (!std::isfinite(sweep)) return 0;
  const double steps = std::ceil(std::fabs(sweep) / kFlatteningStep);
  return std::max<std::size_t>(2, static_cast<std::size_t>(steps));
}

// A span beyond a whole turn would only retrace the ellipse: it stops there.
void appendEllipsePoints(const HatchEllipseEdge& e, std::vector<Vector2>& points) {
  const double span = clampTo(e.t1 - e.t0, -kTwoPi, kTwoPi);
  const std::size_t n = flatteningSteps(span);
  for (std::size_t k = 1; k < n; ++k) {
    const double t = e.t0 + span * static_cast<double>(k) / static_cast<double>(n);
    appendUnlessRepeated(points, e.center + e.u * std::cos(t) + e.v * std::sin(t));
  }
}

// Knots short of control points + degree + 1, or a degree the control points
// cannot carry, leave the edge no sound parameter range: such an edge from a
// damaged file adds nothing, so its segment stays the straight one between its
// vertices, as when the loop is painted.
bool hasSoundRange(const HatchSpline& s) noexcept {
  const auto c = static_cast<long long>(s.controlPoints.size());
  return c > 0 && s.degree < c && static_cast<long long>(s.knots.size()) >= c + s.degree + 1;
}

void appendSplinePoints(const HatchSpline& s, std::vector<Vector2>& points) {
  if (!hasSoundRange(s)) return;
  const std::size_t n = std::max<std::size_t>(16, 8 * s.controlPoints.size());
  const auto [k0, k1] = knotRangeOf(s);
  for (std::size_t k = 1; k < n; ++k)
    appendUnlessRepeated(points, s.pointAt(k0 + (k1 - k0) * static_cast<double>(k) / static_cast<double>(n)));
}

// The arc of a bulge from a to b, its centre left of the chord for a
// positive bulge.
void appendBulgePoints(Vector2 a, Vector2 b, double bulge, std::vector<Vector2>& points) {
  const auto arc = bulgeArcOf(a, b, bulge);
  if (!arc) return;
  const std::size_t n = flatteningSteps(arc->sweep);
  for (std::size_t k = 1; k < n; ++k) {
    const double t = arc->start + arc->sweep * static_cast<double>(k) / static_cast<double>(n);
    appendUnlessRepeated(points, arc->center + Vector2::fromAngle(t) * arc->radius);
  }
}

}  // namespace

Vector2 HatchSpline::pointAt(double t) const noexcept {
  const std::size_t c = controlPoints.size();
  if (c == 0) return {};
  const std::size_t p = usableDegree(degree, c);
  if (knots.size() < c + p + 1) {
    const auto [k0, k1] = knotRangeOf(*this);
    return controlPolygonPoint(controlPoints, t, k0, k1);
  }
  t = clampTo(t, knots[p], knots[c]);
  // The span ends at the first knot after p that lies above t. For ordered
  // knots this is the span a walk from p finds, by bisection; disordered
  // ones from a damaged file still give a span inside the vector.
  std::size_t lo = p + 1, hi = c;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (knots[mid] > t) hi = mid;
    else lo = mid + 1;
  }
  const std::size_t i = lo - 1;
  std::vector<math::Vector3> d(p + 1);
  for (std::size_t j = 0; j <= p; ++j) {
    const std::size_t k = i - p + j;
    const double w = rational && k < weights.size() ? weights[k] : 1.0;
    d[j] = {controlPoints[k].x * w, controlPoints[k].y * w, w};
  }
  for (std::size_t r = 1; r <= p; ++r)
    for (std::size_t j = p; j >= r; --j) {
      const double left = knots[i - p + j], right = knots[i - r + j + 1];
      const double alpha = std::fabs(right - left) < 1e-15 ? 0.0 : (t - left) / (right - left);
      d[j] = d[j - 1] * (1 - alpha) + d[j] * alpha;
    }
  const math::Vector3 h = d[p];
  if (std::fabs(h.z) > 1e-300) return {h.x / h.z, h.y / h.z};
  return controlPoints.front();
}

bool HatchLoop::hasBulges() const noexcept {
  return std::any_of(bulges.begin(), bulges.end(), [](double b) { return std::fabs(b) > 1e-12; });
}

void HatchLoop::appendSegmentPoints(std::vector<Vector2>& points, std::size_t segment) const {
  for (const HatchEllipseEdge& e : ellipses)
    if (e.segment == segment) return appendEllipsePoints(e, points);
  for (const HatchSpline& s : splines)
    if (s.segment == segment) return appendSplinePoints(s, points);
  const std::size_t n = vertices.size();
  if (n < 2 || segment >= bulges.size() || segment >= n) return;
  appendBulgePoints(vertices[segment], vertices[(segment + 1) % n], bulges[segment], points);
}

std::vector<Vector2> HatchLoop::outline() const {
  if (!hasBulges() && ellipses.empty() && splines.empty()) return vertices;
  std::vector<Vector2> points;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    appendUnlessRepeated(points, vertices[i]);
    appendSegmentPoints(points, i);
  }
  return points;
}

}  // namespace torv::engine
