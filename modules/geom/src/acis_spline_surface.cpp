/*
 * Reads tensor-product B-spline surfaces from ACIS record tokens and projects points onto them.
 * findSplineSurface resolves a subtype as the curve search does and returns where "nubs" or
 * "nurbs" sits followed by two integer-tagged numbers. parseSplineSurface reads degrees, closure
 * flags, both knot vectors and a grid of weighted control points stored with v varying fastest.
 * SplineProjector samples a 13 × 13 parameter grid once. Each project call then runs Gauss-Newton
 * steps from the previous result when that lands within tolerance, and otherwise from the nearest
 * grid sample.
 */
#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>

#include "acis_spline_span.hpp"
#include "torv/geom/acis_spline.hpp"

namespace torv::geom::acis {
namespace {

// The tags SabScanner gives 32-bit integers (4) and enumerations (21).
constexpr std::uint8_t integerTag = 4;
constexpr std::uint8_t enumerationTag = 21;
constexpr int mostSurfaceDegree = 25;
// Cap on countU × countV, compared as doubles so the product cannot overflow.
constexpr double mostSurfacePoints = 4000000;

bool hasTag(std::span<const Token> tokens, std::size_t i, std::uint8_t tag) {
  return i < tokens.size() && tokens[i].kind == TokenKind::Number && tokens[i].tag == tag;
}

// A tagged integer within [low, high]; compared before the cast.
std::optional<int> taggedIn(std::span<const Token> tokens, std::size_t i, std::uint8_t tag, int low, int high) {
  if (!hasTag(tokens, i, tag)) return std::nullopt;
  const double x = tokens[i].number;
  if (!(x >= low && x <= high) || x != std::floor(x)) return std::nullopt;
  return static_cast<int>(x);
}

}  // namespace

std::optional<std::pair<std::int64_t, std::size_t>> findSplineSurface(const std::vector<Record>& records,
                                                                      const SubtypeTable& table, std::int64_t record,
                                                                      std::size_t token) {
  const auto resolved = resolveSubtype(records, table, record, token);
  if (!resolved) return std::nullopt;
  const auto [r, f] = *resolved;
  const std::vector<Token>& tokens = records[static_cast<std::size_t>(r)].tokens;
  // Two integer-tagged degrees after the word are required here, unlike the curve search.
  int depth = 0;
  for (std::size_t i = f; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::SubtypeBegin) {
      ++depth;
    } else if (t.kind == TokenKind::SubtypeEnd) {
      if (depth == 1) return std::nullopt;
      --depth;
    } else if (t.kind == TokenKind::Word && depth == 1 && (t.text == "nubs" || t.text == "nurbs") &&
               hasTag(tokens, i + 1, integerTag) && hasTag(tokens, i + 2, integerTag)) {
      return std::pair{r, i};
    }
  }
  return std::nullopt;
}

// Appends to knots and pads one copy at each end of just this run; e.g. 0×4 and 1×4 give 10 knots.
// position ends past the last multiplicity.
bool readKnots(int count, std::span<const Token> tokens, std::size_t& position, std::vector<double>& knots) {
  const std::size_t begin = knots.size();
  for (int k = 0; k < count; ++k) {
    if (position >= tokens.size() || tokens[position].kind != TokenKind::Number) return false;
    const double value = tokens[position++].number;
    const auto multiplicity = taggedIn(tokens, position++, integerTag, 1, 64);
    if (!multiplicity) return false;
    knots.insert(knots.end(), static_cast<std::size_t>(*multiplicity), value);
  }
  // A count below 1 adds nothing and fails.
  if (knots.size() == begin) return false;
  const double first = knots[begin];
  knots.insert(knots.begin() + static_cast<std::ptrdiff_t>(begin), first);
  knots.push_back(knots.back());
  return true;
}

