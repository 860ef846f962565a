#include <algorithm>
#include <cstdint>

#include "torv/interop/sketch_import.hpp"

namespace torv::kest::interop {

double nearestSegmentDistance(const std::vector<math::Vector2>& points, math::Vector2 q, std::size_t center,
                              std::size_t window, std::size_t* found) {
  const std::size_t n = points.size();
  const std::size_t first = center > window ? center - window : 1;
  // The smaller of center + window + 1 and n, without letting a huge window wrap around.
  const std::size_t last = window >= n || center >= n - window ? n : center + window + 1;
  double best = 1e300;
  for (std::size_t i = first; i < last; ++i) {
    const math::Vector2 a = points[i - 1];
    const math::Vector2 d = points[i] - a;
    const double dd = math::dot(d, d);
    const double t = dd > 0 ? std::clamp(math::dot(q - a, d) / dd, 0.0, 1.0) : 0.0;
    const double dist = math::distance(q, a + d * t);
    if (dist < best) {
      best = dist;
      if (found) *found = i;
    }
  }
  return best;
}

// Cox-de Boor in place: after the round of degree d, N[i] holds the basis
// function of degree d that starts at knot i.
std::vector<double> bsplineBasis(const std::vector<double>& k, std::int32_t degree, std::int32_t controlPoints,
                                 double t) {
  const std::size_t count = controlPoints > 0 ? static_cast<std::size_t>(controlPoints) : 0;
  const std::int64_t K = static_cast<std::int64_t>(k.size());
  if (K == 0) return std::vector<double>(count, 0.0);
  std::vector<double> N(static_cast<std::size_t>(K - 1), 0.0);
  for (std::int64_t i = 0; i + 1 < K; ++i) {
    const bool inSpan = k[i] <= t && t < k[i + 1];
    // The refit's parameters run from 0 to 1: the span that ends at 1 also holds 1.
    const bool endSpan = t >= 1 && k[i] < 1 && 1 <= k[i + 1];
    if (inSpan || endSpan) N[i] = 1;
  }
  // Past d = K - 2 no function changes any more, so a huge degree costs no more.
  for (std::int64_t d = 1; d <= degree && d + 1 < K; ++d) {
    for (std::int64_t i = 0; i + d + 1 < K; ++i) {
      const double a = k[i + d] > k[i] ? (t - k[i]) / (k[i + d] - k[i]) * N[i] : 0.0;
      const double b = k[i + d + 1] > k[i + 1] ? (k[i + d + 1] - t) / (k[i + d + 1] - k[i + 1]) * N[i + 1] : 0.0;
      N[i] = a + b;
    }
  }
  N.resize(count, 0.0);
  return N;
}

}  // namespace torv::kest::interop
