// Spline bases: a sketch spline's curve as weights of its own points.
//
// Notation: u the knot vector, N(i, p) the B-spline basis function of index i
// and degree p, t_i the parameters of an interpolating spline's points, P_j
// the spline's points, count their number, n the number of control points.
#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>

#include "torv/sketch/spline.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Below this a consecutive distance or parameter step counts as none.
constexpr double kTiny = 1e-9;

// Third derivatives of the cubic basis at x, one entry per control point.
Eigen::RowVectorXd thirdDerivativeRow(const std::vector<double>& u, int n, double x) {
  Eigen::RowVectorXd row(n);
  for (int j = 0; j < n; ++j) row(j) = basisFunction(u, j, 3, x, 3);
  return row;
}

// The two end-condition rows of an interpolating cubic: natural ends for two
// points, a parabola for three, not-a-knot for four or more.
void setEndConditions(Eigen::MatrixXd& a, const std::vector<double>& u,
                      const std::vector<double>& t) {
  int count = static_cast<int>(t.size());
  int n = count + 2;
  Eigen::RowVectorXd first(n), last(n);
  if (count == 2) {
    for (int j = 0; j < n; ++j) {
      first(j) = basisFunction(u, j, 3, 0.0, 2);
      last(j) = basisFunction(u, j, 3, 1.0, 2);
    }
  } else if (count == 3) {
    first = thirdDerivativeRow(u, n, (t[0] + t[1]) / 2);
    last = thirdDerivativeRow(u, n, (t[1] + t[2]) / 2);
  } else {
    first = thirdDerivativeRow(u, n, (t[0] + t[1]) / 2) - thirdDerivativeRow(u, n, (t[1] + t[2]) / 2);
    last = thirdDerivativeRow(u, n, (t[count - 3] + t[count - 2]) / 2) -
           thirdDerivativeRow(u, n, (t[count - 2] + t[count - 1]) / 2);
  }
  // Scaled to entries of about 1 so the pivoting sees them beside the
  // interpolation rows, whose entries are at most 1.
  for (auto* row : {&first, &last}) {
    double m = row->cwiseAbs().maxCoeff();
    if (m > 0) *row /= m;
  }
  a.row(count) = first;
  a.row(count + 1) = last;
}

std::vector<double> fitParameters(const Spline& spline) {
  std::size_t count = spline.points.size();
  if (Spline::hasValidParameters(spline.parameters, count)) return spline.parameters;
  auto chords = chordLengthParameters(spline);
  if (!chords.empty()) return chords;
  std::vector<double> uniform(count);
  for (std::size_t i = 0; i < count; ++i) uniform[i] = double(i) / double(count - 1);
  uniform.back() = 1.0;
  return uniform;
}

SplineBasis interpolatingBasis(const Spline& spline) {
  auto t = fitParameters(spline);
  int count = static_cast<int>(t.size());
  SplineBasis b;
  b.degree = 3;
  b.count = count;
  b.n = count + 2;
  b.knots = {0, 0, 0};
  b.knots.insert(b.knots.end(), t.begin(), t.end());
  b.knots.insert(b.knots.end(), {1, 1, 1});

  Eigen::MatrixXd a(b.n, b.n);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < b.n; ++j) a(i, j) = basisFunction(b.knots, j, 3, t[i], 0);
  }
  setEndConditions(a, b.knots, t);
  Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(b.n, count);
  for (int j = 0; j < count; ++j) rhs(j, j) = 1;
  Eigen::MatrixXd x = a.fullPivLu().solve(rhs);

  b.weights.resize(static_cast<std::size_t>(b.n) * count);
  for (int i = 0; i < b.n; ++i) {
    for (int j = 0; j < count; ++j) b.weights[static_cast<std::size_t>(i) * count + j] = x(i, j);
  }
  return b;
}

SplineBasis controlPointBasis(int count) {
  SplineBasis b;
  b.degree = std::min(count - 1, 3);
  b.count = count;
  b.n = count;
  b.knots.assign(static_cast<std::size_t>(b.degree) + 1, 0.0);
  int inner = count - b.degree;
  for (int i = 1; i < inner; ++i) b.knots.push_back(double(i) / double(inner));
  b.knots.insert(b.knots.end(), static_cast<std::size_t>(b.degree) + 1, 1.0);
  b.weights.assign(static_cast<std::size_t>(count) * count, 0.0);
  for (int i = 0; i < count; ++i) b.weights[static_cast<std::size_t>(i) * count + i] = 1.0;
  return b;
}

// One term of the recurrences: a knot difference not above 0 makes it 0.
double ratio(double numerator, double span) { return span > 0 ? numerator / span : 0.0; }

