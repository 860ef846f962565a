/*
 * Evaluates and edits a 2D B-spline entity. It holds control points, an optional knot vector and
 * weights, and fit points, heights and helix data that are carried through transforms.
 * generateKnots clamps the stored degree to what the points allow, and it fills a default knot
 * vector only when the length is wrong. pointAt runs de Boor's algorithm in homogeneous
 * coordinates over the span found by knotSpan. The parameter range is knots[n] to knots[c], and
 * samplePoints, bounds and closestPoint all sample that range through pointAt.
 */
#include "torv/engine/spline.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "plane_math.hpp"
#include "spline_eval.hpp"

// Notation: c control points, n the degree in use, t the parameter.
namespace torv::engine {
namespace {

using math::Vector2;
using math::Vector3;

// The knot span holding t, by bisection between n and c; t already lies in
// [knots[n], knots[c]). Every round narrows [low, high], so unordered knots
// from a damaged file still end the search.
std::size_t knotSpan(const std::vector<double>& knots, std::size_t n, std::size_t c, double t) {
  // At the end value, t lies in no half-open span, so the last span c - 1 is returned. With c = 4,
  // n = 2 and knots 0,0,0,0.5,1,1,1, t = 1 gives span 3.
  if (t >= knots[c]) return c - 1;
  std::size_t low = n, high = c;
  std::size_t mid = (low + high) / 2;
  while (t < knots[mid] || t >= knots[mid + 1]) {
    if (t < knots[mid]) high = mid;
    else low = mid;
    mid = (low + high) / 2;
    // Once the bounds are adjacent, low is the span. With the knots above, t = 0.25 narrows high
    // from 4 to 3 and returns 2, since knots[2] = 0 <= 0.25 < knots[3] = 0.5.
    if (low + 1 >= high) {
      mid = low;
      break;
    }
  }
  return mid;
}

// Homogeneous de Boor points; the common low degrees stay off the heap.
struct DeBoorPoints {
  // Sixteen slots cover degrees up to 15 with no allocation.
  std::array<Vector3, 16> local;
  std::vector<Vector3> spill;
  // Points into local or spill. A copy would keep pointing at the source's array, so the struct is
  // only used in place.
  Vector3* at;

