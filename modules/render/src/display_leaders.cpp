/*
 * Draws leaders and multilines, and fits a clamped cubic B-spline through the vertices of a
 * splined leader. fitCubicSpline builds chord-length knots and fixes the two end control points
 * and the two tangent ones. It then solves for the inner control points so that the curve passes
 * through each vertex, using cubicBasis rows and the banded eliminator. leaderSpline first pulls
 * the start back by the arrow size, leaderPath samples the spline or falls back to the hooked
 * vertices, and appendLeader trims straight leaders at the arrow.
 */
#include "torv/render/display_leaders.hpp"

#include <algorithm>
#include <cmath>

#include "display_producers.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/spline.hpp"

namespace torv::render {
namespace {

using math::Vector2;

// One row of the interpolation system, kept as a dense run of columns from
// `first`: the cubic basis makes the system banded, and pivoting widens a
// row only by the band, so a leader of many vertices costs no square matrix.
struct BandRow {
  std::size_t first = 0;
  std::vector<double> values;
  Vector2 right;

  [[nodiscard]] double at(std::size_t column) const noexcept {
    return column >= first && column - first < values.size() ? values[column - first] : 0.0;
  }
  [[nodiscard]] std::size_t end() const noexcept { return first + values.size(); }

  // this -= f * other, widening this row to cover the other's columns.
  void subtract(double f, const BandRow& other) {
    // The merged row covers the union of both column ranges; columns outside a row count as zero.
    const std::size_t lo = std::min(first, other.first), hi = std::max(end(), other.end());
    std::vector<double> merged(hi - lo, 0.0);
    for (std::size_t c = first; c < end(); ++c) merged[c - lo] = values[c - first];
    for (std::size_t c = other.first; c < other.end(); ++c) merged[c - lo] -= f * other.values[c - other.first];
    first = lo;
    values = std::move(merged);
    right = right - other.right * f;
  }
};

// Elimination with partial pivoting, then back substitution: the same
// solution as Gauss-Jordan elimination. A column whose pivot is below 1e-15
// is not eliminated, and its unknown stays (0, 0). `reach` is how far below
// the diagonal any row starts.
std::vector<Vector2> solveBanded(std::vector<BandRow> rows, std::size_t reach) {
  const std::size_t n = rows.size();
  for (std::size_t c = 0; c < n; ++c) {
    // Only rows up to reach below the diagonal can hold this column, so only they are searched and
    // eliminated.
    const std::size_t last = std::min(n - 1, c + reach);
    std::size_t pivot = c;
    for (std::size_t i = c + 1; i <= last; ++i)
      if (std::fabs(rows[i].at(c)) > std::fabs(rows[pivot].at(c))) pivot = i;
    // A near-zero pivot leaves the column as it is, with no row swap.
    if (std::fabs(rows[pivot].at(c)) < 1e-15) continue;
    std::swap(rows[c], rows[pivot]);
    for (std::size_t i = c + 1; i <= last; ++i)
      if (const double v = rows[i].at(c); v != 0) rows[i].subtract(v / rows[c].at(c), rows[c]);
  }
  std::vector<Vector2> x(n);
  for (std::size_t c = n; c-- > 0;) {
    const double d = rows[c].at(c);
    // A zero diagonal leaves that unknown at (0, 0).
    if (std::fabs(d) < 1e-15) continue;
    Vector2 sum = rows[c].right;
    // Row c may have been widened by elimination, so the loop runs to the row's end.
    for (std::size_t k = c + 1; k < rows[c].end(); ++k) sum = sum - x[k] * rows[c].at(k);
    x[c] = sum / d;
  }
  return x;
}

}  // namespace

// Evaluates the degree 0 to 3 basis functions by the Cox-de Boor recurrence and returns count
// values.
std::vector<double> cubicBasis(const std::vector<double>& t, std::size_t count, double x) {
  std::vector<double> values(count, 0.0);
  if (t.size() < 2) return values;
  const std::size_t spans = t.size() - 1;
  std::vector<double> n(spans, 0.0);
  // The spans are half-open, so at or past the last knot the last non-empty span is chosen,
  // putting x = t.back() on the curve.
  if (x >= t.back()) {
    for (std::size_t i = spans; i-- > 0;)
      if (t[i] < t[i + 1]) {
        n[i] = 1;
        break;
      }
  } else {
    for (std::size_t i = 0; i < spans; ++i) n[i] = t[i] <= x && x < t[i + 1] ? 1.0 : 0.0;
  }
  // Updating in place is valid because n[i + 1] is still the lower degree when n[i] reads it.
  for (std::size_t p = 1; p <= 3; ++p)
    for (std::size_t i = 0; i + p < spans; ++i) {
      const double left = t[i + p] - t[i], right = t[i + p + 1] - t[i + 1];
      const double a = left > 0 ? (x - t[i]) / left * n[i] : 0.0;
      const double b = right > 0 ? (t[i + p + 1] - x) / right * n[i + 1] : 0.0;
      n[i] = a + b;
    }
  // Only the first spans - 3 values exist, which is the knot count minus 4.
  for (std::size_t i = 0; i < count && i + 3 < spans; ++i) values[i] = n[i];
  return values;
}

CubicFit fitCubicSpline(const std::vector<Vector2>& p, Vector2 t0, Vector2 t1) {
  const std::size_t m = p.size();
  // Fewer than two points, or a total length that is zero or NaN, gives an empty fit.
  if (m < 2) return {};
  t0 = t0.normalized();
  t1 = t1.normalized();
  std::vector<double> u(m, 0.0);
  for (std::size_t j = 1; j < m; ++j) u[j] = u[j - 1] + math::distance(p[j], p[j - 1]);
  const double length = u[m - 1];
  if (!(length > 0)) return {};
  CubicFit fit;
  // The knots are 4 zeros, the inner chord lengths and 4 copies of the length, which makes m + 6
  // knots for m + 2 control points; for m = 3 that is 9 knots and 5 control points.
  fit.knots.assign(4, 0.0);
  for (std::size_t j = 1; j + 1 < m; ++j) fit.knots.push_back(u[j]);
  fit.knots.insert(fit.knots.end(), 4, length);
  auto& q = fit.controlPoints;
  q.assign(m + 2, Vector2{});
  q[0] = p[0];
  // Placing Q1 at u[1] / 3 along t0 makes the start derivative exactly t0, unit speed for a
  // chord-length parameter; Q_m does the same for t1.
  q[1] = p[0] + t0 * (u[1] / 3);
  q[m] = p[m - 1] - t1 * ((length - u[m - 2]) / 3);
  q[m + 1] = p[m - 1];
  // With two points all four control points are fixed and nothing is solved.
  if (m <= 2) return fit;
  // Unknowns Q_2 .. Q_(m-1); row j - 1 makes the curve pass through P_j.
  std::vector<BandRow> rows;
  std::size_t reach = 0;
  for (std::size_t j = 1; j + 1 < m; ++j) {
    const std::vector<double> basis = cubicBasis(fit.knots, m + 2, u[j]);
    BandRow row;
    // The contribution of the four fixed control points is moved to the right-hand side.
    row.right = p[j] - q[0] * basis[0] - q[1] * basis[1] - q[m] * basis[m] - q[m + 1] * basis[m + 1];
    std::size_t lo = m, hi = 2;
    // The row's band is the run of non-zero basis values among the unknown columns; the offset of
    // 2 maps Q_c to unknown c - 2.
    for (std::size_t c = 2; c < m; ++c)
      if (basis[c] != 0) lo = std::min(lo, c), hi = std::max(hi, c);
    if (lo <= hi) {
      row.first = lo - 2;
      for (std::size_t c = lo; c <= hi; ++c) row.values.push_back(basis[c]);
      if (j - 1 > row.first) reach = std::max(reach, j - 1 - row.first);
    }
    rows.push_back(std::move(row));
  }
  // A row starting left of the diagonal reaches that far below it in its column.
  const std::vector<Vector2> solved = solveBanded(std::move(rows), reach);
  // Unknown c is Q_(c + 2).
  for (std::size_t c = 0; c < solved.size(); ++c) q[c + 2] = solved[c];
  return fit;
}

double arrowTrimLength(std::string_view name, double size) {
  const std::string key = engine::arrowBlockKey(name);
  for (const char* onLine : {"ARCHTICK", "OBLIQUE", "INTEGRAL", "NONE", "DOTSMALL", "SMALL"})
    if (key == onLine) return 0;
  return size;
}

std::unique_ptr<engine::SplineEntity> leaderSpline(const engine::LeaderEntity& leader) {
  const auto& v = leader.vertices;
  if (!leader.splined || v.size() < 2) return nullptr;
  std::vector<Vector2> points = v;
  const double a = leader.arrowSize;
  if (leader.hasArrow && a > 0) {
    const Vector2 d = v[1] - v[0];
    const double c = d.length();
    if (c > 1e-12) {
      // The fit starts a along the first segment, or at v[1] when the arrow is as long as the
      // segment or longer.
      const Vector2 base = a < c ? v[0] + d * (a / c) : v[1];
      // When the trimmed start lands on v[1], the first point is dropped so no fit point is
      // repeated.
      if (math::distance(base, v[1]) <= 1e-12)
        points.erase(points.begin());
      else
        points.front() = base;
    }
  }
  if (points.size() < 2) return nullptr;
  // The end tangents come from the untrimmed vertices.
  CubicFit fit = fitCubicSpline(points, v[1] - v[0], v.back() - v[v.size() - 2]);
  if (fit.controlPoints.empty()) return nullptr;
  auto spline = std::make_unique<engine::SplineEntity>();
  spline->degree = 3;
  spline->controlPoints = std::move(fit.controlPoints);
  spline->setKnots(std::move(fit.knots));
  spline->setFitPoints(std::move(points));
  return spline;
}

std::vector<Vector2> leaderPath(const engine::LeaderEntity& leader) {
  // The spline is sampled with 16 points per vertex.
  if (const auto spline = leaderSpline(leader)) return spline->samplePoints(16 * leader.vertices.size());
  return leader.hookedVertices();
}

namespace detail {

void appendLeader(const engine::LeaderEntity& leader, DisplayList& list) {
  std::vector<Vector2> path = leaderPath(leader);
  const auto& v = leader.vertices;
  // Splined leaders were already trimmed in leaderSpline, so only straight ones are trimmed here.
  if (leader.hasArrow && !leader.splined && v.size() >= 2 && path.size() >= 2) {
    const Vector2 m = v[1] - v[0];
    const double t = m.length(), o = arrowTrimLength(leader.arrowBlock, leader.arrowSize);
    // The trim stops at v[1]: with t = 10 and o = 2.5 the start moves a quarter of the way along.
    if (t > 1e-12 && o > 0) path.front() = v[0] + m * (std::min(t, o) / t);
  }
  if (path.size() >= 2) list.polylines.push_back(std::move(path));
  list.needsEntityPaint = true;
}

void appendMLine(const engine::MLineEntity& mline, DisplayList& list) {
  // Each line of the multiline becomes its own polyline.
  for (auto& line : mline.lines()) list.polylines.push_back(std::move(line));
}

}  // namespace detail
}  // namespace torv::render