// Layout: the word, both degrees, an extra word for nurbs, four tag-21 numbers (first two are the
// u and v closure, 2 meaning periodic), both knot counts, u knots, v knots, control points, then
// an optional tolerance.
std::optional<SplineSurface> parseSplineSurface(std::span<const Token> tokens, std::size_t index, bool uFastest) {
  SplineSurface s;
  if (index >= tokens.size() || tokens[index].kind != TokenKind::Word) return std::nullopt;
  if (tokens[index].text == "nurbs") {
    s.rational = true;
  } else if (tokens[index].text != "nubs") {
    return std::nullopt;
  }
  std::size_t i = index + 1;
  const auto du = taggedIn(tokens, i++, integerTag, 1, mostSurfaceDegree);
  const auto dv = taggedIn(tokens, i++, integerTag, 1, mostSurfaceDegree);
  if (!du || !dv) return std::nullopt;
  s.degreeU = *du;
  s.degreeV = *dv;
  // The rational form has one word before the closure numbers; it is skipped unread.
  if (s.rational && (i >= tokens.size() || tokens[i++].kind != TokenKind::Word)) return std::nullopt;
  double closure[4] = {};
  for (double& c : closure) {
    if (!hasTag(tokens, i, enumerationTag)) return std::nullopt;
    c = tokens[i++].number;
  }
  s.periodicU = closure[0] == 2;
  s.periodicV = closure[1] == 2;
  const auto ku = taggedIn(tokens, i++, integerTag, 2, 10000);
  const auto kv = taggedIn(tokens, i++, integerTag, 2, 10000);
  if (!ku || !kv || !readKnots(*ku, tokens, i, s.knotsU) || !readKnots(*kv, tokens, i, s.knotsV))
    return std::nullopt;
  if (s.knotsU.size() < static_cast<std::size_t>(s.degreeU) + 3 ||
      s.knotsV.size() < static_cast<std::size_t>(s.degreeV) + 3)
    return std::nullopt;
  s.countU = s.knotsU.size() - static_cast<std::size_t>(s.degreeU) - 1;
  s.countV = s.knotsV.size() - static_cast<std::size_t>(s.degreeV) - 1;
  const std::size_t perPoint = s.rational ? 4 : 3;
  // Checked as doubles before the size_t multiply below.
  if (static_cast<double>(s.countU) * static_cast<double>(s.countV) > mostSurfacePoints) return std::nullopt;
  const std::size_t total = s.countU * s.countV;
  if (tokens.size() - i < total * perPoint) return std::nullopt;
  s.controlPoints.resize(total);
  for (std::size_t j = 0; j < total; ++j) {
    double x[4] = {0, 0, 0, 1};
    for (std::size_t c = 0; c < perPoint; ++c) x[c] = tokens[i++].number;
    // Storage index is uIndex × countV + vIndex; with uFastest file point j has u = j % countU and
    // v = j / countU, e.g. countU 3, countV 2, j 4 give element 3.
    const std::size_t element = uFastest ? (j % s.countU) * s.countV + j / s.countU : j;
    // Stored already multiplied by the weight, so pointAt blends directly.
    s.controlPoints[element] = {x[3] * x[0], x[3] * x[1], x[3] * x[2], x[3]};
  }
  // An optional trailing number is read as the fit tolerance, taken as its absolute value.
  if (i < tokens.size() && tokens[i].kind == TokenKind::Number) s.fitTolerance = std::abs(tokens[i].number);
  return s;
}

math::Vector3 SplineSurface::pointAt(double u, double v) const {
  u = std::clamp(u, lowerU(), upperU());
  v = std::clamp(v, lowerV(), upperV());
  const auto pu = static_cast<std::size_t>(degreeU);
  const auto pv = static_cast<std::size_t>(degreeV);
  const std::size_t su = detail::knotSpan(knotsU, pu, countU, u);
  const std::size_t sv = detail::knotSpan(knotsV, pv, countV, v);
  std::array<Homogeneous, mostSurfaceDegree + 1> alongU;
  std::array<Homogeneous, mostSurfaceDegree + 1> alongV;
  for (std::size_t k = 0; k <= pu; ++k) {
    // For each of the pu + 1 u rows, the v direction is reduced first; the u direction is reduced
    // after the loop.
    const std::size_t row = (su - pu + k) * countV;
    // alongV is reused on each pass, since deBoor overwrites it.
    for (std::size_t l = 0; l <= pv; ++l) alongV[l] = controlPoints[row + sv - pv + l];
    alongU[k] = deBoor(knotsV, degreeV, sv, v, std::span(alongV.data(), pv + 1));
  }
  const Homogeneous h = deBoor(knotsU, degreeU, su, u, std::span(alongU.data(), pu + 1));
  const double w = h[3] == 0 ? 1 : h[3];
  return {h[0] / w, h[1] / w, h[2] / w};
}

