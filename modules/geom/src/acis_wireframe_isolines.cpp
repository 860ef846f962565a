/*
 * Draws isolines, which are lines of constant surface parameter, across the curved faces of a
 * parsed ACIS model. For each face, faceLoops follows the loop and coedge pointer chains and joins
 * the already-sampled edge polylines into boundary polylines. A candidate parametric surface is
 * built from the face's cone, sphere, torus or spline record and kept only if its median
 * round-trip error on boundary samples is within a tolerance scaled to the face size. The boundary
 * is then mapped into (u, v), with unwrap keeping periodic parameters continuous. appendIsolines
 * crosses each chosen constant-parameter line with those loops, pairs the crossings into inside
 * intervals, and samples each interval back through evaluate and the face transform.
 */
#include "acis_wireframe_isolines.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "torv/geom/acis_spline.hpp"

namespace torv::geom::acis {
namespace {

using math::Vector3;
using Polyline = std::vector<Vector3>;
using ParameterLoop = std::vector<std::pair<double, double>>;
// Used as the period of every angular parameter and as the range split by densityAngles.
constexpr double isolineFullTurn = 2 * std::numbers::pi;
constexpr int mostLoops = 10000;
// Over all loops of one face: damaged or huge pointer chains end here.
constexpr std::size_t mostFaceCoedges = 100000;
// Caps the points gathered for one face's boundary; once the next loop would pass it, faceLoops
// stops taking loops.
constexpr std::size_t mostBoundaryPoints = 100000;

// A null record is not a coedge, so a missing record ends a coedge chain.
bool isCoedge(const Record* r) { return r && (r->type == "coedge" || r->type == "tcoedge-coedge"); }

// A zero vector comes back unchanged instead of becoming 0/0 NaNs.
Vector3 unitUnlessZero(const Vector3& v) {
  const double length = v.length();
  return length != 0 ? v / length : v;
}

// The sampled edges of one loop joined head to tail, thinned to about 200 points.
Polyline loopPolyline(const detail::View& view, const Record& loop, const EdgePolylines& edges,
                      std::size_t& coedgesLeft) {
  // Pointer slot 1 of the loop is its first coedge, slot 3 of a coedge is the edge key into
  // `edges`, and slot 0 is the next coedge; `coedgesLeft` is shared across all loops of the face.
  Polyline out;
  const std::int64_t first = view.pointer(loop, 1);
  std::int64_t index = first;
  while (coedgesLeft > 0) {
    const Record* coedge = recordAt(view, index);
    if (!isCoedge(coedge)) break;
    --coedgesLeft;
    // A coedge whose edge has no sampled polyline adds nothing but does not end the chain.
    if (auto found = edges.find(view.pointer(*coedge, 3)); found != edges.end() && !found->second.empty()) {
      Polyline piece = found->second;
      // Each piece is turned to continue from the current tail: with the tail at (0,0,0) and a
      // piece from (5,0,0) to (1,0,0), 5 > 1, so it is reversed to start at (1,0,0); the first
      // piece is taken as stored.
      if (!out.empty() && math::distance(out.back(), piece.front()) > math::distance(out.back(), piece.back()))
        std::reverse(piece.begin(), piece.end());
      out.insert(out.end(), piece.begin(), piece.end());
    }
    index = view.pointer(*coedge, 0);
    // The walk ends on coming back to the first coedge, which closes the ring, or on a null
    // pointer.
    if (index == first || index < 0) break;
  }
  if (out.size() > 200) {
    // With 450 points the step is 450/200+1 = 3, which keeps indices 0, 3, …, 447 (150 points),
    // and the last point is then always added so the loop still ends where it did.
    const std::size_t step = out.size() / 200 + 1;
    Polyline thinned;
    for (std::size_t i = 0; i < out.size(); i += step) thinned.push_back(out[i]);
    thinned.push_back(out.back());
    out = std::move(thinned);
  }
  return out;
}

// Face pointer slot 1 is its first loop and a loop's slot 0 its next; loops under two points are
// dropped, and every kept point is also appended to `boundary` for the fit test.
std::vector<Polyline> faceLoops(const detail::View& view, const Record& face, const EdgePolylines& edges,
                                Polyline& boundary) {
  std::vector<Polyline> loops;
  // One budget for the whole face, so a damaged ring in one loop cannot loop forever.
  std::size_t coedgesLeft = mostFaceCoedges;
  std::int64_t index = view.pointer(face, 1);
  for (int n = 0; n < mostLoops && index >= 0; ++n) {
    const Record* loop = recordAt(view, index);
    if (!loop || loop->type != "loop") break;
    Polyline polyline = loopPolyline(view, *loop, edges, coedgesLeft);
    if (polyline.size() >= 2) {
      // Breaking here also drops every later loop of the face.
      if (boundary.size() + polyline.size() > mostBoundaryPoints) break;
      boundary.insert(boundary.end(), polyline.begin(), polyline.end());
      loops.push_back(std::move(polyline));
    }
    index = view.pointer(*loop, 0);
  }
  return loops;
}

// Density 4 gives 0, π/2, π and 3π/2; the full turn is left out because it equals 0 on a periodic
// parameter.
std::vector<double> densityAngles(int density) {
  std::vector<double> out;
  for (int i = 0; i < density; ++i) out.push_back(isolineFullTurn * i / density);
  return out;
}

// Reads the next interval bound: a word, and the number after it when finite.
bool skipBound(TokenCursor& cursor) {
  // Stops and fails at a SubtypeBegin token or at the end of the tokens; the number after the word
  // is consumed only when the word's truth flag is set.
  for (; cursor.position < cursor.tokens.size(); ++cursor.position) {
    const Token& t = cursor.tokens[cursor.position];
    if (t.kind == TokenKind::SubtypeBegin) break;
    if (t.kind == TokenKind::Word) {
      ++cursor.position;
      if (t.truth) (void)cursor.readNumber();
      // A failed number read makes the bound fail through cursor.ok.
      return cursor.ok;
    }
  }
  cursor.ok = false;
  return false;
}

bool finite(const Vector3& v) { return math::isFinite(v); }

std::optional<IsolineSurface> coneSurface(TokenCursor& cursor, const Polyline& samples, double tolerance,
                                          int density) {
  // Read order: centre, axis, major axis, ratio k, two interval bounds, then sine and cosine; any
  // failed read or non-finite value gives no surface.
  const Vector3 c = cursor.readVector3();
  const Vector3 axis = unitUnlessZero(cursor.readVector3());
  const Vector3 major = cursor.readVector3();
  const double k = cursor.readNumber();
  if (!cursor.ok || !skipBound(cursor) || !skipBound(cursor)) return std::nullopt;
  const double sine = cursor.readNumber();
  const double cosine = cursor.readNumber();
  const double r0 = major.length();
  if (!cursor.ok || !(r0 > 0) || !finite(c) || !finite(axis) || !finite(major) || !std::isfinite(k) ||
      !std::isfinite(sine) || !std::isfinite(cosine))
    return std::nullopt;
  const Vector3 md = major / r0;
  // t sets how the cross-section scales along the axis; a near-zero cosine gives t = 0, a constant
  // section.
  const double t = std::abs(cosine) > 1e-12 ? sine / cosine : 0;
  const Vector3 m = math::cross(axis, md);
  // The inverse divides the minor-axis component by k to undo its scaling, and a k of 0 is
  // replaced by 1 to avoid dividing by zero.
  const double kInverse = k == 0 ? 1 : k;
  std::optional<IsolineSurface> best;
  double bestError = 0;
  // The record does not fix which way the section grows, so both signs are built and the one with
  // the lower fit error wins.
  for (const double sigma : {1.0, -1.0}) {
    IsolineSurface s;
    s.evaluate = [=](double u, double v) {
      // The section is an ellipse with radii r0 and r0·k, offset v along the axis and scaled by 1
      // + v·σ·t/r0: with r0 = 2, t = 0.5 and σ = 1, v = 2 scales it by 1.5.
      return c + axis * v + (md * (r0 * std::cos(u)) + m * (r0 * k * std::sin(u))) * (1 + v * sigma * t / r0);
    };
    s.inverse = [=](const Vector3& p) {
      const Vector3 d = p - c;
      return std::pair{std::atan2(math::dot(d, m) / kInverse, math::dot(d, md)), math::dot(d, axis)};
    };
    s.periodU = isolineFullTurn;
    s.valuesU = densityAngles(density);
    // The scale factor reaches zero at v = -r0/(σt), e.g. -4 for the numbers above; when t is near
    // zero there is no such point.
    if (std::abs(t) > 1e-12) s.singularV = -r0 / (sigma * t);
    const double error = s.fitError(samples);
    if (!best || error < bestError) {
      best = std::move(s);
      bestError = error;
    }
  }
  // Written as a negated test so a NaN error is rejected too.
  if (!(bestError <= tolerance)) return std::nullopt;
  return best;
}

std::optional<IsolineSurface> sphereSurface(TokenCursor& cursor, const Polyline& samples, double tolerance,
                                            int density) {
  const Vector3 c = cursor.readVector3();
  // v is latitude, from the equator (0) toward the pole (π/2).
  const double r = std::abs(cursor.readNumber());
  const Vector3 x = unitUnlessZero(cursor.readVector3());
  const Vector3 pole = unitUnlessZero(cursor.readVector3());
  if (!cursor.ok || !finite(c) || !std::isfinite(r) || !finite(x) || !finite(pole)) return std::nullopt;
  const Vector3 y = math::cross(pole, x);
  IsolineSurface s;
  s.evaluate = [=](double u, double v) {
    return c + (x * std::cos(u) + y * std::sin(u)) * (r * std::cos(v)) + pole * (r * std::sin(v));
  };
  s.inverse = [=](const Vector3& p) {
    const Vector3 d = p - c;
    // Clamping keeps asin defined against rounding, and the 1e-300 floor avoids dividing by zero
    // at the centre.
    const double height = std::clamp(math::dot(d, pole) / std::max(d.length(), 1e-300), -1.0, 1.0);
    return std::pair{std::atan2(math::dot(d, y), math::dot(d, x)), std::asin(height)};
  };
  s.periodU = isolineFullTurn;
  s.valuesU = densityAngles(density);
  // Only the equator is drawn as a constant-v line; constant-u lines give the meridians.
  s.valuesV = {0};
  if (!(s.fitError(samples) <= tolerance)) return std::nullopt;
  return s;
}

std::optional<IsolineSurface> torusSurface(TokenCursor& cursor, const Polyline& samples, double tolerance,
                                           int density) {
  const Vector3 c = cursor.readVector3();
  const Vector3 axis = unitUnlessZero(cursor.readVector3());
  const double major = std::abs(cursor.readNumber());
  const double minor = std::abs(cursor.readNumber());
  const Vector3 x = unitUnlessZero(cursor.readVector3());
  if (!cursor.ok || !finite(c) || !finite(axis) || !std::isfinite(major) || !std::isfinite(minor) || !finite(x))
    return std::nullopt;
  const Vector3 y = math::cross(axis, x);
  IsolineSurface s;
  // v turns around the tube, starting from the outward direction away from the axis; u turns
  // around the axis.
  s.evaluate = [=](double u, double v) {
    return c + (x * std::cos(u) + y * std::sin(u)) * (major + minor * std::cos(v)) + axis * (minor * std::sin(v));
  };
  s.inverse = [=](const Vector3& p) {
    const Vector3 d = p - c;
    const double h = math::dot(d, axis);
    const double q = (d - axis * h).length();
    // q - major is the offset from the tube's centre circle within the plane through the axis, so
    // atan2 recovers v.
    return std::pair{std::atan2(math::dot(d, y), math::dot(d, x)), std::atan2(h, q - major)};
  };
  s.periodU = s.periodV = isolineFullTurn;
  s.valuesU = s.valuesV = densityAngles(density);
  if (!(s.fitError(samples) <= tolerance)) return std::nullopt;
  return s;
}

std::vector<double> splineValues(double low, double high, bool periodic, int density) {
  std::vector<double> out;
  // A periodic range starts at `low`, since `high` wraps to it; otherwise i = 0 is skipped and
  // `high` is never reached, so neither boundary line is drawn: 0..1 at density 4 gives 0.25, 0.5,
  // 0.75, or also 0 when periodic.
  for (int i = periodic ? 0 : 1; i < density; ++i) out.push_back(low + (high - low) * i / density);
  return out;
}

std::optional<IsolineSurface> splineSurface(const Model& model, const SubtypeTable& subtypes, std::int64_t index,
                                            const Polyline& samples, double tolerance, int density) {
  const std::vector<Token>& tokens = model.records[static_cast<std::size_t>(index)].tokens;
  std::size_t open = 0;
  while (open < tokens.size() && tokens[open].kind != TokenKind::SubtypeBegin) ++open;
  // The spline data is a subtype that starts after this record's own leading tokens; with no
  // SubtypeBegin token, or one at position 0, there is no spline to read.
  if (open == 0 || open == tokens.size()) return std::nullopt;
  const auto found = findSplineSurface(model.records, subtypes, index, open);
  if (!found) return std::nullopt;
  auto spline = parseSplineSurface(model.records[static_cast<std::size_t>(found->first)].tokens, found->second, true);
  if (!spline) return std::nullopt;
  // Shared so the evaluate lambda and the projector use one parsed surface.
  const auto shared = std::make_shared<const SplineSurface>(std::move(*spline));
  // The spline may lie up to its own fit tolerance from the true surface, so the test allows at
  // least twice that.
  const double threshold = std::max(2 * shared->fitTolerance, tolerance);
  const SplineProjector projector(shared, tolerance);
  IsolineSurface s;
  s.evaluate = [shared](double u, double v) { return shared->pointAt(u, v); };
  s.inverse = [projector](const Vector3& p) { return projector.project(p); };
  s.periodU = shared->periodicU ? shared->upperU() - shared->lowerU() : 0;
  s.periodV = shared->periodicV ? shared->upperV() - shared->lowerV() : 0;
  s.valuesU = splineValues(shared->lowerU(), shared->upperU(), shared->periodicU, density);
  s.valuesV = splineValues(shared->lowerV(), shared->upperV(), shared->periodicV, density);
  if (!(s.fitError(samples) <= threshold)) return std::nullopt;
  return s;
}

// Keeps each parameter within half a period of the one before it.
void unwrap(double& value, double previous, double period) {
  // With period 2π, previous 3.1 and value -3.1, (3.1 + 3.1)/2π rounds to 1, so value becomes
  // about 3.18; a period of 0 leaves the value alone, and so does a non-finite turn count.
  if (!(period > 0)) return;
  const double turns = std::round((previous - value) / period);
  if (std::isfinite(turns)) value += turns * period;
}

std::vector<ParameterLoop> parameterLoops(const IsolineSurface& s, const std::vector<Polyline>& loops) {
  std::vector<ParameterLoop> out;
  for (const Polyline& loop : loops) {
    ParameterLoop mapped;
    for (const Vector3& p : loop) {
      auto uv = s.inverse(p);
      // The first point of each loop is left as the inverse gives it, so each loop is unwrapped on
      // its own.
      if (!mapped.empty()) {
        unwrap(uv.first, mapped.back().first, s.periodU);
        unwrap(uv.second, mapped.back().second, s.periodV);
      }
      mapped.push_back(uv);
    }
    out.push_back(std::move(mapped));
  }
  return out;
}

// Isolines where the parameter picked by `fixed` equals each value, clipped to the loops.
void appendIsolines(const IsolineSurface& s, const std::vector<ParameterLoop>& loops, bool constantU,
                    const Transform& t, Wireframe& out) {
  const double period = constantU ? s.periodU : s.periodV;
  const auto fixedOf = [&](const std::pair<double, double>& uv) { return constantU ? uv.first : uv.second; };
  const auto runningOf = [&](const std::pair<double, double>& uv) { return constantU ? uv.second : uv.first; };
  // Unwrapped loops may drift whole periods away from the stored values, so each periodic value is
  // also tried up to three periods either side.
  const int shifts = period > 0 ? 3 : 0;
  for (const double x : constantU ? s.valuesU : s.valuesV) {
    std::vector<double> crossings;
    for (const ParameterLoop& loop : loops) {
      if (loop.size() < 2) continue;
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const bool closing = i + 1 == loop.size();
        const auto& p = loop[i];
        const auto& q = loop[closing ? 0 : i + 1];
        const double a = fixedOf(p);
        const double b = fixedOf(q);
        // A loop that winds once around a periodic direction ends a full period from its start;
        // joining its ends would cross every line falsely, so that closing segment is skipped.
        if (closing && period > 0 && std::abs(a - b) > period / 2) continue;
        for (int j = -shifts; j <= shifts; ++j) {
          const double y = x + j * period;
          // The half-open test counts a vertex lying exactly on y once, not once for each segment
          // meeting there; from (0,0) to (2,4) with x = 1 the crossing is at 0 + 4·(1-0)/2 = 2.
          if ((a <= y && y < b) || (b <= y && y < a))
            crossings.push_back(runningOf(p) + (runningOf(q) - runningOf(p)) * (y - a) / (b - a));
        }
      }
    }
    // A loop around a cone's apex crosses each constant-u line once, so the apex is added to
    // complete the pair.
    if (constantU && crossings.size() % 2 == 1 && s.singularV) crossings.push_back(*s.singularV);
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings pair as (0,1), (2,3) and so on, even-odd, so each pair bounds an inside
    // stretch; an odd leftover is dropped.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double a = crossings[i];
      const double b = crossings[i + 1];
      // Empty or NaN intervals draw nothing.
      if (!(b - a >= 1e-12)) continue;
      Polyline piece;
      piece.reserve(33);
      // Each interval becomes 33 evenly spaced points, mapped into place by the face's transform.
      for (int k = 0; k <= 32; ++k) {
        const double r = a + (b - a) * k / 32;
        piece.push_back(t.apply(constantU ? s.evaluate(x, r) : s.evaluate(r, x)));
      }
      out.push_back(std::move(piece));
    }
  }
}

}  // namespace

