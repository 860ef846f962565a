/*
 * Reads B-spline curves from ACIS record tokens and evaluates them. subtypeTable numbers each
 * subtype "{" not followed by "ref", and resolveSubtype follows "ref n" chains through that table.
 * findSplineCurve then looks for "nubs" or "nurbs" at the resolved subtype's top level and hands
 * off to parseSplineCurve, which reads degree, closure, knots and control points. pointAt
 * evaluates with deBoor in homogeneous coordinates, and parameterOf inverts it by a grid search
 * refined by ternary search.
 */
#include <algorithm>
#include <cmath>

#include "acis_spline_span.hpp"
#include "torv/geom/acis_spline.hpp"

namespace torv::geom::acis {
namespace {

// pointAt sizes its fixed working array by this degree cap.
constexpr int mostDegree = 25;
// Caps how many refs are followed, so a cycle of refs ends.
constexpr int mostReferenceHops = 7;
// Beyond this many grid samples the nearest one is found on a coarser grid;
// a curve of millions of control points would otherwise keep the caller busy.
constexpr std::size_t mostParameterSamples = 4096;

bool isWord(std::span<const Token> tokens, std::size_t i, const char* text) {
  return i < tokens.size() && tokens[i].kind == TokenKind::Word && tokens[i].text == text;
}

// The integer value of a number token within [low, high]; file doubles are
// compared before any cast.
std::optional<int> integerIn(std::span<const Token> tokens, std::size_t i, int low, int high) {
  if (i >= tokens.size() || tokens[i].kind != TokenKind::Number) return std::nullopt;
  const double x = tokens[i].number;
  // NaN fails both comparisons; e.g. 3.0 passes while 2.5 or 1e10 fail.
  if (!(x >= low && x <= high) || x != std::floor(x)) return std::nullopt;
  return static_cast<int>(x);
}

std::optional<double> numberAt(std::span<const Token> tokens, std::size_t i) {
  if (i >= tokens.size() || tokens[i].kind != TokenKind::Number) return std::nullopt;
  return tokens[i].number;
}

}  // namespace

// Entry n is the n-th defining subtype in record order, the target resolveSubtype uses for "ref
// n".
SubtypeTable subtypeTable(const Model& model) {
  SubtypeTable table;
  for (std::size_t r = 0; r < model.records.size(); ++r) {
    const std::vector<Token>& tokens = model.records[r].tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == TokenKind::SubtypeBegin && !isWord(tokens, i + 1, "ref"))
        table.emplace_back(static_cast<std::int64_t>(r), i);
  }
  return table;
}

std::optional<std::pair<std::int64_t, std::size_t>> resolveSubtype(const std::vector<Record>& records,
                                                                  const SubtypeTable& table, std::int64_t record,
                                                                  std::size_t token) {
  // Stops at the first subtype that is not a ref, or a ref without a number; e.g. "ref 2" jumps to
  // table[2] and repeats from there, failing when a further ref is met after 7 jumps.
  for (int hops = 0;; ++hops) {
    if (record < 0 || static_cast<std::uint64_t>(record) >= records.size()) return std::nullopt;
    const std::vector<Token>& tokens = records[static_cast<std::size_t>(record)].tokens;
    if (!isWord(tokens, token + 1, "ref")) break;
    const auto n = numberAt(tokens, token + 2);
    if (!n) break;
    if (hops == mostReferenceHops || !(*n >= 0 && *n < static_cast<double>(table.size()))) return std::nullopt;
    std::tie(record, token) = table[static_cast<std::size_t>(*n)];
  }
  return std::pair{record, token};
}

std::optional<SplineCurve> findSplineCurve(const std::vector<Record>& records, const SubtypeTable& table,
                                           std::int64_t record, std::size_t token) {
  const auto resolved = resolveSubtype(records, table, record, token);
  if (!resolved) return std::nullopt;
  std::tie(record, token) = *resolved;
  const std::vector<Token>& tokens = records[static_cast<std::size_t>(record)].tokens;
  // Depth counts from the opening "{" at token, so depth 1 is the subtype's own level; its "}"
  // ends the search, and "nullbs" there means no spline.
  int depth = 0;
  for (std::size_t i = token; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::SubtypeBegin) {
      ++depth;
    } else if (t.kind == TokenKind::SubtypeEnd) {
      if (depth == 1) return std::nullopt;
      --depth;
    } else if (t.kind == TokenKind::Word && depth == 1) {
      if (t.text == "nubs" || t.text == "nurbs") return parseSplineCurve(tokens, i);
      if (t.text == "nullbs") return std::nullopt;
    }
  }
  return std::nullopt;
}