  explicit DeBoorPoints(std::size_t count) {
    if (count <= local.size()) {
      at = local.data();
    } else {
      spill.resize(count);
      at = spill.data();
    }
  }
};

}  // namespace

SplineEntity::SplineEntity(std::vector<Vector2> points, std::int32_t degree, bool closed)
    : controlPoints(std::move(points)), degree(degree), closed(closed) {
  generateKnots();
}

void SplineEntity::generateKnots() {
  const std::size_t c = controlPoints.size();
  if (c <= 1) {
    knots.clear();
    return;
  }
  // The degree is clamped to c - 1 and stored back, so a degree of 5 with three points becomes 2.
  const std::size_t n = usableDegree(degree, c);
  degree = static_cast<std::int32_t>(n);
  const std::size_t m = c + n + 1;
  // An existing knot vector of the right length is kept as it is; only a missing or mis-sized one
  // is rebuilt.
  if (knots.size() == m) return;
  knots.resize(m);
  if (closed) {
    // A closed curve gets uniform knots 0, 1, ..., m - 1.
    for (std::size_t i = 0; i < m; ++i) knots[i] = static_cast<double>(i);
    return;
  }
  std::size_t k = 0;
  for (std::size_t i = 0; i <= n; ++i) knots[k++] = 0;
  // An open curve gets n + 1 zeros, then c - n - 1 evenly spaced interior knots, then n + 1 ones.
  // For example, c = 5 and n = 2 give 0,0,0,1/3,2/3,1,1,1.
  for (std::size_t j = 1; j + n < c; ++j) knots[k++] = static_cast<double>(j) / static_cast<double>(c - n);
  for (std::size_t i = 0; i <= n; ++i) knots[k++] = 1;
}

double SplineEntity::paramStart() const noexcept {
  const std::size_t n = usableDegree(degree, controlPoints.size());
  // Falls back to 0 when the knots are too short to hold knots[n].
  return n < knots.size() ? knots[n] : 0.0;
}

double SplineEntity::paramEnd() const noexcept {
  const std::size_t c = controlPoints.size();
  return c < knots.size() ? knots[c] : 1.0;
}

bool SplineEntity::isRational() const noexcept {
  // Weights apply only when there is one per control point and some weight differs from 1 by more
  // than 1e-12.
  if (weights.size() != controlPoints.size()) return false;
  return std::any_of(weights.begin(), weights.end(), [](double w) { return std::fabs(w - 1) > 1e-12; });
}

Vector2 SplineEntity::pointAt(double t) const noexcept {
  const std::size_t c = controlPoints.size();
  if (c == 0) return {};
  if (c == 1) return controlPoints.front();
  const std::size_t n = usableDegree(degree, c);
  // With c >= 2, degree 0 only arises from a stored degree of 0 or less, and then t is read as a
  // point index. For example, t = 1.7 gives point 1, while a negative or NaN t gives the first
  // point.
  if (n == 0) {
    if (!(t >= 0)) return controlPoints.front();
    if (t >= static_cast<double>(c - 1)) return controlPoints.back();
    return controlPoints[static_cast<std::size_t>(t)];
  }
  // With too few knots for the degree, the curve is evaluated along the control polygon instead of
  // reading past the end.
  if (knots.size() < c + n + 1) return controlPolygonPoint(controlPoints, t, paramStart(), paramEnd());
  // Clamps t into [knots[n], knots[c]] so that knotSpan's precondition holds.
  if (t < knots[n]) t = knots[n];
  else if (knots[c] < t) t = knots[c];
  const std::size_t span = knotSpan(knots, n, c, t);
  const bool rational = isRational();
  DeBoorPoints d(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    // The n + 1 points that act on the span are span - n through span; the min keeps j at or below
    // the last point.
    const std::size_t j = std::min(i + span - n, c - 1);
    // Each point is scaled by its weight, and the weight becomes the third coordinate. The blends
    // below therefore yield the rational curve once the weight is divided out.
    const double w = rational ? weights[j] : 1.0;
    d.at[i] = {controlPoints[j].x * w, controlPoints[j].y * w, w};
  }
  for (std::size_t r = 1; r <= n; ++r)
    for (std::size_t i = n; i >= r; --i) {
      const double left = knots[i + span - n];
      const double denominator = knots[i + span - r + 1] - left;
      // A zero-length knot interval from repeated knots leaves the point unchanged instead of
      // dividing by zero.
      if (std::fabs(denominator) < 1e-15) continue;
      const double alpha = (t - left) / denominator;
      d.at[i] = d.at[i - 1] * (1 - alpha) + d.at[i] * alpha;
    }
  const Vector3 h = d.at[n];
  // Divides out the weight; a near-zero weight returns the raw coordinates.
  if (std::fabs(h.z) > 1e-15) return {h.x / h.z, h.y / h.z};
  return {h.x, h.y};
}

std::vector<Vector2> SplineEntity::samplePoints(std::size_t count) const {
  const std::size_t c = controlPoints.size();
  if (c == 0) return {};
  if (c == 1) return {controlPoints.front()};
  const double t0 = paramStart(), t1 = paramEnd();
  if (count == 0) return {pointAt(t0)};
  std::vector<Vector2> points;
  points.reserve(count + 1);
  // Takes count + 1 samples evenly spaced in the parameter, with both ends included.
  for (std::size_t i = 0; i <= count; ++i)
    points.push_back(pointAt(t0 + (t1 - t0) * static_cast<double>(i) / static_cast<double>(count)));
  return points;
}

void SplineEntity::setKnots(std::vector<double>&& values) {
  knots = std::move(values);
  // The source is cleared after the move, so the caller's vector ends up empty.
  values.clear();
}

void SplineEntity::setFitPoints(std::vector<Vector2>&& points) {
  fitPoints = std::move(points);
  points.clear();
}

void SplineEntity::setWeights(std::vector<double>&& values) {
  weights = std::move(values);
  values.clear();
}

math::Bounds2 SplineEntity::bounds() const {
  math::Bounds2 box;
  for (const Vector2 p : controlPoints) box.add(p);
  if (controlPoints.size() >= 2)
    for (const Vector2 p : samplePoints(64)) box.add(p);
  return box;
}

namespace {

// Each point moved as (x, y, z) with its height where the list has one; the
// new height is stored back only there.
void mapWithHeights(const math::Matrix4& m, std::vector<Vector2>& points, std::vector<double>& heights) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool hasHeight = i < heights.size();
    const Vector3 q = m.transformPoint(Vector3{points[i].x, points[i].y, hasHeight ? heights[i] : 0.0});
    points[i] = {q.x, q.y};
    if (hasHeight) heights[i] = q.z;
  }
}

}  // namespace

