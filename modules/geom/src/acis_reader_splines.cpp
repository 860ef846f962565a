/*
 * Reads B-spline curves and surfaces from tokens, counting positions from the "nubs" or "nurbs"
 * word. A curve has its degree at +1, closure at +2 and knot count at +3. Knot pairs, control
 * points (x y z, plus a weight when rational) and an optional fit tolerance follow. A surface has
 * degrees at +1 and +2 and knot counts at +7 and +8, one later when rational. Its u then v knot
 * lists follow, then its poles. Every count, order and value is checked before the geometry
 * constructors run, and any failed check gives none.
 */
#include "acis_reader_splines.hpp"

#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <vector>

namespace torv::geom::acis::reading {

namespace {

// A whole number in [low, high] read from a Number token; none otherwise.
std::optional<int> countAt(std::span<const Token> tokens, std::size_t i, int low, int high) {
  if (i >= tokens.size() || tokens[i].kind != TokenKind::Number) return std::nullopt;
  const double v = tokens[i].number;
  if (!std::isfinite(v) || v < low || v > high) return std::nullopt;
  // The range check comes before the cast, so the cast is defined. A fraction is cut, so 3.7 gives
  // 3.
  return int(v);
}

struct Knots {
  std::vector<double> values;
  std::vector<int> multiplicities;
  int sum = 0;
};

// `count` (knot, multiplicity) pairs from `i`; the end multiplicities are
// raised by one, as the stored data leave them one short.
std::optional<Knots> knotsAt(std::span<const Token> tokens, std::size_t i, int count) {
  Knots k;
  for (int j = 0; j < count; ++j, i += 2) {
    // Both the knot and its multiplicity token must be present.
    if (i + 1 >= tokens.size() || tokens[i].kind != TokenKind::Number) return std::nullopt;
    const double value = tokens[i].number;
    const auto multiplicity = countAt(tokens, i + 1, 1, 64);
    if (!std::isfinite(value) || !multiplicity) return std::nullopt;
    // Knots must strictly increase; a repeated knot is expressed through its multiplicity instead.
    if (!k.values.empty() && value <= k.values.back()) return std::nullopt;
    k.values.push_back(value);
    k.multiplicities.push_back(*multiplicity);
  }
  // Callers pass a count of at least 2, so the front and back entries are distinct. For example,
  // pairs (0,3) (1,1) (2,3) become multiplicities 4, 1, 4 with sum 9.
  ++k.multiplicities.front();
  ++k.multiplicities.back();
  // The sum gives the pole count as sum - degree - 1; for example, 9 - 3 - 1 = 5 at degree 3.
  for (int m : k.multiplicities) k.sum += m;
  return k;
}

std::optional<double> fitTolerance(std::span<const Token> tokens, std::size_t i) {
  // A missing tolerance token defaults to 1e-6. The sign is dropped and the value floored at 1e-6,
  // and only a non-finite value rejects the data.
  if (i >= tokens.size() || tokens[i].kind != TokenKind::Number) return 1e-6;
  const double t = std::abs(tokens[i].number);
  if (!std::isfinite(t)) return std::nullopt;
  return std::max(t, 1e-6);
}

// The geometry arrays are 1-based.
TColStd_Array1OfReal realArray(const std::vector<double>& v) {
  TColStd_Array1OfReal a(1, int(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) a.SetValue(int(i) + 1, v[i]);
  return a;
}

TColStd_Array1OfInteger intArray(const std::vector<int>& v) {
  TColStd_Array1OfInteger a(1, int(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) a.SetValue(int(i) + 1, v[i]);
  return a;
}

// One control point with its weight; none for numbers that are not finite
// or a weight that is not positive.
bool pointAt(std::span<const Token> tokens, std::size_t& i, bool rational, gp_Pnt& p, double& w) {
  // Callers check that tokens remain for every pole before their loop.
  p.SetCoord(tokens[i].number, tokens[i + 1].number, tokens[i + 2].number);
  i += 3;
  w = rational ? tokens[i++].number : 1.0;
  return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z()) && std::isfinite(w) && w > 0;
}

}  // namespace

std::optional<SplineCurve> splineCurveAt(std::span<const Token> tokens, std::size_t word) {
  const bool rational = tokens[word].text == "nurbs";
  const auto degree = countAt(tokens, word + 1, 1, 25);
  const auto count = countAt(tokens, word + 3, 2, 100000);
  if (!degree || !count || word + 2 >= tokens.size()) return std::nullopt;
  const Token& closure = tokens[word + 2];
  // Either the word "periodic" or the number 2 marks a periodic closure.
  const bool periodic = (closure.kind == TokenKind::Word && closure.text == "periodic") ||
                        (closure.kind == TokenKind::Number && closure.number == 2);
  const auto knots = knotsAt(tokens, word + 4, *count);
  if (!knots) return std::nullopt;
  const int poles = knots->sum - *degree - 1;
  if (poles < 2) return std::nullopt;
  std::size_t i = word + 4 + 2 * std::size_t(*count);
  const std::size_t stride = rational ? 4 : 3;
  // Every pole's tokens must exist before any is read.
  if (i + stride * std::size_t(poles) > tokens.size()) return std::nullopt;
  TColgp_Array1OfPnt points(1, poles);
  TColStd_Array1OfReal weights(1, poles);
  for (int j = 1; j <= poles; ++j) {
    gp_Pnt p;
    double w = 1;
    if (!pointAt(tokens, i, rational, p, w)) return std::nullopt;
    points.SetValue(j, p);
    weights.SetValue(j, w);
  }
  const auto tolerance = fitTolerance(tokens, i);
  if (!tolerance) return std::nullopt;
  Handle(Geom_BSplineCurve) curve =
      rational ? new Geom_BSplineCurve(points, weights, realArray(knots->values), intArray(knots->multiplicities),
                                       *degree, false, true)
               : new Geom_BSplineCurve(points, realArray(knots->values), intArray(knots->multiplicities), *degree);
  // The curve is made periodic only when the stored curve is already closed. A failure leaves it
  // as stored.
  if (periodic && curve->IsClosed()) {
    try {
      curve->SetPeriodic();
    } catch (const Standard_Failure&) {
      // The curve stays as stored.
    }
  }
  return SplineCurve{curve, *tolerance};
}

std::optional<SplineSurface> splineSurfaceAt(std::span<const Token> tokens, std::size_t word) {
  const bool rational = tokens[word].text == "nurbs";
  const std::size_t r = rational ? 1 : 0;
  const auto uDegree = countAt(tokens, word + 1, 1, 25);
  const auto vDegree = countAt(tokens, word + 2, 1, 25);
  const auto uCount = countAt(tokens, word + 7 + r, 2, 10000);
  const auto vCount = countAt(tokens, word + 8 + r, 2, 10000);
  if (!uDegree || !vDegree || !uCount || !vCount) return std::nullopt;
  const std::size_t uStart = word + 9 + r;
  const auto uKnots = knotsAt(tokens, uStart, *uCount);
  if (!uKnots) return std::nullopt;
  const auto vKnots = knotsAt(tokens, uStart + 2 * std::size_t(*uCount), *vCount);
  if (!vKnots) return std::nullopt;
  const int nu = uKnots->sum - *uDegree - 1;
  const int nv = vKnots->sum - *vDegree - 1;
  // The product is taken in 64 bits, and more than 4 million poles is refused.
  if (nu <= 1 || nv <= 1 || std::int64_t(nu) * nv > 4000000) return std::nullopt;
  std::size_t i = uStart + 2 * std::size_t(*uCount + *vCount);
  const std::size_t stride = rational ? 4 : 3;
  if (i + stride * std::size_t(nu) * std::size_t(nv) > tokens.size()) return std::nullopt;
  TColgp_Array2OfPnt points(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  // u varies fastest in the token stream, so it is the inner loop.
  for (int v = 1; v <= nv; ++v) {
    for (int u = 1; u <= nu; ++u) {
      gp_Pnt p;
      double w = 1;
      if (!pointAt(tokens, i, rational, p, w)) return std::nullopt;
      points.SetValue(u, v, p);
      weights.SetValue(u, v, w);
    }
  }
  const auto tolerance = fitTolerance(tokens, i);
  if (!tolerance) return std::nullopt;
  // Weights are always passed; they are all 1 for "nubs".
  Handle(Geom_BSplineSurface) surface =
      new Geom_BSplineSurface(points, weights, realArray(uKnots->values), realArray(vKnots->values),
                              intArray(uKnots->multiplicities), intArray(vKnots->multiplicities), *uDegree, *vDegree);
  return SplineSurface{surface, *tolerance};
}

}  // namespace torv::geom::acis::reading