// Expects nubs or nurbs, degree, closure ("periodic" or 2 mean periodic), a count of distinct
// knots, value and multiplicity pairs, then x y z per point, with w as well for nurbs.
std::optional<SplineCurve> parseSplineCurve(std::span<const Token> tokens, std::size_t index) {
  SplineCurve curve;
  std::size_t i = index;
  if (isWord(tokens, i, "nurbs")) {
    curve.rational = true;
  } else if (!isWord(tokens, i, "nubs")) {
    return std::nullopt;
  }
  const auto degree = integerIn(tokens, ++i, 1, mostDegree);
  if (!degree) return std::nullopt;
  curve.degree = *degree;
  if (++i >= tokens.size()) return std::nullopt;
  const Token& closure = tokens[i];
  curve.periodic = (closure.kind == TokenKind::Word && closure.text == "periodic") ||
                   (closure.kind == TokenKind::Number && closure.number == 2);
  const auto distinct = integerIn(tokens, ++i, 2, 100000);
  if (!distinct) return std::nullopt;
  for (int k = 0; k < *distinct; ++k) {
    const auto value = numberAt(tokens, ++i);
    const auto multiplicity = integerIn(tokens, ++i, 1, 64);
    if (!value || !multiplicity) return std::nullopt;
    curve.knots.insert(curve.knots.end(), static_cast<std::size_t>(*multiplicity), *value);
  }
  // distinct is at least 2, so knots is not empty; one extra copy goes at each end. E.g. degree 3,
  // knots 0×3 and 1×3 give 8 knots and 8 − 3 − 1 = 4 control points.
  curve.knots.insert(curve.knots.begin(), curve.knots.front());
  curve.knots.push_back(curve.knots.back());
  // Requires at least two control points.
  if (curve.knots.size() < static_cast<std::size_t>(curve.degree) + 3) return std::nullopt;
  const std::size_t count = curve.knots.size() - static_cast<std::size_t>(curve.degree) - 1;
  const std::size_t perPoint = curve.rational ? 4 : 3;
  // i indexes the last token read, which exists, so the subtraction cannot wrap.
  if (tokens.size() - (i + 1) < count * perPoint) return std::nullopt;
  curve.controlPoints.reserve(count);
  curve.weights.reserve(count);
  for (std::size_t p = 0; p < count; ++p) {
    // Non-rational points keep weight 1.
    double x[4] = {0, 0, 0, 1};
    for (std::size_t c = 0; c < perPoint; ++c) {
      const auto n = numberAt(tokens, ++i);
      if (!n) return std::nullopt;
      x[c] = *n;
    }
    curve.controlPoints.push_back({x[0], x[1], x[2]});
    curve.weights.push_back(x[3]);
  }
  return curve;
}

// Runs the de Boor triangle in place over d, which holds the p + 1 homogeneous points of indices
// span − p to span; d is overwritten and d[p] returned. A zero knot gap gives alpha 0 instead of a
// division by zero.
Homogeneous deBoor(const std::vector<double>& knots, int degree, std::size_t span, double t,
                   std::span<Homogeneous> d) noexcept {
  const auto p = static_cast<std::size_t>(degree);
  for (std::size_t r = 1; r <= p; ++r) {
    for (std::size_t k = p; k >= r; --k) {
      const double low = knots[span - p + k];
      const double denominator = knots[span + k - r + 1] - low;
      const double alpha = denominator == 0 ? 0 : (t - low) / denominator;
      for (std::size_t c = 0; c < 4; ++c) d[k][c] = (1 - alpha) * d[k - 1][c] + alpha * d[k][c];
    }
  }
  return d[p];
}

math::Vector3 SplineCurve::pointAt(double t) const {
  t = std::clamp(t, lower(), upper());
  const auto p = static_cast<std::size_t>(degree);
  // The span stays within degree to count − 1, so span − p and span index valid control points.
  const std::size_t span = detail::knotSpan(knots, p, count(), t);
  std::array<Homogeneous, mostDegree + 1> d;
  for (std::size_t k = 0; k <= p; ++k) {
    const std::size_t j = span - p + k;
    const double w = rational ? weights[j] : 1;
    const math::Vector3& q = controlPoints[j];
    // Weights are multiplied in so the blend stays linear in homogeneous space.
    d[k] = {q.x * w, q.y * w, q.z * w, w};
  }
  const Homogeneous h = deBoor(knots, degree, span, t, std::span(d.data(), p + 1));
  // A zero weight leaves the coordinates undivided.
  const double w = h[3] == 0 ? 1 : h[3];
  return {h[0] / w, h[1] / w, h[2] / w};
}

double SplineCurve::parameterOf(const math::Vector3& point) const {
  const double lo = lower();
  const double hi = upper();
  // 16 samples per control point, at least 32 and at most 4096; e.g. 10 points give 160 samples,
  // 1000 give 4096.
  const std::size_t samples = std::min(std::max<std::size_t>(16 * count(), 32), mostParameterSamples);
  const double h = (hi - lo) / static_cast<double>(samples);
  double best = lo;
  double bestDistance = detail::squaredDistance(pointAt(lo), point);
  for (std::size_t i = 1; i <= samples; ++i) {
    const double t = lo + static_cast<double>(i) * h;
    const double d = detail::squaredDistance(pointAt(t), point);
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  // The bracket spans one grid step on each side of the best sample, clipped to the domain.
  double a = std::max(best - h, lo);
  double b = std::min(best + h, hi);
  // 60 steps shrink the bracket to (2/3)^60, about 2.7e-11 of its width; this finds the minimum
  // only if the distance has a single dip inside the bracket.
  for (int i = 0; i < 60; ++i) {
    const double third = (b - a) / 3;
    const double m1 = a + third;
    const double m2 = b - third;
    if (detail::squaredDistance(pointAt(m2), point) > detail::squaredDistance(pointAt(m1), point)) {
      b = m2;
    } else {
      a = m1;
    }
  }
  return (a + b) / 2;
}

}  // namespace torv::geom::acis