// The 169 samples include both domain ends in u and v; lastResult sits behind a shared pointer so
// the const project can update it.
SplineProjector::SplineProjector(std::shared_ptr<const SplineSurface> s, double faceTolerance)
    : surface(std::move(s)), lastResult(std::make_shared<std::optional<std::pair<double, double>>>()),
      tolerance(faceTolerance) {
  auto samples = std::make_shared<std::vector<Sample>>();
  samples->reserve(169);
  for (int a = 0; a <= 12; ++a) {
    for (int b = 0; b <= 12; ++b) {
      const double u = surface->lowerU() + (surface->upperU() - surface->lowerU()) * a / 12;
      const double v = surface->lowerV() + (surface->upperV() - surface->lowerV()) * b / 12;
      samples->push_back({u, v, surface->pointAt(u, v)});
    }
  }
  grid = std::move(samples);
}

// Up to 12 Gauss-Newton steps, with forward-difference partials taken at a step of 1e-6 of each
// range, solving the 2 × 2 normal equations with LDLT.
std::pair<double, double> SplineProjector::refine(const math::Vector3& point, std::pair<double, double> start) const {
  const SplineSurface& s = *surface;
  const double du = (s.upperU() - s.lowerU()) * 1e-6;
  const double dv = (s.upperV() - s.lowerV()) * 1e-6;
  auto [u, v] = start;
  for (int iteration = 0; iteration < 12; ++iteration) {
    const math::Vector3 p = s.pointAt(u, v);
    const math::Vector3 su = (s.pointAt(u + du, v) - p) / du;
    const math::Vector3 sv = (s.pointAt(u, v + dv) - p) / dv;
    const math::Vector3 r = point - p;
    Eigen::Matrix2d normal;
    normal << math::dot(su, su), math::dot(su, sv), math::dot(sv, su), math::dot(sv, sv);
    const Eigen::Vector2d rhs(math::dot(su, r), math::dot(sv, r));
    const Eigen::LDLT<Eigen::Matrix2d> ldlt(normal);
    Eigen::Vector2d delta = ldlt.solve(rhs);
    // A pivot too small to divide by leaves its component unmoved.
    const Eigen::Vector2d pivots = ldlt.vectorD();
    for (int c = 0; c < 2; ++c)
      if (!(std::abs(pivots(c)) > std::numeric_limits<double>::min())) delta(c) = 0;
    // A non-finite step ends refinement at the last good parameters.
    if (!std::isfinite(delta(0)) || !std::isfinite(delta(1))) break;
    u = std::clamp(u + delta(0), s.lowerU(), s.upperU());
    v = std::clamp(v + delta(1), s.lowerV(), s.upperV());
    // A step below 1e-12 counts as converged.
    if (delta.norm() < 1e-12) break;
  }
  return {u, v};
}

std::pair<double, double> SplineProjector::project(const math::Vector3& point) const {
  // A warm start from the last result is kept only when its surface point lies within tolerance of
  // the target.
  if (*lastResult) {
    const auto refined = refine(point, **lastResult);
    if (std::sqrt(detail::squaredDistance(surface->pointAt(refined.first, refined.second), point)) < tolerance) {
      *lastResult = refined;
      return refined;
    }
  }
  // The grid is never empty; it always holds 169 samples.
  const Sample* nearest = &grid->front();
  double best = detail::squaredDistance(nearest->point, point);
  for (const Sample& sample : *grid) {
    const double d = detail::squaredDistance(sample.point, point);
    if (d < best) {
      best = d;
      nearest = &sample;
    }
  }
  // Either path stores its result as the next warm start.
  const auto refined = refine(point, {nearest->u, nearest->v});
  *lastResult = refined;
  return refined;
}

}  // namespace torv::geom::acis
