#pragma once

#include <cstdint>
#include <vector>

#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/entity.hpp"
#include "torv/sketch/spline.hpp"

// The working form of one sketch curve for profiles, crossings and nearest
// points: its parameter range, a sample polyline, how far that polyline may
// stray from the curve, and a box. Parameters per kind: a line runs 0…1, a
// circle or ellipse 0…2π (closed), an arc or elliptical arc from its start to
// its end, a spline 0…1. A point has no curve form: never sample one.
namespace torv::kest::sketch {

struct SampledCurve {
  std::uint64_t entity = 0;
  std::uint64_t index = 0;  // position of the entity in the sketch's list
  Entity geometry;
  double t0 = 0;
  double t1 = 0;
  bool closed = false;
  SplineBasis basis;            // splines only
  std::vector<double> params;   // b + 1 sample parameters, the last exactly t1
  std::vector<math::Vector2> points;  // the curve at params
  // 1.5 × the largest gap between a segment's middle and the curve's point at
  // its middle parameter; 0 for a line.
  double sag = 0;
  // The sample points' box grown by sag.
  math::Bounds2 box;

  // Parameters outside the range are evaluated as they come; a spline clamps
  // them to 0…1.
  [[nodiscard]] math::Vector2 pointAt(double t) const;
  [[nodiscard]] math::Vector2 derivativeAt(double t) const;
  // Into t0…t0 + 2π on a closed curve, clamped to t0…t1 on an open one.
  [[nodiscard]] double normalized(double t) const;
  // The parameter of the curve point nearest p.
  [[nodiscard]] double project(math::Vector2 p) const;
  [[nodiscard]] bool boxContains(math::Vector2 p, double margin) const noexcept;
  [[nodiscard]] std::size_t segmentCount() const noexcept {
    return points.empty() ? 0 : points.size() - 1;
  }
};

[[nodiscard]] SampledCurve sampleCurve(const EntityRecord& record, std::uint64_t index);

// Whether the two boxes meet when each is allowed a gap of `margin`.
[[nodiscard]] bool boxesOverlap(const SampledCurve& a, const SampledCurve& b,
                                double margin) noexcept;

// The closest points of segments p1–q1 and p2–q2 at fractions s and u (0…1).
struct SegmentClosest {
  double distance = 0;
  double s = 0;
  double u = 0;
};
[[nodiscard]] SegmentClosest segmentClosestPoints(math::Vector2 p1, math::Vector2 q1,
                                                  math::Vector2 p2, math::Vector2 q2) noexcept;

// Newton on a(s) = b(t) from the given parameters, which it replaces by the
// refined (normalized) ones; true when the two points end within tol.
bool refineIntersection(const SampledCurve& a, const SampledCurve& b, double& s, double& t,
                        double tol);

// ∫ (x·y′ − y·x′)/2 from `from` to `to` in n parts (Green's formula):
// positive for counter-clockwise travel, negated when from > to.
[[nodiscard]] double signedArea(const SampledCurve& c, double from, double to, int n);
// The number of parts signedArea needs from `from` to `to`: 1 on a line.
[[nodiscard]] int integrationParts(const SampledCurve& c, double from, double to);

}  // namespace torv::kest::sketch