// The index s of the knot span u_s ≤ x < u_s+1 that holds x, or for x at or
// past the last knot the last span that is not empty; -1 when none does (x
// before the first knot, not a number, or no span at all). The knots rise.
int spanOf(const std::vector<double>& u, double x) {
  const auto m = static_cast<int>(u.size());
  if (m < 2 || !(x >= u.front())) return -1;
  if (x >= u.back()) {
    for (int s = m - 2; s >= 0; --s) {
      if (u[s] < u[s + 1]) return s;
    }
    return -1;
  }
  return static_cast<int>(std::upper_bound(u.begin(), u.end(), x) - u.begin()) - 1;
}

// The basis functions that can be non-zero at x: N(j, q) for j = s − p … s at
// every degree q up to p, with all their derivatives up to `order`, built
// degree by degree from the one degree-0 function that is 1 (Cox–de Boor,
// bottom up, without recursion). Each entry is the same arithmetic, in the
// same order, as the recursive definition, so the values are the same; every
// function outside the window is exactly 0 there.
class BasisWindow {
 public:
  BasisWindow(const std::vector<double>& u, int p, double x, int order)
      : u_(u), p_(p), order_(order), span_(spanOf(u, x)) {
    if (span_ < 0 || p_ < 0 || order_ < 0) return;
    width_ = p_ + 2;  // one more than the window: N(s + 1, q) stays 0
    size_ = static_cast<std::size_t>((order_ + 1) * width_);
    if (size_ > kInline) {
      spilled_.assign(2 * size_, 0.0);
      previous_ = spilled_.data();
      current_ = previous_ + size_;
    } else {
      std::fill_n(previous_, size_, 0.0);
      std::fill_n(current_, size_, 0.0);
    }
    current_[index(0, p_)] = 1.0;  // N(s, 0) at column s − first = p
    for (int q = 1; q <= p_; ++q) raise(q, x);
  }
  BasisWindow(const BasisWindow&) = delete;
  BasisWindow& operator=(const BasisWindow&) = delete;

  // The order-`order` derivative of N(i, p) at x.
  double at(int i) const {
    const int column = i - first();
    if (span_ < 0 || p_ < order_ || column < 0 || column > p_) return 0.0;
    return current_[index(order_, column)];
  }
  int first() const { return span_ - p_; }
  bool empty() const { return span_ < 0 || p_ < 0 || order_ < 0; }

 private:
  std::size_t index(int r, int column) const { return static_cast<std::size_t>(r * width_ + column); }

  // Degree q from degree q − 1 for every order r ≤ min(q, order).
  void raise(int q, double x) {
    std::swap(previous_, current_);
    std::fill_n(current_, size_, 0.0);
    const auto m = static_cast<int>(u_.size());
    for (int column = 0; column <= p_; ++column) {
      const int j = first() + column;
      // Functions off the knot vector are 0, as the definition has them.
      if (j < 0 || j + q + 1 >= m) continue;
      const double left = u_[j + q] - u_[j];
      const double right = u_[j + q + 1] - u_[j + 1];
      current_[index(0, column)] = ratio(x - u_[j], left) * previous_[index(0, column)] +
                                   ratio(u_[j + q + 1] - x, right) * previous_[index(0, column + 1)];
      for (int r = 1; r <= std::min(q, order_); ++r) {
        current_[index(r, column)] = q * (ratio(previous_[index(r - 1, column)], left) -
                                          ratio(previous_[index(r - 1, column + 1)], right));
      }
    }
  }

  // Cubic splines and their derivatives fit in the inline storage, so the
  // hot evaluation takes no heap memory.
  static constexpr std::size_t kInline = 32;

  const std::vector<double>& u_;
  int p_;
  int order_;
  int span_;
  int width_ = 0;
  std::size_t size_ = 0;
  std::array<double, 2 * kInline> inline_;
  std::vector<double> spilled_;
  double* previous_ = inline_.data();  // degree q − 1, order by order
  double* current_ = inline_.data() + kInline;  // degree q
};

}  // namespace

double basisFunction(const std::vector<double>& u, int i, int p, double x, int order) {
  if (p < order || i < 0) return 0.0;
  if (i + p + 1 >= static_cast<int>(u.size())) return 0.0;
  // A parameter that is no number lies in no span; say so rather than 0.
  if (std::isnan(x)) return x;
  return BasisWindow(u, p, x, order).at(i);
}

bool Spline::hasValidParameters(const std::vector<double>& parameters, std::size_t count) noexcept {
  if (parameters.size() != count || count < 2) return false;
  if (parameters.front() != 0.0 || parameters.back() != 1.0) return false;
  for (std::size_t i = 1; i < count; ++i) {
    // Written so that NaN fails too.
    if (!(parameters[i] - parameters[i - 1] > kTiny)) return false;
  }
  return true;
}

Vector2 Spline::pointAt(double t) const { return evaluateSpline(*this, t, 0); }

