#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "torv/sketch/curve_sampling.hpp"

namespace torv::kest::sketch::detail {

// A segment pair of two sampled curves close enough to hold a crossing: a's
// segment k, b's segment l, and their closest points.
struct SegmentPair {
  std::size_t k = 0;
  std::size_t l = 0;
  SegmentClosest near;
};

// The segment pairs of a and b whose boxes meet within g = both sags + tol and
// whose closest points lie within g, a's segments outermost. Segments of a
// clear of b's whole sample box are skipped at once: no segment of b could
// pass the pair test with them.
[[nodiscard]] std::vector<SegmentPair> closeSegmentPairs(const SampledCurve& a, const SampledCurve& b, double tol);

// The most segment pairs refined for one curve pair, per sample segment of
// the two. Curves that cross or touch give a few pairs per crossing, and
// curves lying along each other about three per segment; only a sag blown up
// by a far point (every pair within reach of every other) gives more. Then
// the nearest pairs are refined first, so that the real crossings, whose
// segments meet, are found within the bound.
inline constexpr std::size_t kRefinedPairsPerSegment = 8;

// Runs the crossing refinement from five seeds of every close segment pair
// and calls found(s, t) for each success.
template <class Found>
void crossSegments(const SampledCurve& a, const SampledCurve& b, double tol, Found&& found) {
  std::vector<SegmentPair> pairs = closeSegmentPairs(a, b, tol);
  const std::size_t most = kRefinedPairsPerSegment * (a.segmentCount() + b.segmentCount());
  if (pairs.size() > most) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const SegmentPair& x, const SegmentPair& y) { return x.near.distance < y.near.distance; });
    pairs.resize(most);
  }
  for (const SegmentPair& pair : pairs) {
    double ak = a.params[pair.k], ak1 = a.params[pair.k + 1], bl = b.params[pair.l], bl1 = b.params[pair.l + 1];
    const double seeds[5][2] = {{ak + pair.near.s * (ak1 - ak), bl + pair.near.u * (bl1 - bl)},
                                {ak, bl}, {ak, bl1}, {ak1, bl}, {ak1, bl1}};
    for (const auto& seed : seeds) {
      double s = seed[0], t = seed[1];
      if (refineIntersection(a, b, s, t, tol)) found(s, t);
    }
  }
}

}  // namespace torv::kest::sketch::detail
