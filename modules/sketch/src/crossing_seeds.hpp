#pragma once

#include <algorithm>

#include "torv/sketch/curve_sampling.hpp"

namespace torv::kest::sketch::detail {

// Runs the crossing refinement from five seeds of every segment pair of a and
// b whose boxes meet within g = both sags + tol and whose closest points lie
// within g, a's segments outermost, and calls found(s, t) for each success.
// Segments of a clear of b's whole sample box are skipped at once: no segment
// of b could pass the pair test with them.
template <class Found>
void crossSegments(const SampledCurve& a, const SampledCurve& b, double tol, Found&& found) {
  double g = a.sag + b.sag + tol;
  math::Bounds2 bPoints;
  for (math::Vector2 p : b.points) bPoints.add(p);
  for (std::size_t k = 0; k < a.segmentCount(); ++k) {
    math::Vector2 p1 = a.points[k], q1 = a.points[k + 1];
    double aMinX = std::min(p1.x, q1.x), aMaxX = std::max(p1.x, q1.x);
    double aMinY = std::min(p1.y, q1.y), aMaxY = std::max(p1.y, q1.y);
    if (aMaxX < bPoints.min.x - g || bPoints.max.x < aMinX - g || aMaxY < bPoints.min.y - g ||
        bPoints.max.y < aMinY - g) {
      continue;
    }
    for (std::size_t l = 0; l < b.segmentCount(); ++l) {
      math::Vector2 p2 = b.points[l], q2 = b.points[l + 1];
      if (aMaxX < std::min(p2.x, q2.x) - g || std::max(p2.x, q2.x) < aMinX - g ||
          aMaxY < std::min(p2.y, q2.y) - g || std::max(p2.y, q2.y) < aMinY - g) {
        continue;
      }
      auto near = segmentClosestPoints(p1, q1, p2, q2);
      if (!(near.distance <= g)) continue;
      double ak = a.params[k], ak1 = a.params[k + 1], bl = b.params[l], bl1 = b.params[l + 1];
      const double seeds[5][2] = {{ak + near.s * (ak1 - ak), bl + near.u * (bl1 - bl)},
                                  {ak, bl}, {ak, bl1}, {ak1, bl}, {ak1, bl1}};
      for (const auto& seed : seeds) {
        double s = seed[0], t = seed[1];
        if (refineIntersection(a, b, s, t, tol)) found(s, t);
      }
    }
  }
}

}  // namespace torv::kest::sketch::detail
