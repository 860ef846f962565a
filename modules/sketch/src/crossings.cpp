// Segment closest points, Newton-refined crossings, and the two entry points
// the sketch editing tools use: crossings on one entity and its nearest point.
#include <algorithm>
#include <cmath>

#include "crossing_seeds.hpp"
#include "torv/sketch/crossings.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Lines and curves of the sketch that can be sampled; points have no curve form.
bool isCurve(const EntityRecord& r) { return kindOf(r.geometry) != EntityKind::point; }

// Gives null both for an unknown id and for a point entity, so callers treat a point the same as a
// missing entity.
const EntityRecord* findCurve(const Sketch& sketch, std::uint64_t id) {
  const EntityRecord* r = sketch.findEntity(id);
  return r && isCurve(*r) ? r : nullptr;
}

// The ends of `from` that rest on `on` within tol: {parameter on `on`, end point}.
template <class Add>
void endsResting(const SampledCurve& from, const SampledCurve& on, double tol, Add&& add) {
  // A closed curve has no ends to test.
  if (from.closed) return;
  // Each end of `from` is projected onto `on` and kept only when the projected point lies within
  // tol. `add` receives the parameter on `on`, the end's parameter on `from`, and the end point.
  for (double end : {from.t0, from.t1}) {
    Vector2 e = from.pointAt(end);
    double t = on.project(e);
    if (math::distance(on.pointAt(t), e) <= tol) add(t, end, e);
  }
}

}  // namespace

// Returns the distance and the parameters s on p1q1 and u on p2q2, each in [0, 1]. A segment whose
// squared length is at most 1e-300 counts as a point. For example, (0,0)–(2,0) against
// (1,−1)–(1,1) gives s = u = 0.5 and a distance of 0.
SegmentClosest segmentClosestPoints(Vector2 p1, Vector2 q1, Vector2 p2, Vector2 q2) noexcept {
  constexpr double eps = 1e-300;
  Vector2 da = q1 - p1, db = q2 - p2, r = p1 - p2;
  double a = math::dot(da, da), e = math::dot(db, db), f = math::dot(db, r);
  double s = 0, u = 0;
  // When both segments are points, s = u = 0 and the result is the distance from p1 to p2.
  if (a <= eps && e <= eps) {
  } else if (a <= eps) {
    u = clamp01(f / e);
  } else {
    double c = math::dot(da, r);
    if (e <= eps) {
      s = clamp01(-c / a);
    } else {
      double bb = math::dot(da, db);
      double den = a * e - bb * bb;
      // den is a·e − (da·db)², which is zero for parallel segments. In that case s starts at 0 and
      // u follows from it.
      s = den > eps ? clamp01((bb * f - c * e) / den) : 0.0;
      // u is the point on the second segment's line nearest p1 + s·da. When it falls outside [0,
      // 1], u is clamped and s is recomputed for that end of the second segment.
      u = (bb * s + f) / e;
      if (u < 0) {
        u = 0, s = clamp01(-c / a);
      } else if (u > 1) {
        u = 1, s = clamp01((bb - c) / a);
      }
    }
  }
  return {math::distance(p1 + s * da, p2 + u * db), s, u};
}

namespace detail {

std::vector<SegmentPair> closeSegmentPairs(const SampledCurve& a, const SampledCurve& b, double tol) {
  std::vector<SegmentPair> pairs;
  // The sampled polylines may stray up to their sag from the true curves, so both sags widen the
  // reach.
  double g = a.sag + b.sag + tol;
  math::Bounds2 bPoints;
  for (Vector2 p : b.points) bPoints.add(p);
  for (std::size_t k = 0; k < a.segmentCount(); ++k) {
    Vector2 p1 = a.points[k], q1 = a.points[k + 1];
    double aMinX = std::min(p1.x, q1.x), aMaxX = std::max(p1.x, q1.x);
    double aMinY = std::min(p1.y, q1.y), aMaxY = std::max(p1.y, q1.y);
    // A segment of a that lies clear of every sample point of b by more than g is skipped before
    // any pair test.
    if (aMaxX < bPoints.min.x - g || bPoints.max.x < aMinX - g || aMaxY < bPoints.min.y - g ||
        bPoints.max.y < aMinY - g) {
      continue;
    }
    for (std::size_t l = 0; l < b.segmentCount(); ++l) {
      Vector2 p2 = b.points[l], q2 = b.points[l + 1];
      // A cheap per-pair box test runs before the closest points are computed.
      if (aMaxX < std::min(p2.x, q2.x) - g || std::max(p2.x, q2.x) < aMinX - g ||
          aMaxY < std::min(p2.y, q2.y) - g || std::max(p2.y, q2.y) < aMinY - g) {
        continue;
      }
      auto near = segmentClosestPoints(p1, q1, p2, q2);
      if (near.distance <= g) pairs.push_back({k, l, near});
    }
  }
  return pairs;
}

}  // namespace detail