// The points are scaled by a power of two below their largest coordinate, so
// no distance between finite points can overflow (points 1e308 apart have a
// distance past the largest double) and the scaling itself rounds nothing.
std::vector<double> chordLengthParameters(const Spline& spline) {
  const auto& p = spline.points;
  if (p.empty()) return {};
  double largest = 0;
  for (Vector2 q : p) largest = std::max({largest, std::fabs(q.x), std::fabs(q.y)});
  if (!std::isfinite(largest)) return {};
  int exponent = 0;
  std::frexp(largest, &exponent);
  auto scaled = [exponent](Vector2 q) { return Vector2{std::ldexp(q.x, -exponent), std::ldexp(q.y, -exponent)}; };
  std::vector<double> t(p.size(), 0.0);
  for (std::size_t i = 1; i < p.size(); ++i) {
    double step = math::distance(scaled(p[i]), scaled(p[i - 1]));
    if (!(std::ldexp(step, exponent) > kTiny)) return {};
    t[i] = t[i - 1] + step;
  }
  double total = t.back();
  if (!(total > 0)) return {};
  for (auto& v : t) v /= total;
  t.back() = 1.0;
  // A step far below the whole length can vanish in the division; parameters
  // that do not rise strictly cannot carry a curve.
  for (std::size_t i = 1; i < t.size(); ++i) {
    if (!(t[i] > t[i - 1])) return {};
  }
  return t;
}

SplineBasis splineBasis(const Spline& spline) {
  int count = static_cast<int>(spline.points.size());
  if (count <= 1) {
    SplineBasis empty;
    empty.count = count;
    return empty;
  }
  return spline.fit ? interpolatingBasis(spline) : controlPointBasis(count);
}

// Only the degree + 1 control points of the span holding x carry weight; the
// others' basis functions are exactly 0 there.
void SplineBasis::weightsAt(double x, int order, std::vector<double>& out) const {
  // A parameter that is no number gives weights that are none, so that no
  // curve point made from them looks real.
  out.assign(static_cast<std::size_t>(count), std::isnan(x) ? x : 0.0);
  x = std::clamp(x, 0.0, 1.0);
  if (order > degree || std::isnan(x)) return;
  const BasisWindow basis(knots, degree, x, order);
  if (basis.empty()) return;
  for (int i = std::max(0, basis.first()); i <= basis.first() + degree && i < n; ++i) {
    if (i + degree + 1 >= static_cast<int>(knots.size())) break;
    double d = basis.at(i);
    if (d == 0.0) continue;
    for (int j = 0; j < count; ++j) out[j] += d * weights[static_cast<std::size_t>(i) * count + j];
  }
}

std::vector<double> SplineBasis::distinctKnots() const {
  std::vector<double> values;
  for (double k : knots) {
    if (values.empty() || k > values.back()) values.push_back(k);
  }
  return values;
}

Vector2 combinePoints(const std::vector<double>& weights, const std::vector<Vector2>& points) {
  Vector2 sum;
  std::size_t m = std::min(weights.size(), points.size());
  for (std::size_t j = 0; j < m; ++j) sum = sum + weights[j] * points[j];
  return sum;
}

math::Spline2 toBSpline(const Spline& spline) {
  if (spline.points.size() < 2) return {};
  SplineBasis b = splineBasis(spline);
  math::Spline2 out;
  out.degree = b.degree;
  out.knots = b.knots;
  std::vector<double> row(static_cast<std::size_t>(b.count));
  for (int i = 0; i < b.n; ++i) {
    std::copy_n(b.weights.begin() + static_cast<std::ptrdiff_t>(i) * b.count, b.count, row.begin());
    out.controlPoints.push_back(combinePoints(row, spline.points));
  }
  return out;
}

Vector2 evaluateSpline(const Spline& spline, double x, int order) {
  if (spline.points.empty()) return {};
  if (spline.points.size() == 1) return order == 0 ? spline.points.front() : Vector2{};
  std::vector<double> w;
  splineBasis(spline).weightsAt(x, order, w);
  return combinePoints(w, spline.points);
}

double SplineBasis::closestParameter(const std::vector<Vector2>& points, Vector2 target) const {
  std::vector<double> w;
  auto at = [&](double t, int order) {
    weightsAt(t, order, w);
    return combinePoints(w, points);
  };
  double u = 0;
  double best = math::distance(at(0, 0), target);
  auto spans = distinctKnots();
  for (std::size_t s = 0; s + 1 < spans.size(); ++s) {
    for (int j = 1; j <= 12; ++j) {
      double v = spans[s] + (spans[s + 1] - spans[s]) * j / 12.0;
      double d = math::distance(at(v, 0), target);
      if (d < best) {
        best = d;
        u = v;
      }
    }
  }
  for (int step = 0; step < 30; ++step) {
    Vector2 off = at(u, 0) - target;
    Vector2 d1 = at(u, 1);
    double h = math::dot(d1, d1) + math::dot(at(u, 2), off);
    if (h <= 0) break;
    double v = std::clamp(u - math::dot(off, d1) / h, 0.0, 1.0);
    double d = math::distance(at(v, 0), target);
    if (d > best + 1e-15) break;
    if (std::fabs(v - u) <= 1e-15) return v;
    best = std::min(best, d);
    u = v;
  }
  return u;
}

}  // namespace torv::kest::sketch