void SplineEntity::transform(const math::Matrix4& m) {
  mapWithHeights(m, controlPoints, controlZ);
  if (helix) {
    helix->axisBase = m.transformPoint(helix->axisBase);
    helix->start = m.transformPoint(helix->start);
    // The images of the x and y axes give the radius scale, which is the planar length of the x
    // image. A negative cross product means the map mirrors, which flips the winding.
    const Vector3 x = m.transformDirection({1, 0, 0});
    const Vector3 y = m.transformDirection({0, 1, 0});
    helix->topRadius *= std::hypot(x.x, x.y);
    if (x.x * y.y - x.y * y.x < 0) helix->ccw = !helix->ccw;
  }
  mapWithHeights(m, fitPoints, fitZ);
  // Only a normal away from about (0, 0, 1) is mapped; a normal at +z stays as it is.
  if (std::fabs(normal.x) > 1e-12 || std::fabs(normal.y) > 1e-12 || normal.z < 0.999999999999) {
    const Vector3 image = m.transformDirection(normal);
    const double length = image.length();
    // A normal that maps to near-zero length keeps its old value.
    if (length > 1e-12) normal = image.divided(length);
  }
}

std::unique_ptr<Entity> SplineEntity::clone() const {
  auto copy = std::make_unique<SplineEntity>();
  copy->controlPoints = controlPoints;
  copy->degree = degree;
  copy->closed = closed;
  copy->knots = knots;
  copy->fitPoints = fitPoints;
  copy->controlZ = controlZ;
  copy->fitZ = fitZ;
  copy->weights = weights;
  copy->helix = helix;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 SplineEntity::closestPoint(Vector2 p) const {
  if (controlPoints.empty()) return {};
  if (controlPoints.size() == 1) return controlPoints.front();
  const double t0 = paramStart(), t1 = paramEnd();
  // The coarse pass uses 64 chords over the range and projects p onto each one to estimate the
  // parameter.
  const double step = (t1 - t0) / 64;
  double estimate = t0;
  double bestDistance = std::numeric_limits<double>::infinity();
  Vector2 previous = pointAt(t0);
  for (int i = 1; i <= 64; ++i) {
    const Vector2 next = pointAt(t0 + i * step);
    const Vector2 chord = next - previous;
    const double len2 = math::dot(chord, chord);
    // u is the projection onto the chord, clamped to [0, 1]; a near-zero chord uses its start
    // point.
    const double u = len2 < 1e-10 ? 0.0 : clampTo(math::dot(p - previous, chord) / len2, 0, 1);
    const double d = math::distance(p, previous + chord * u);
    if (d < bestDistance) {
      bestDistance = d;
      estimate = t0 + (i - 1) * step + u * step;
    }
    previous = next;
  }
  // The fine pass is a ternary search within one step either side of the estimate. Each round
  // keeps two thirds of the bracket, so 20 rounds shrink it to about 3e-4 of its start.
  double lo = std::max(t0, estimate - step), hi = std::min(t1, estimate + step);
  for (int round = 0; round < 20; ++round) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (math::distance(p, pointAt(m1)) < math::distance(p, pointAt(m2))) hi = m2;
    else lo = m1;
  }
  return pointAt((lo + hi) / 2);
}

void SplineEntity::moveGrip(std::size_t index, Vector2 target) {
  // Out-of-range indices are ignored, and the knots and weights stay as they were.
  if (index < controlPoints.size()) controlPoints[index] = target;
}

}  // namespace torv::engine