// Newton iteration on a(s) − b(t) = 0. Each step solves the 2×2 linear system by Cramer's rule,
// and den is the cross product of the two derivatives.
bool refineIntersection(const SampledCurve& a, const SampledCurve& b, double& s, double& t,
                        double tol) {
  for (int step = 0; step < 40; ++step) {
    Vector2 pa = a.pointAt(s), pb = b.pointAt(t);
    Vector2 da = a.derivativeAt(s), db = b.derivativeAt(t);
    double den = da.y * db.x - db.y * da.x;
    // Parallel there: Newton has no direction to go.
    if (std::fabs(den) < (da.length() * db.length() + 1e-300) * 1e-14) break;
    double dx = pa.x - pb.x, dy = pa.y - pb.y;
    double s2 = s + (db.y * dx - db.x * dy) / den;
    double t2 = t + (da.y * dx - da.x * dy) / den;
    // Open curves are clamped to their ranges, so a crossing beyond an end settles on that end.
    if (!a.closed) s2 = std::clamp(s2, a.t0, a.t1);
    if (!b.closed) t2 = std::clamp(t2, b.t0, b.t1);
    // The iteration has settled once both parameters change by no more than a relative 1e-15.
    bool settled = std::fabs(s2 - s) <= (std::fabs(s) + 1) * 1e-15 &&
                   std::fabs(t2 - t) <= (std::fabs(t) + 1) * 1e-15;
    s = s2, t = t2;
    if (settled) break;
  }
  s = a.normalized(s);
  t = b.normalized(t);
  // s and t are written back whether or not the points meet within tol.
  return math::distance(a.pointAt(s), b.pointAt(t)) <= tol;
}

std::vector<CurveHit> intersectionsOn(const Sketch& sketch, std::uint64_t entity, double tol) {
  const EntityRecord* record = findCurve(sketch, entity);
  if (!record) return {};
  // Hits are keyed by the target's parameter, found three ways per other curve: crossings, ends of
  // the other curve resting on the target, and ends of the target resting on the other curve.
  SampledCurve target = sampleCurve(*record, 0);
  std::vector<CurveHit> hits;
  for (std::size_t i = 0; i < sketch.entities.size(); ++i) {
    const EntityRecord& r = sketch.entities[i];
    if (&r == record || !isCurve(r)) continue;
    SampledCurve other = sampleCurve(r, i);
    detail::crossSegments(target, other, tol, [&](double s, double) {
      hits.push_back({s, target.pointAt(s), r.id});
    });
    endsResting(other, target, tol, [&](double t, double, Vector2) {
      hits.push_back({t, target.pointAt(t), r.id});
    });
    endsResting(target, other, tol, [&](double, double end, Vector2 e) {
      hits.push_back({end, e, r.id});
    });
  }
  // After sorting, any hit within 2·tol of the last kept point is dropped. This collapses the five
  // seeds of each pair, and neighbouring pairs, to one hit per crossing.
  std::stable_sort(hits.begin(), hits.end(), [](const CurveHit& x, const CurveHit& y) { return x.t < y.t; });
  std::vector<CurveHit> kept;
  for (const auto& h : hits) {
    if (kept.empty() || math::distance(h.point, kept.back().point) > 2 * tol) kept.push_back(h);
  }
  // On a closed curve, a crossing near the seam can appear both near t0 and near t0 + 2π, so the
  // last hit is dropped when it repeats the first.
  if (target.closed && kept.size() >= 2 && math::distance(kept.back().point, kept.front().point) <= 2 * tol) {
    kept.pop_back();
  }
  return kept;
}

// Returns nullopt for a missing id or a point entity; otherwise returns the parameter, the point,
// and its distance from p.
std::optional<CurvePoint> closestPointOn(const Sketch& sketch, std::uint64_t entity, Vector2 p) {
  const EntityRecord* record = findCurve(sketch, entity);
  if (!record) return std::nullopt;
  SampledCurve c = sampleCurve(*record, 0);
  double t = c.project(p);
  Vector2 at = c.pointAt(t);
  return CurvePoint{t, at, math::distance(at, p)};
}

}  // namespace torv::kest::sketch
