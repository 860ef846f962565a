#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/sketch/sketch.hpp"

// Where a sketch curve meets the others (trim, extend) and its point nearest
// a given one (snapping). Parameters are those of SampledCurve.
namespace torv::kest::sketch {

struct CurveHit {
  double t = 0;          // on the entity asked about
  math::Vector2 point;   // that entity's point at t
  std::uint64_t other = 0;  // the entity met there
};

struct CurvePoint {
  double t = 0;
  math::Vector2 point;
  double distance = 0;  // from the given point
};

// Sorted by t, hits within 2 × tol of the one before dropped; empty for an
// unknown id or a point. Construction curves are met too.
[[nodiscard]] std::vector<CurveHit> intersectionsOn(const Sketch& sketch, std::uint64_t entity,
                                                    double tol);
// Empty for an unknown id or a point.
[[nodiscard]] std::optional<CurvePoint> closestPointOn(const Sketch& sketch, std::uint64_t entity,
                                                       math::Vector2 p);

}  // namespace torv::kest::sketch