double IsolineSurface::fitError(const std::vector<Vector3>& samples) const {
  // An empty sample set gives the largest double, which fails every tolerance.
  if (samples.empty()) return std::numeric_limits<double>::max();
  std::vector<double> distances;
  distances.reserve(samples.size());
  for (const Vector3& p : samples) {
    const auto [u, v] = inverse(p);
    const double d = math::distance(p, evaluate(u, v));
    // A sample that maps nowhere counts as the worst fit.
    distances.push_back(std::isnan(d) ? std::numeric_limits<double>::infinity() : d);
  }
  const auto middle = distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 2);
  // The median ignores a few badly mapped samples: five distances take the third smallest, four
  // take the third.
  std::nth_element(distances.begin(), middle, distances.end());
  return *middle;
}

void faceIsolines(const Model& model, const detail::View& view, const EdgePolylines& edges,
                  const std::function<Transform(std::int64_t)>& faceTransform, Wireframe& out, int density) {
  // A non-positive density draws nothing.
  if (density <= 0) return;
  const SubtypeTable subtypes = subtypeTable(model);
  for (std::size_t i = 0; i < model.records.size(); ++i) {
    const Record& face = model.records[i];
    // A face whose loop pointer (slot 1) is -1 has no boundary to clip to; slot 4 is its surface.
    if (face.type != "face" || view.pointer(face, 1) == -1) continue;
    const Record* surface = recordAt(view, view.pointer(face, 4));
    if (!surface) continue;
    Polyline boundary;
    const std::vector<Polyline> loops = faceLoops(view, face, edges, boundary);
    if (loops.empty()) continue;
    Polyline samples;
    // About 64 samples: a 200-point boundary gives step 3 and 67 samples.
    const std::size_t step = std::max<std::size_t>(boundary.size() / 64, 1);
    for (std::size_t k = 0; k < boundary.size(); k += step) samples.push_back(boundary[k]);
    double size = 0;
    for (const Vector3& p : samples) size = std::max(size, math::distance(samples.front(), p));
    // The tolerance is 0.1% of the largest distance from the first sample, at least 1e-6: a size
    // of 50 gives 0.05.
    const double tolerance = std::max(0.001 * size, 1e-6);
    TokenCursor cursor(view, *surface);
    std::optional<IsolineSurface> chosen;
    if (surface->type == "cone-surface") chosen = coneSurface(cursor, samples, tolerance, density);
    if (surface->type == "sphere-surface") chosen = sphereSurface(cursor, samples, tolerance, density);
    if (surface->type == "torus-surface") chosen = torusSurface(cursor, samples, tolerance, density);
    if (surface->type == "spline-surface")
      chosen = splineSurface(model, subtypes, view.pointer(face, 4), samples, tolerance, density);
    // Planes and other surface types never get a surface here and draw no isolines.
    if (!chosen) continue;
    const std::vector<ParameterLoop> parameters = parameterLoops(*chosen, loops);
    const Transform t = faceTransform(static_cast<std::int64_t>(i));
    // Lines of constant u are drawn first, then lines of constant v.
    appendIsolines(*chosen, parameters, true, t, out);
    appendIsolines(*chosen, parameters, false, t, out);
  }
}

}  // namespace torv::geom::acis
